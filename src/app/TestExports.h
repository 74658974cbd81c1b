#pragma once
// "Сохранить как звук…": which tests can be written (the one last played, or the one the window
// would play now) and what each is called in the save dialog. The last test is the session's,
// named by the settings it was started with; the next is built from the controls as Start would
// build it.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "app/SoundExport.h"
#include "render/TestSound.h"
#include "session/TestSession.h"
#include "session/TestSettings.h"
#include "text/TestTextGenerator.h"

namespace vardoke::app {

class TestExports : public QObject {
  Q_OBJECT
 public:
  // What the window gives: the settings its controls stand for now, the spoken answers it
  // would play at a level, and the status text a test text asks for (UTF-8).
  struct Window {
    std::function<session::TestSettings()> controls;
    std::function<render::AnswerSource(int volumeLevel)> answers;
    std::function<void(const std::string&)> setStatus;
  };

  TestExports(const session::TestSession& session, SoundExport& exporter,
              text::RandomSource& random, Window window, QObject* parent);

  // Asks for a file and writes there the test the window would play now, or the last one played
  // if the user chooses it; while a file is being written, shows its progress instead.
  void SaveAsSound();
  // The test last played, or a new one built from the controls when none has been (empty, with
  // the status text set, when none can be built), with the settings the controls give now.
  SoundExport::Job SoundExportJob();
  // A new test built from the controls, as Start would build it; withText false: only the
  // settings. Throws text::InOutError when the file cannot be read.
  SoundExport::Job NextTestExportJob(bool withText = true);
  // What a test of these settings is, as the save dialog names it: "Цифры", "Файл (story.txt)"...
  static QString TitleOf(const session::TestSettings& settings);

 private:
  const session::TestSession& session_;
  SoundExport& exporter_;
  text::RandomSource& random_;
  Window window_;
};

}  // namespace vardoke::app
