#include "app/CopyCheckWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "app/ErrorHandling.h"
#include "app/InterfaceLanguage.h"
#include "app/Utils.h"
#include "exercises/Prosigns.h"
#include "reaction/SlowCharacters.h"
#include "scoring/ScoreReport.h"
#include "text/TestTextGenerator.h"

namespace vardoke::app {

namespace {

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What the scorer is given: the part sent behind the tuning sequence when the test began with
// one, so that a copy of the sequence in front of the copy is not scored.
std::string WithPreamble(const playback::TestState& test, const std::string& sent) {
  return std::string_view(test.TestText).starts_with(text::kPreamble)
             ? std::string(text::kPreamble) + sent
             : sent;
}

// A contact's field as the result names it.
QString FieldCaption(const std::string& field) {
  static const std::pair<const char*, const char*> kCaptions[] = {
      {"call", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "позывной")},
      {"rst", nullptr},  // "RST" and "QTH" in every language
      {"name", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "имя")},
      {"qth", nullptr},
      {"rig", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "аппаратура")},
      {"power", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "мощность")},
      {"antenna", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "антенна")},
      {"weather", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "погода")},
      {"temperature", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "температура")},
      {"number", QT_TRANSLATE_NOOP("vardoke::app::CopyCheckWindow", "номер")},
  };
  for (const auto& [name, caption] : kCaptions) {
    if (field == name) {
      return caption != nullptr ? CopyCheckWindow::tr(caption)
                                : QString::fromStdString(field).toUpper();
    }
  }
  return QString::fromStdString(field);
}

}  // namespace

CopyCheckWindow::CopyCheckWindow(const playback::TestState& test, const render::MorseTiming& timing,
                                 QWidget* echo, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      test_(test),
      timing_(timing),
      echo_(echo),
      mainWindow_(mainWindow) {
  setWindowTitle(tr("Проверка приёма"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* copyLabel = new QLabel(tr("&Принятый текст:"), this);
  copyEdit_ = new LimitedTextEdit(this);
  copyEdit_->SetLimit([this] { return CopyLimit(test_.TestText.size()); });
  copyEdit_->setAccessibleName(tr("Принятый текст"));
  copyEdit_->setTabChangesFocus(true);
  QFont fixed(QStringLiteral("DejaVu Sans Mono"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPixelSize(14);
  copyEdit_->setFont(fixed);
  copyLabel->setBuddy(copyEdit_);

  hideEcho_ = new QCheckBox(tr("&Скрыть эхо до конца теста"), this);
  checkButton_ = new QPushButton(tr("Про&верить"), this);
  checkButton_->setDefault(true);
  checkButton_->setToolTip(QStringLiteral("Ctrl+Enter"));
  cancelButton_ = new QPushButton(tr("Отменить"), this);
  cancelButton_->hide();
  notice_ = new QLabel(this);
  notice_->setWordWrap(true);
  notice_->hide();
  watcher_ = new QFutureWatcher<std::optional<scoring::CopyScore>>(this);
  state_ = new QLabel(this);
  state_->setWordWrap(true);

  auto* resultLabel = new QLabel(tr("&Результат:"), this);
  result_ = new QPlainTextEdit(this);
  result_->setReadOnly(true);
  result_->setAccessibleName(tr("Результат проверки"));
  result_->setTabChangesFocus(true);
  result_->setFont(fixed);
  // Read-only but with a caret, so that the arrows go through it line by line; each line one
  // fact, not broken where the window happens to end.
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  result_->setLineWrapMode(QPlainTextEdit::NoWrap);
  resultLabel->setBuddy(result_);
  nextLesson_ = new QPushButton(tr("С&ледующий урок"), this);
  nextLesson_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(copyLabel);
  layout->addWidget(copyEdit_, 2);
  auto* row = new QHBoxLayout();
  row->addWidget(hideEcho_);
  row->addStretch(1);
  row->addWidget(cancelButton_);
  row->addWidget(checkButton_);
  layout->addLayout(row);
  layout->addWidget(notice_);
  layout->addWidget(state_);
  layout->addWidget(resultLabel);
  layout->addWidget(result_, 3);
  auto* after = new QHBoxLayout();
  after->addStretch(1);
  after->addWidget(nextLesson_);
  layout->addLayout(after);
  resize(520, 440);

  connect(checkButton_, &QPushButton::clicked, this, [this] { RunHandler([this] { Check(); }); });
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
    connect(shortcut, &QShortcut::activated, this, [this] { RunHandler([this] { Check(); }); });
  }
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  connect(nextLesson_, &QPushButton::clicked, this, [this] {
    RunHandler([this] {
      const std::function<QString()> take = std::move(takeNextLesson_);
      takeNextLesson_ = nullptr;
      nextLesson_->hide();
      copyEdit_->setFocus();
      const QString said = take ? take() : QString();
      if (!said.isEmpty()) {
        result_->appendPlainText(said);
        emit Summary(said);
      }
    });
  });
  connect(hideEcho_, &QCheckBox::toggled, this, [this] { UpdateEchoCover(); });
  connect(copyEdit_, &QPlainTextEdit::textChanged, this, [this] { copyChangedSinceCheck_ = true; });
  connect(copyEdit_, &LimitedTextEdit::Refused, this, [this](qsizetype wouldBe, qsizetype limit) {
    ShowNotice(tr("Текст не вставлен: с ним в поле было бы %1 знаков, а помещается не больше %2.")
                   .arg(wouldBe)
                   .arg(limit));
  });
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    if (job_) {
      job_->stop.request_stop();
    }
  });
  connect(watcher_, &QFutureWatcherBase::finished, this,
          [this] { RunHandler([this] { JobDone(); }); });

  if (echo_ != nullptr) {
    cover_ = new QLabel(tr("Эхо скрыто до конца теста"), echo_->parentWidget());
    cover_->setAlignment(Qt::AlignCenter);
    cover_->setAutoFillBackground(true);
    QPalette pal = cover_->palette();
    pal.setColor(QPalette::Window, echo_->palette().color(QPalette::Base));
    cover_->setPalette(pal);
    cover_->setFrameShape(QFrame::StyledPanel);
    cover_->hide();
  }
  UpdateState();
}

CopyCheckWindow::~CopyCheckWindow() {
  if (job_) {
    job_->stop.request_stop();  // the aligner looks at it every row
    watcher_->waitForFinished();
  }
}

qsizetype CopyCheckWindow::CopyLimit(std::size_t testCharacters) {
  const auto test = static_cast<qsizetype>(std::min<std::size_t>(testCharacters, 1ull << 40));
  return std::max(kCopyFloor, std::min(100 * test, std::max(kCopyCeiling, 2 * test)));
}

void CopyCheckWindow::ShowNotice(const QString& text) {
  notice_->setText(text);
  notice_->setVisible(!text.isEmpty());
}

void CopyCheckWindow::OfferNextLesson(std::function<QString()> take) {
  takeNextLesson_ = std::move(take);
  nextLesson_->show();
}

void CopyCheckWindow::Open() {
  if (!placed_) {
    PlaceBesideMain();
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
  copyEdit_->setFocus();
}

QRect CopyCheckWindow::BesideMain(const QRect& main, const QSize& size, const QRect& area) {
  const auto clampY = [&area](QRect r) {
    r.moveTop(
        std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
    return r;
  };
  const auto clampX = [&area](QRect r) {
    r.moveLeft(
        std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - r.width())));
    return r;
  };
  const QRect whole[] = {
      clampY(QRect(QPoint(main.right() + 1 + kGap, main.top()), size)),
      clampY(QRect(QPoint(main.left() - kGap - size.width(), main.top()), size)),
      clampX(QRect(QPoint(main.left(), main.bottom() + 1 + kGap), size)),
  };
  for (const QRect& r : whole) {
    if (area.contains(r)) {
      return r;
    }
  }
  // Smaller, on the first side with room for a usable window.
  const int rightRoom = area.right() - main.right() - kGap;
  const int leftRoom = main.left() - area.left() - kGap;
  const int belowRoom = area.bottom() - main.bottom() - kGap;
  const int height = std::min(size.height(), area.height());
  const int width = std::min(size.width(), area.width());
  if (rightRoom >= kMinimumSize.width() && height >= kMinimumSize.height()) {
    return clampY(QRect(main.right() + 1 + kGap, main.top(), std::min(width, rightRoom), height));
  }
  if (leftRoom >= kMinimumSize.width() && height >= kMinimumSize.height()) {
    const int w = std::min(width, leftRoom);
    return clampY(QRect(main.left() - kGap - w, main.top(), w, height));
  }
  if (belowRoom >= kMinimumSize.height() && width >= kMinimumSize.width()) {
    return clampX(QRect(main.left(), main.bottom() + 1 + kGap, width, std::min(height, belowRoom)));
  }
  // No room beside it anywhere: over the main window's right part, its controls at the left
  // kept clear as far as the screen allows.
  return clampY(QRect(area.right() + 1 - width, main.top(), width, height));
}

void CopyCheckWindow::PlaceBesideMain() {
  // Where the trainee put it last, when that is still on a screen.
  const QStringList stored =
      QString::fromStdString(ReadRegString(kSettingsKey, kPlacementValue)).split(QLatin1Char(' '));
  if (stored.size() == 4) {
    bool ok[4] = {};
    const QRect at(stored[0].toInt(&ok[0]), stored[1].toInt(&ok[1]), stored[2].toInt(&ok[2]),
                   stored[3].toInt(&ok[3]));
    if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) &&
        at.width() >= kMinimumSize.width() && at.height() >= kMinimumSize.height() &&
        QGuiApplication::screenAt(at.topLeft() + QPoint(20, 20)) != nullptr) {
      move(at.topLeft());
      resize(at.size());
      restoredAt_ = true;
      placedAt_ = at;
      return;
    }
  }
  if (mainWindow_ == nullptr) {
    placedAt_ = QRect(pos(), size());
    return;
  }
  const QScreen* screen = mainWindow_->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const QSize frame = frameGeometry().size() - size();  // the window system's frame around us
  const QRect at =
      area.isNull()
          ? QRect(mainWindow_->frameGeometry().topRight() + QPoint(kGap, 0), frameGeometry().size())
          : BesideMain(mainWindow_->frameGeometry(), frameGeometry().size(), area);
  resize(at.size() - frame);
  move(at.topLeft());
  placedAt_ = QRect(at.topLeft(), size());
}

void CopyCheckWindow::StorePlacement() {
  if (!placed_) {
    return;  // never opened
  }
  // The frame's corner, which move() sets, and the size inside the frame, which resize() sets:
  // both stay as given when the window system adds its frame.
  const QRect now(frameGeometry().topLeft(), size());
  if (!restoredAt_ && now == placedAt_) {
    return;  // where we put it: nothing of the trainee's to keep
  }
  WriteRegString(kSettingsKey, kPlacementValue,
                 QStringLiteral("%1 %2 %3 %4")
                     .arg(now.left())
                     .arg(now.top())
                     .arg(now.width())
                     .arg(now.height())
                     .toStdString());
}

void CopyCheckWindow::TestStarted(bool newTest) {
  if (newTest) {
    if (job_) {
      watcher_->waitForFinished();
      JobDone();
    }
    ShowNotice({});
    testSeen_ = true;
    checkedThisTest_ = false;
    copyEdit_->clear();
    result_->clear();
    takeNextLesson_ = nullptr;
    nextLesson_->hide();
    copyChangedSinceCheck_ = false;
  }
  running_ = true;
  UpdateEchoCover();
  UpdateState();
}

void CopyCheckWindow::TestClosed() {
  running_ = false;
  UpdateEchoCover();
  UpdateState();
}

void CopyCheckWindow::CheckUnchecked() {
  if (!job_ && testSeen_ && !checkedThisTest_ && !copyEdit_->toPlainText().trimmed().isEmpty()) {
    Check();
  }
  if (job_) {
    watcher_->waitForFinished();
    JobDone();
  }
}

bool CopyCheckWindow::Finished() const {
  return !running_ && !test_.TestText.empty() && test_.TextPos > 0 &&
         static_cast<std::size_t>(test_.TextPos) > test_.TestText.size();
}

void CopyCheckWindow::UpdateEchoCover() {
  if (cover_ == nullptr) {
    return;
  }
  const bool cover = hideEcho_->isChecked() && testSeen_ && !Finished();
  if (cover == echoCovered_) {
    return;
  }
  echoCovered_ = cover;
  if (cover) {
    cover_->setGeometry(echo_->geometry());
    cover_->raise();
    cover_->show();
    echo_->hide();
  } else {
    cover_->hide();
    echo_->show();
  }
}

void CopyCheckWindow::UpdateState() {
  QString text;
  if (!testSeen_) {
    text = tr("Тест ещё не передавался.");
  } else if (running_) {
    text = tr("Тест идёт. Проверка возможна и сейчас: по переданному до сих пор.");
  } else if (Finished()) {
    text = tr("Тест передан полностью.");
  } else {
    text = tr("Тест остановлен: проверяется переданное до остановки.");
  }
  state_->setText(text);
}

void CopyCheckWindow::Check() {
  if (job_) {
    return;  // one check at a time; Cancel stops this one
  }
  if (test_.TestText.empty()) {
    result_->setPlainText(tr("Тест ещё не передавался: проверять нечего."));
    return;
  }
  const QString typed = copyEdit_->toPlainText();
  if (typed.trimmed().isEmpty()) {
    // Nothing copied is no test taken: nothing stored, nothing counted against any character.
    result_->setPlainText(
        tr("Принятый текст пуст: проверять нечего, в историю ничего не записано."));
    return;
  }
  const qsizetype limit = CopyLimit(test_.TestText.size());
  if (typed.size() > limit) {
    ShowNotice(tr("Принятый текст длиннее %1 знаков: такой не проверяется.").arg(limit));
    return;
  }
  ShowNotice({});
  std::string sent = scoring::SentPart(test_.TestText, test_.EchoText.size(), test_.TextPos);
  std::string copy = typed.toStdString();
  // An exercise's prosigns are typed as their letters in angle brackets.
  std::string scoredCopy = Exercise() != nullptr ? exercises::TypedProsigns(copy) : copy;
  if (scoring::ScoresAtOnce(sent, scoredCopy)) {
    Scored(sent, copy, scoredCopy,
           scoring::ScoreCopy(WithPreamble(test_, sent), scoredCopy, timing_));
    return;
  }
  job_.emplace(Job{std::move(sent), std::move(copy), std::move(scoredCopy), {}});
  checkButton_->setEnabled(false);
  cancelButton_->show();
  ShowNotice(tr("Проверяю…"));
  watcher_->setFuture(QtConcurrent::run(
      [sent = WithPreamble(test_, job_->sent), copy = job_->scoredCopy, timing = timing_,
       stop = job_->stop.get_token()] { return scoring::ScoreCopy(sent, copy, timing, stop); }));
}

void CopyCheckWindow::JobDone() {
  if (!job_ || !watcher_->isFinished()) {
    return;  // already taken (by CheckUnchecked)
  }
  const Job job = std::move(*job_);
  job_.reset();
  const std::optional<scoring::CopyScore> score = watcher_->result();
  checkButton_->setEnabled(true);
  cancelButton_->hide();
  if (!score) {
    ShowNotice(tr("Проверка отменена."));
    return;
  }
  ShowNotice({});
  Scored(job.sent, job.copy, job.scoredCopy, *score);
}

const exercises::ExerciseChoice* CopyCheckWindow::Exercise() const {
  if (session_ == nullptr || !session_->Settings().exercise) {
    return nullptr;
  }
  return &*session_->Settings().exercise;
}

void CopyCheckWindow::Scored(const std::string& sent, const std::string& copy,
                             const std::string& scoredCopy, const scoring::CopyScore& score) {
  const scoring::ReportTexts texts = CopyReportTexts();
  QStringList lines;
  if (!Finished()) {
    lines << tr("Тест передан не весь: проверено переданное.");
  }
  for (const std::string& line : scoring::TotalsLines(score, texts)) {
    lines << Utf8(line);
  }
  // An exercise: its words, calls or fields, each right or wrong.
  std::vector<scoring::CheckedItem> items;
  QString itemsSummary;
  QStringList fieldLines;
  const exercises::ExerciseChoice* exercise = Exercise();
  if (exercise != nullptr && exercise->HasFields() &&
      !scoring::ScoresAtOnce(WithPreamble(test_, sent), scoredCopy)) {
    // The fields score the copy once more: a copy that took the worker thread would hold the
    // window as long again.
    lines << tr("Поля не проверены: принятый текст слишком длинный.");
    exercise = nullptr;
  }
  if (exercise != nullptr) {
    items = exercises::ScoredItems(*exercise, WithPreamble(test_, sent), score, session_->Contact(),
                                   scoredCopy);
    const auto right = std::count_if(items.begin(), items.end(),
                                     [](const scoring::CheckedItem& i) { return i.right; });
    // A word or call typed of extra characters alone is none of those sent: it is named apart.
    const auto extra = std::count_if(items.begin(), items.end(),
                                     [](const scoring::CheckedItem& i) { return i.sent.empty(); });
    const auto count = static_cast<qsizetype>(items.size()) - (exercise->HasFields() ? 0 : extra);
    if (exercise->HasFields()) {
      lines << tr("Полей принято верно: %1 из %2.").arg(right).arg(count);
      QStringList wrong;
      for (const scoring::CheckedItem& i : items) {
        const QString field = tr("станция %1, %2").arg(i.station).arg(FieldCaption(i.item));
        if (i.right) {
          fieldLines << tr("%1: %2 — верно").arg(field, Utf8(i.sent));
        } else {
          fieldLines << tr("%1: %2 — ошибка, принято: %3")
                            .arg(field, Utf8(i.sent), Utf8(i.copied).trimmed());
          wrong << tr("%1 станции %2").arg(FieldCaption(i.item)).arg(i.station);
        }
      }
      itemsSummary = wrong.isEmpty() ? tr("; полей верно %1 из %2.").arg(right).arg(count)
                                     : tr("; полей верно %1 из %2, ошибки: %3.")
                                           .arg(right)
                                           .arg(count)
                                           .arg(wrong.join(QStringLiteral(", ")));
    } else if (exercise->kind == exercises::ExerciseKind::Callsigns) {
      lines << tr("Позывных принято верно: %1 из %2.").arg(right).arg(count);
      itemsSummary = tr("; позывных верно %1 из %2.").arg(right).arg(count);
      if (extra > 0) {
        lines << tr("Лишних позывных: %1.").arg(extra);
        itemsSummary.chop(1);
        itemsSummary += tr(", лишних позывных %1.").arg(extra);
      }
    } else {
      lines << tr("Слов принято верно: %1 из %2.").arg(right).arg(count);
      itemsSummary = tr("; слов верно %1 из %2.").arg(right).arg(count);
      if (extra > 0) {
        lines << tr("Лишних слов: %1.").arg(extra);
        itemsSummary.chop(1);
        itemsSummary += tr(", лишних слов %1.").arg(extra);
      }
    }
  }
  if (!fieldLines.isEmpty()) {
    lines << QString() << tr("По полям:");
    lines << fieldLines;
  }
  lines << QString()
        << tr("По группам ([x] — принято вместо переданного, [_] — "
              "пропущено, {x} — лишнее):");
  for (std::size_t i = 0; i < score.groups.size(); ++i) {
    lines << Utf8(scoring::GroupLine(i + 1, score.groups[i], texts));
  }
  lines << QString() << tr("Ошибки по знакам, худшие первыми:");
  for (const std::string& line : scoring::ErrorMapLines(score, texts)) {
    lines << Utf8(line);
  }
  if (drillTotals_) {
    // The characters of this test that the drill finds slow or mistaken, worst first.
    QStringList slow;
    const std::vector<history::ReactionTotals> totals = drillTotals_();
    for (const history::ReactionTotals& r : reaction::SlowCharacters(totals, totals.size())) {
      const bool inTest = std::any_of(score.errorMap.begin(), score.errorMap.end(),
                                      [&r](const auto& e) { return e.character == r.character; });
      if (inTest) {
        slow << tr("%1 (%2 мс, ошибок %3 %)")
                    .arg(Utf8(r.character),
                         r.medianMs ? QString::number(*r.medianMs) : QStringLiteral("—"),
                         Utf8(scoring::OneDecimal(100.0 * r.ErrorRate(), texts.decimalSeparator)));
      }
    }
    if (!slow.isEmpty()) {
      lines << tr("В мгновенном узнавании медленны или путаются: %1.")
                   .arg(slow.join(QStringLiteral(", ")));
    }
  }
  const bool first = !checkedThisTest_;
  checkedThisTest_ = true;
  copyChangedSinceCheck_ = false;
  if (onChecked_) {
    const QString message = onChecked_(Checked{sent, copy, score, first, std::move(items)});
    if (!message.isEmpty()) {
      lines << QString() << message;
    }
  }
  result_->setPlainText(lines.join(QLatin1Char('\n')));
  QString summary =
      tr("Проверено: верно %1 %, передано знаков %2, принято верно %3, с заменой %4, "
         "пропущено %5, лишних %6.")
          .arg(Utf8(scoring::OneDecimal(score.AccuracyPercent(), texts.decimalSeparator)))
          .arg(score.sentCharacters)
          .arg(score.correct)
          .arg(score.substituted)
          .arg(score.missed)
          .arg(score.extra);
  if (!itemsSummary.isEmpty()) {
    // One sentence still: the exercise's count in place of its full stop.
    summary.chop(1);
    summary += itemsSummary;
  }
  emit Summary(summary);
}

}  // namespace vardoke::app
