#pragma once
// The program's default error handling: an error that escapes an event handler ends that handler
// and is shown in a message box; the program goes on.

#include <QApplication>
#include <exception>
#include <string>
#include <string_view>

namespace vardoke::app {

// The application's title: the caption of its message boxes.
inline constexpr const char* kApplicationTitle = "Vardoke2";

// The text the error box shows: the error's own text, with a full stop appended when its last
// byte comes after '.' (0x2E) in the code page. An empty text stays empty.
std::string ErrorBoxText(std::string_view errorText);

// Shows the error box: stop icon, caption kApplicationTitle, OK.
void ShowErrorBox(std::string_view errorText);

// Runs one handler; an error escaping it is shown with ShowErrorBox and ends only that handler.
// Qt's own frames are built without unwinding cleanup, so the window's handlers are run through
// this, and the error never crosses Qt's code.
template <typename Handler>
void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
}

// The application object, the last net for errors that leave other event code. Qt does not carry
// exceptions through its event loop, so every event is delivered inside a try block: a
// std::exception that leaves a handler is shown with ShowErrorBox and the event counts as
// unhandled.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vardoke::app
