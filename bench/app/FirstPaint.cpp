// first_paint PREFIX PROGRAM [ARGS...]
// Starts PROGRAM and prints two figures [ms] from the exec: until a top-level window whose title
// begins with PREFIX is mapped, and until that window's first pixels are on the screen (the
// screen there no longer shows what it showed before the program started). Then kills PROGRAM.
// PROGRAM finds the moment of its exec in VARDOKE_EXEC_NS [ns on the monotonic clock].
// For bench/app/time_to_window.sh, under an X server without a compositor (Xvfb).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

std::string Title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t utf8, xcb_atom_t netName) {
  for (const auto& [property, type] :
       {std::pair{netName, utf8},
        std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_STRING}}}) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), nullptr));
    if (r && xcb_get_property_value_length(r.get()) > 0) {
      return {static_cast<const char*>(xcb_get_property_value(r.get())),
              static_cast<std::size_t>(xcb_get_property_value_length(r.get()))};
    }
  }
  return {};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The screen's pixels in a rectangle, as the root window shows them.
std::vector<std::uint8_t> Pixels(xcb_connection_t* c, xcb_window_t root, std::int16_t x,
                                 std::int16_t y, std::uint16_t w, std::uint16_t h) {
  Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, w, h, ~0u), nullptr));
  if (!r) {
    return {};
  }
  const std::uint8_t* data = xcb_get_image_data(r.get());
  return {data, data + xcb_get_image_data_length(r.get())};
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_paint PREFIX PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "first_paint: no X server\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t root = screen->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  const std::vector<std::uint8_t> before =
      Pixels(c, root, 0, 0, screen->width_in_pixels, screen->height_in_pixels);
  const std::size_t stride = before.size() / screen->height_in_pixels;

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The moment of the exec, for the phase marks of the program started.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch());
    setenv("VARDOKE_EXEC_NS", std::to_string(ns.count()).c_str(), 1);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double mapped = -1;
  double painted = -1;
  xcb_window_t window = XCB_WINDOW_NONE;
  const Clock::time_point limit = start + std::chrono::seconds(20);
  while (painted < 0 && Clock::now() < limit) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && window == XCB_WINDOW_NONE) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
        if (Title(c, map->window, utf8, netName).rfind(prefix, 0) == 0) {
          window = map->window;
          mapped = Ms(Clock::now() - start);
        }
      }
      std::free(e);
    }
    if (window != XCB_WINDOW_NONE) {
      Reply<xcb_get_geometry_reply_t> g(
          xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
      // The part of the window on the screen.
      const int x0 = g ? std::max<int>(g->x, 0) : 0;
      const int y0 = g ? std::max<int>(g->y, 0) : 0;
      const int x1 = g ? std::min<int>(g->x + g->width, screen->width_in_pixels) : 0;
      const int y1 = g ? std::min<int>(g->y + g->height, screen->height_in_pixels) : 0;
      if (x1 > x0 && y1 > y0) {
        const auto w = static_cast<std::uint16_t>(x1 - x0);
        const auto h = static_cast<std::uint16_t>(y1 - y0);
        const std::vector<std::uint8_t> now =
            Pixels(c, root, static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0), w, h);
        const std::size_t row = now.size() / h;
        const std::size_t pixel = stride / screen->width_in_pixels;
        for (int y = 0; y < h && painted < 0 && !now.empty(); ++y) {
          const std::size_t from =
              static_cast<std::size_t>(y0 + y) * stride + static_cast<std::size_t>(x0) * pixel;
          if (std::memcmp(now.data() + static_cast<std::size_t>(y) * row, before.data() + from,
                          row) != 0) {
            painted = Ms(Clock::now() - start);
          }
        }
      }
    }
    if (xcb_connection_has_error(c)) {
      break;
    }
    usleep(300);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  xcb_disconnect(c);
  if (painted < 0) {
    std::fprintf(stderr, "first_paint: no window '%s' painted\n", prefix.c_str());
    return 1;
  }
  std::printf("%.1f %.1f\n", mapped, painted);
  return 0;
}
