// The default error handling: an error escaping a handler is shown in a stop box, and the
// program goes on.

#include "app/ErrorHandling.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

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

TEST(TApplication, ShowsAnErrorLeavingAHandlerAndGoesOn) {
  testing::EnsureApplication();
  QPushButton button(QStringLiteral("go"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&clicks] {
    ++clicks;
    if (clicks == 1) {
      throw text::InOutError(2, "File not found");
    }
  });
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

  QString title, message;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  {
    testing::ModalAnswerer answer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      message = box->text();
      icon = box->icon();
      box->accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(title.toStdString(), "Vardoke2");
  EXPECT_EQ(message.toStdString(), "File not found.");
  EXPECT_EQ(icon, QMessageBox::Critical);

  QTest::mouseClick(&button, Qt::LeftButton);  // still running, handling events
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace vardoke::app
