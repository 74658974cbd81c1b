// The text window on its own: the Windows-1251 echo with its line breaks, the caret by byte
// index, the echo held back by the device's latency, and the line breaking of a long echo.

#include "app/EchoView.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>
#include <memory>
#include <string>

#include "AppTestSupport.h"

namespace vardoke::app {
namespace {

std::string Utf8(const QString& text) {
  return text.toStdString();
}

// The text window where the main window has it: 544 x 197 pixels at the top of the client area.
class EchoViewTest : public ::testing::Test {
 protected:
  EchoViewTest()
      : client_((testing::EnsureApplication(), new QWidget)), view(*new EchoView(client_.get())) {
    client_->setFixedSize(544, 375);
    view.setGeometry(0, 0, 544, 197);
    client_->show();
  }

  std::unique_ptr<QWidget> client_;
  EchoView& view;
};

TEST_F(EchoViewTest, EchoAppendsAndPlacesTheCaret) {
  view.Append("12345 ");
  EXPECT_EQ(Utf8(view.toPlainText()), "12345 ");
  EXPECT_EQ(view.textCursor().position(), 5);  // just before the last character
  EXPECT_FALSE(view.textCursor().hasSelection());

  view.Append("VVV  \r\n\xC0\xC1 ");  // a CR LF pair, then Cyrillic bytes
  EXPECT_EQ(Utf8(view.toPlainText()), "12345 VVV  \nАБ ");
  EXPECT_EQ(view.document()->blockCount(), 2);
  EXPECT_EQ(view.textCursor().position(), 14);

  // Byte indices count both halves of CR LF; the text window has one break.
  view.PlaceCaret(13);  // the 'А' after the pair
  EXPECT_EQ(view.textCursor().position(), 12);
  view.PlaceCaret(11);  // the CR
  EXPECT_EQ(view.textCursor().position(), 11);

  view.Clear();
  EXPECT_TRUE(view.toPlainText().isEmpty());
  // A pair split between two appends is still one break; lone CR and LF are breaks too.
  view.Append("A\r");
  view.Append("\nB\rC\nD ");
  EXPECT_EQ(Utf8(view.toPlainText()), "A\nB\nC\nD ");
  view.PlaceCaret(0);
  EXPECT_EQ(view.textCursor().position(), 0);
}

TEST_F(EchoViewTest, HeldBackEchoIsShownLaterInOrderAndDroppedByAClear) {
  view.SetDelay(80);
  QElapsedTimer clock;
  clock.start();
  view.Append("ABCDE ");
  view.PlaceCaret(2);
  EXPECT_TRUE(view.toPlainText().isEmpty()) << "nothing before its sound is heard";
  QTRY_COMPARE_WITH_TIMEOUT(Utf8(view.toPlainText()), std::string("ABCDE "), 2000);
  EXPECT_GE(clock.elapsed(), 80);
  QTRY_COMPARE_WITH_TIMEOUT(view.textCursor().position(), 2, 2000);

  view.Append("PARIS ");
  view.Clear();  // a new test: what still waits belongs to the old one
  QTest::qWait(150);
  EXPECT_TRUE(view.toPlainText().isEmpty());

  view.SetDelay(0);
  view.Append("73 ");
  EXPECT_EQ(Utf8(view.toPlainText()), "73 ");
}

TEST_F(EchoViewTest, LongEchoIsBrokenIntoLinesWhereWordWrapWould) {
  std::string echo;
  for (int i = 0; i < 300; ++i) {
    const std::string group = i % 7 == 0 ? "PARIS73 " : (i % 5 == 0 ? "  " : "ABCDE ");
    view.Append(group);
    echo += group;
  }
  // Only spaces became line breaks, so the text and its positions are the echo's.
  QString shown = view.toPlainText();
  shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  EXPECT_EQ(Utf8(shown), echo);
  EXPECT_EQ(view.textCursor().position(), static_cast<int>(echo.size()) - 1);

  // Every line fits the window, and no line could have taken the next word as well.
  const QFontMetricsF metrics(view.font());
  const qreal width = view.viewport()->width() - 2 * view.document()->documentMargin();
  QTextDocument* doc = view.document();
  ASSERT_GT(doc->blockCount(), 10);
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QString line = b.text();
    EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), width) << Utf8(line);
    if (b.next().isValid()) {
      const QString nextWord = b.next().text().section(QLatin1Char(' '), 0, 0);
      EXPECT_GT(metrics.horizontalAdvance(line + QLatin1Char(' ') + nextWord), width)
          << Utf8(line) << " | " << Utf8(nextWord);
    }
  }
}

}  // namespace
}  // namespace vardoke::app
