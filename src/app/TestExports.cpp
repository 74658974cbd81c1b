#include "app/TestExports.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include "session/TestText.h"
#include "text/Cp1251.h"
#include "text/TestTypes.h"

namespace vardoke::app {

TestExports::TestExports(const session::TestSession& session, SoundExport& exporter,
                         text::RandomSource& random, Window window, QObject* parent)
    : QObject(parent),
      session_(session),
      exporter_(exporter),
      random_(random),
      window_(std::move(window)) {}

SoundExport::Job TestExports::SoundExportJob() {
  if (session_.Test().TestText.empty()) {
    return NextTestExportJob();
  }
  SoundExport::Job job = NextTestExportJob(false);
  job.testText = session_.Test().TestText;
  job.settings.band.reset();
  if (const channel::TestBand* band = session_.Band()) {
    job.settings.band = band->Settings();
    job.settings.bandSeed = band->Seed();
  }
  job.lines = session_.Lines();
  if (job.lines.lineEnds.empty() || job.lines.lineEnds.back() >= job.testText.size()) {
    job.lines = session::OneLineOf(job.testText);
  }
  return job;
}

SoundExport::Job TestExports::NextTestExportJob(bool withText) {
  const session::TestSettings settings = window_.controls();
  SoundExport::Job job;
  job.settings.timing = settings.timing;
  job.settings.toneFrequency = render::ToneFrequencyAtPitch(settings.pitchPosition);
  job.settings.volumeLevel = settings.volumeLevel;
  if (settings.band) {
    job.settings.band = settings.band;
    job.settings.bandSeed = settings.bandSeed;
  }
  job.answers = window_.answers(job.settings.volumeLevel);
  if (withText) {
    std::int32_t textPos = 0;
    const std::optional<std::string> status =
        session::BuildTestText(settings, random_, job.testText, textPos, job.lines);
    if (status) {
      window_.setStatus(text::Cp1251ToUtf8(*status));
    }
  }
  return job;
}

QString TestExports::TitleOf(const session::TestSettings& settings) {
  if (settings.exercise) {
    switch (settings.exercise->kind) {
      case exercises::ExerciseKind::Words:
        return tr("упражнение: слова");
      case exercises::ExerciseKind::Callsigns:
        return tr("упражнение: позывные");
      case exercises::ExerciseKind::Qso:
        return tr("упражнение: QSO");
      case exercises::ExerciseKind::Exchange:
        return tr("упражнение: контест");
    }
  }
  if (settings.course) {
    return tr("курс Коха, урок %1").arg(settings.course->lesson);
  }
  const text::TestTypeInfo* type = text::FindTestType(settings.testType);
  if (type == nullptr) {
    return {};
  }
  // The caption under the window's selector.
  QString title =
      QCoreApplication::translate("vardoke::app::TMorseMain", std::string(type->caption).c_str())
          .remove(QLatin1Char('&'));
  if (type->type == text::kTextFile && !settings.testFileName.empty()) {
    title +=
        QStringLiteral(" (") +
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(settings.testFileName))).fileName() +
        QStringLiteral(")");
  }
  return title;
}

void TestExports::SaveAsSound() {
  if (exporter_.Running()) {
    if (QProgressDialog* progress = exporter_.Progress()) {
      progress->show();
      progress->raise();
      progress->activateWindow();
    }
    return;
  }
  SoundExport::Choice choice;
  if (!session_.Test().TestText.empty()) {
    choice.last = SoundExportJob();
    choice.lastTitle = TitleOf(session_.Settings());
  }
  try {
    choice.next = NextTestExportJob();
  } catch (const text::InOutError&) {
    if (!choice.last) {
      throw;
    }
    choice.next.testText.clear();  // the selected file cannot be read: the last test still can
  }
  const session::TestSettings now = window_.controls();
  choice.nextTitle = TitleOf(now);
  if (choice.next.testText.empty() && !choice.last) {
    return;
  }
  choice.inputs = {now.testFileName, session_.Settings().InputFile()};
  exporter_.Ask(std::move(choice));
}

}  // namespace vardoke::app
