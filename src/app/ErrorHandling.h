#pragma once
// The program's default error handling: an error that escapes an event handler ends that handler
// and is shown in a message box; the program goes on.

#include <QApplication>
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

// The application object. Qt does not carry exceptions through its event loop, so every event
// is delivered inside a try block: a std::exception that leaves a handler is shown with
// ShowErrorBox and the event counts as unhandled.
class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vardoke::app
