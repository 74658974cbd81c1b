#pragma once
// "Сохранить как звук…": writes a test as an audio file, sample for sample what the trainer plays
// for it, and on request its answers beside it, without blocking the window.
//
//  1. Ask shows a save dialog with one filter per audio format, a box for the answers file and,
//     once a test has been played, a box to save that one instead of the test the window would
//     play now; the dialog says which of the two is saved. No file the test is read from is
//     written over, and an answers file that is there already is asked about.
//  2. Start hands the job to a worker thread (exporting::ExportTestFiles) and returns at once;
//     the window goes on working, a test may even be played meanwhile.
//  3. The worker reports how far it has come through two atomics and reads a third to know
//     whether to stop; a timer on the window's thread shows that in a progress dialog, which
//     appears only for an export that takes longer than a moment and whose Cancel stops it.
//  4. When the worker is done the window's thread closes the dialog and emits Finished; a
//     failure is shown in a message box. A cancel or a failure leaves no file behind.
// Destroying the object while an export runs cancels it and waits for the worker.

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/AudioFileFormat.h"
#include "export/TestExport.h"
#include "text/TestTextGenerator.h"

namespace vardoke::app {

class SoundExport : public QObject {
  Q_OBJECT
 public:
  // What is written: the test text, where its lines lie (for the answers) and the settings.
  struct Job {
    std::string testText;
    text::TestTextLines lines;
    exporting::SoundSettings settings;
    // The spoken answers the engine would play with the test; empty: none.
    render::AnswerSource answers;
  };

  // What Ask offers.
  struct Choice {
    Job next;                 // the test the window would play now; empty text: none can be had
    std::optional<Job> last;  // the test last played, when there is one
    QString nextTitle;        // what each is, as the dialog says it
    QString lastTitle;
    std::vector<std::string> inputs;  // the files the tests are read from: never written over
  };

  explicit SoundExport(QWidget& window);
  ~SoundExport() override;

  // Step 1, then Start with the chosen file. Nothing happens when the dialog is cancelled.
  void Ask(Choice choice);
  // Step 2. False, starting nothing, while another export runs.
  bool Start(Job job, const QString& path, exporting::AudioFileFormat format, bool withAnswers);
  // The same, with the answers written to answersPath (none when it is empty).
  bool StartWithAnswersAt(Job job, const QString& path, exporting::AudioFileFormat format,
                          const QString& answersPath);
  bool Running() const { return watcher_.isRunning(); }
  // Stops the running export; Finished follows with written false and an empty message.
  void Cancel() { cancel_ = true; }

  // The answers file for a sound file: the same name with ".txt" in place of its extension.
  static QString AnswersPathFor(const QString& soundPath);
  // The other name the answers may take: ".answers.txt" in place of the extension.
  static QString SpareAnswersPathFor(const QString& soundPath);
  // The save dialog's name filters, one per format this libsndfile writes.
  static QStringList NameFilters();

  // The progress dialog while it exists (for tests).
  QProgressDialog* Progress() const { return progress_; }

 signals:
  // written: the files are complete. Else message says why (empty for a cancel).
  void Finished(bool written, const QString& path, const QString& message);

 private:
  struct Outcome {
    bool written = false;
    std::string error;
  };
  void ShowProgress();
  void Done();

  QWidget& window_;
  QFutureWatcher<Outcome> watcher_;
  QTimer poll_;
  QPointer<QProgressDialog> progress_;
  QString path_;
  QString folder_;  // where the dialog opens next time
  std::atomic<std::int64_t> written_{0};
  std::atomic<std::int64_t> total_{0};
  std::atomic<bool> cancel_{false};
};

}  // namespace vardoke::app
