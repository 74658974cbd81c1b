// The default error handling: an error escaping a handler is shown in a stop box, and the
// program goes on.

#include "app/ErrorHandling.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <stdexcept>

#include "AppTestSupport.h"
#include "text/TestTextGenerator.h"

namespace vardoke::app {
namespace {

TEST(ErrorBoxText, AppendsAFullStopAfterCharactersAboveIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"File not found", "File not found."},
      {"I/O error 5", "I/O error 5."},
      {"abc.", "abc."},
      {"Done!", "Done!"},   // '!' 0x21 comes before '.'
      {"(x)", "(x)"},       // ')' 0x29
      {"a-", "a-"},         // '-' 0x2D
      {"path/", "path/."},  // '/' 0x2F comes after
      {"trailing ", "trailing "},
      {"Ошибка", "Ошибка."},  // any non-ASCII last character comes after '.'
      {"", ""},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(ErrorBoxText(text), shown) << text;
  }
}

// An object whose event handler fails on the first event it gets.
class FailingReceiver : public QObject {
 public:
  int events = 0;
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) {
      return QObject::event(e);
    }
    if (++events == 1) {
      throw text::InOutError(2, "File not found");
    }
    return true;
  }
};

struct ShownBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

testing::ModalAnswerer RecordBox(ShownBox& shown) {
  return testing::ModalAnswerer([&shown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = {box->windowTitle(), box->text(), box->icon()};
    box->accept();
  });
}

TEST(Application, ShowsAnErrorLeavingAnEventHandlerAndGoesOn) {
  testing::EnsureApplication();
  FailingReceiver receiver;
  ShownBox shown;
  {
    auto answer = RecordBox(shown);
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(shown.title.toStdString(), "Vardoke2");
  EXPECT_EQ(shown.text.toStdString(), "File not found.");
  EXPECT_EQ(shown.icon, QMessageBox::Critical);

  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));  // still handling events
  QCoreApplication::sendPostedEvents(&receiver);
  EXPECT_EQ(receiver.events, 2);
}

TEST(RunHandler, ShowsTheErrorAndEndsOnlyThatHandler) {
  testing::EnsureApplication();
  ShownBox shown;
  bool after = false;
  {
    auto answer = RecordBox(shown);
    RunHandler([&after] {
      throw std::overflow_error("Integer overflow");
      after = true;
    });
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_FALSE(after);
  EXPECT_EQ(shown.text.toStdString(), "Integer overflow.");
  EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace vardoke::app
