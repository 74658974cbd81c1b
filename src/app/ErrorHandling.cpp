#include "app/ErrorHandling.h"

#include <QMessageBox>
#include <exception>

namespace vardoke::app {

std::string ErrorBoxText(std::string_view errorText) {
  std::string text(errorText);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

void ShowErrorBox(std::string_view errorText) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                  QString::fromUtf8(ErrorBoxText(errorText)), QMessageBox::Ok);
  box.exec();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
  return false;
}

}  // namespace vardoke::app
