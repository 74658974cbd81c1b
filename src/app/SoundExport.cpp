#include "app/SoundExport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QtConcurrent/QtConcurrent>
#include <utility>

#include "export/AudioFileWriter.h"
#include "export/FileIdentity.h"
#include "export/OutputFile.h"

namespace vardoke::app {

namespace {

constexpr int kPollMs = 100;
constexpr int kProgressSteps = 1000;
// An export that is over within this time never shows its progress dialog [ms].
constexpr int kMomentMs = 500;

QString Filter(exporting::AudioFileFormat format) {
  QString patterns =
      QStringLiteral("*") + QString::fromLatin1(exporting::AudioFileFormatExtension(format));
  if (format == exporting::AudioFileFormat::kOgg) {
    patterns += QStringLiteral(" *.oga");
  }
  return QString::fromLatin1(exporting::AudioFileFormatTitle(format)) + QStringLiteral(" (") +
         patterns + QStringLiteral(")");
}

std::string Local(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Whether writing to `path` would write over one of `inputs`, however either is spelled.
bool IsInput(const QString& path, const std::vector<std::string>& inputs) {
  const auto written = exporting::IdentityOf(Local(path));
  for (const std::string& input : inputs) {
    if (written && !input.empty() && exporting::IdentityOf(input) == written) {
      return true;
    }
  }
  return false;
}

}  // namespace

SoundExport::SoundExport(QWidget& window) : QObject(&window), window_(window) {
  folder_ = QDir::homePath();
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &SoundExport::ShowProgress);
  connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &SoundExport::Done);
}

SoundExport::~SoundExport() {
  cancel_ = true;
  watcher_.waitForFinished();
}

QStringList SoundExport::NameFilters() {
  QStringList filters;
  for (const exporting::AudioFileFormat format : exporting::kAudioFileFormats) {
    if (exporting::AudioFileWriter::CanWrite(format)) {
      filters << Filter(format);
    }
  }
  return filters;
}

QString SoundExport::AnswersPathFor(const QString& soundPath) {
  const QFileInfo info(soundPath);
  QString answers = info.dir().filePath(info.completeBaseName() + QStringLiteral(".txt"));
  if (info.suffix().isEmpty()) {
    answers = soundPath + QStringLiteral(".txt");
  }
  if (answers == soundPath) {
    answers = soundPath + QStringLiteral(".answers.txt");
  }
  return answers;
}

QString SoundExport::SpareAnswersPathFor(const QString& soundPath) {
  const QFileInfo info(soundPath);
  if (info.suffix().isEmpty()) {
    return soundPath + QStringLiteral(".answers.txt");
  }
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".answers.txt"));
}

void SoundExport::Ask(Choice choice) {
  QFileDialog dialog(&window_, SoundExport::tr("Сохранить как звук"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = NameFilters();
  dialog.setNameFilters(filters);
  dialog.setDirectory(folder_);
  // The extension of the chosen filter goes on a name typed without one.
  auto suffixFor = [](const QString& filter) {
    for (const exporting::AudioFileFormat format : exporting::kAudioFileFormats) {
      if (filter == Filter(format)) {
        return QString::fromLatin1(exporting::AudioFileFormatExtension(format).substr(1));
      }
    }
    return QString();
  };
  dialog.selectFile(QStringLiteral("test.") + suffixFor(filters.value(0)));
  auto* answers = new QCheckBox(SoundExport::tr("Сохранить рядом и ответы (текст теста, .txt)"));
  answers->setObjectName(QStringLiteral("answersBox"));
  auto* last =
      new QCheckBox(SoundExport::tr("Сохранить последний сыгранный тест вместо нового (%1)")
                        .arg(choice.lastTitle));
  last->setObjectName(QStringLiteral("lastTestBox"));
  last->setVisible(choice.last.has_value());
  const bool nextEmpty = choice.next.testText.empty();
  last->setChecked(nextEmpty);
  last->setEnabled(!nextEmpty);
  auto* which = new QLabel;
  which->setObjectName(QStringLiteral("whichTestLabel"));
  auto sayWhich = [&choice, which](bool lastOne) {
    which->setText(
        SoundExport::tr("Будет сохранён: %1").arg(lastOne ? choice.lastTitle : choice.nextTitle));
  };
  sayWhich(last->isChecked());
  connect(last, &QCheckBox::toggled, which, sayWhich);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(which, grid->rowCount(), 0, 1, -1);
    grid->addWidget(last, grid->rowCount(), 0, 1, -1);
    grid->addWidget(answers, grid->rowCount(), 0, 1, -1);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  // A name typed without an audio extension gets the chosen filter's; the dialog asked about
  // replacing only the name as typed, so a file of the completed name is asked about here.
  QString path = dialog.selectedFiles().first();
  auto format = exporting::AudioFileFormatFromPath(Local(path));
  if (!format) {
    const QString suffix = suffixFor(dialog.selectedNameFilter());
    path += QStringLiteral(".") + (suffix.isEmpty() ? QStringLiteral("wav") : suffix);
    format = exporting::AudioFileFormatFromPath(Local(path));
    if (QFileInfo::exists(path) &&
        QMessageBox::question(
            &window_, SoundExport::tr("Сохранить как звук"),
            QFileInfo(path).fileName() + SoundExport::tr(" уже существует. Заменить?")) !=
            QMessageBox::Yes) {
      return;
    }
  }
  auto replaceAsked = [this](const QString& file) {
    return !QFileInfo::exists(file) ||
           QMessageBox::question(
               &window_, SoundExport::tr("Сохранить как звук"),
               QFileInfo(file).fileName() + SoundExport::tr(" уже существует. Заменить?")) ==
               QMessageBox::Yes;
  };
  if (IsInput(path, choice.inputs)) {
    QMessageBox::warning(&window_, SoundExport::tr("Сохранить как звук"),
                         SoundExport::tr("%1 — файл, из которого читается тест: звук не будет "
                                         "записан поверх него.")
                             .arg(QFileInfo(path).fileName()));
    return;
  }
  QString answersPath;
  if (answers->isChecked()) {
    answersPath = AnswersPathFor(path);
    if (IsInput(answersPath, choice.inputs)) {
      const QString spare = SpareAnswersPathFor(path);
      if (QMessageBox::question(&window_, SoundExport::tr("Сохранить как звук"),
                                SoundExport::tr("%1 — файл, из которого читается тест: ответы "
                                                "не будут записаны поверх него. Сохранить их в "
                                                "%2?")
                                    .arg(QFileInfo(answersPath).fileName(),
                                         QFileInfo(spare).fileName())) != QMessageBox::Yes) {
        return;
      }
      answersPath = spare;
    }
    if (IsInput(answersPath, choice.inputs) || !replaceAsked(answersPath)) {
      return;
    }
  }
  folder_ = QFileInfo(path).absolutePath();
  Job job = last->isChecked() && choice.last ? std::move(*choice.last) : std::move(choice.next);
  StartWithAnswersAt(std::move(job), path, format.value_or(exporting::AudioFileFormat::kWav),
                     answersPath);
}

bool SoundExport::Start(Job job, const QString& path, exporting::AudioFileFormat format,
                        bool withAnswers) {
  return StartWithAnswersAt(std::move(job), path, format,
                            withAnswers ? AnswersPathFor(path) : QString());
}

bool SoundExport::StartWithAnswersAt(Job job, const QString& path,
                                     exporting::AudioFileFormat format,
                                     const QString& answersFile) {
  if (Running()) {
    return false;
  }
  path_ = path;
  written_ = 0;
  total_ = 0;
  cancel_ = false;
  const std::string soundPath = Local(path);
  const std::string answersPath = answersFile.isEmpty() ? std::string() : Local(answersFile);
  watcher_.setFuture(
      QtConcurrent::run([this, job = std::move(job), soundPath, answersPath, format]() {
        Outcome outcome;
        try {
          outcome.written = exporting::ExportTestFiles(
              job.testText, job.lines, job.settings, soundPath, format, answersPath,
              [this](std::int64_t written, std::int64_t total) {
                written_ = written;
                total_ = total;
                return !cancel_;
              },
              job.answers);
        } catch (const std::exception& e) {
          outcome.error = e.what();
        }
        return outcome;
      }));
  progress_ =
      new QProgressDialog(SoundExport::tr("Сохранение звука: ") + QFileInfo(path).fileName(),
                          SoundExport::tr("Отмена"), 0, kProgressSteps, &window_);
  progress_->setWindowTitle(SoundExport::tr("Сохранить как звук"));
  progress_->setWindowModality(Qt::NonModal);
  progress_->setMinimumDuration(kMomentMs);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setAttribute(Qt::WA_DeleteOnClose);
  connect(progress_, &QProgressDialog::canceled, this, &SoundExport::Cancel);
  progress_->setValue(0);
  poll_.start();
  return true;
}

void SoundExport::ShowProgress() {
  const std::int64_t total = total_;
  if (progress_ && total > 0) {
    progress_->setValue(static_cast<int>(written_ * kProgressSteps / total));
  }
}

void SoundExport::Done() {
  poll_.stop();
  if (progress_) {
    progress_->close();
  }
  const Outcome outcome = watcher_.result();
  const QString message = QString::fromStdString(outcome.error);
  if (!outcome.written && !message.isEmpty()) {
    // Shown without a nested event loop, so that the window goes on as before behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, SoundExport::tr("Сохранить как звук"),
                                SoundExport::tr("Звук не сохранён.\n") + message, QMessageBox::Ok,
                                &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
  emit Finished(outcome.written, path_, message);
}

}  // namespace vardoke::app
