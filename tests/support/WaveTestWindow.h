#pragma once
// A MessageWindow for tests: every posted notification goes into a queue that the test reads on
// its own thread, with the time at which it was posted.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/MessageWindow.h"
#include "platform/WaveOut.h"

namespace vardoke::test {

struct PostedMessage {
  platform::UINT message = 0;
  platform::WPARAM wParam = 0;
  platform::LPARAM lParam = 0;
  std::chrono::steady_clock::time_point postedAt;

  platform::WAVEHDR* header() const { return reinterpret_cast<platform::WAVEHDR*>(lParam); }
};

class WaveTestWindow : public platform::MessageWindow {
 public:
  void PostMessage(platform::UINT message, platform::WPARAM wParam,
                   platform::LPARAM lParam) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(PostedMessage{message, wParam, lParam, std::chrono::steady_clock::now()});
    }
    posted_.notify_all();
  }

  // The oldest message, waiting up to `timeout` for one; nothing when none came.
  std::optional<PostedMessage> Take(
      std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) {
      return std::nullopt;
    }
    PostedMessage m = queue_.front();
    queue_.pop_front();
    return m;
  }

  std::size_t Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

  platform::DWORD_PTR Callback() {
    return reinterpret_cast<platform::DWORD_PTR>(static_cast<platform::HWND>(this));
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<PostedMessage> queue_;
};

}  // namespace vardoke::test
