#pragma once
// What the playback engine must tell the window that hosts it: the status, the buttons, the
// echo, the dialogs, and the pumping of messages while it waits. The main window implements it;
// engine tests implement it with a recording fake. Texts are UTF-8 unless said otherwise.

#include <string>
#include <string_view>

#include "platform/MessageWindow.h"

namespace vardoke::playback {

class PlaybackView {
 public:
  virtual ~PlaybackView() = default;

  // The window that the wave device posts its notifications to. The host hands each one posted
  // there to PlaybackEngine::OnWaveMessage.
  virtual platform::HWND MessageHandle() = 0;

  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  virtual void SetPauseEnabled(bool enabled) = 0;
  virtual void SetPauseCaption(const std::string& caption) = 0;  // with its '&' accelerator

  // The text window. EchoAppend adds Windows-1251 bytes at the end (CR LF shows as one line
  // break), then puts the caret just before the last character appended, with nothing selected,
  // and scrolls it into view. EchoPlaceCaret puts the caret before the character at 0-based
  // index `index` of what has been appended since the last clear, and scrolls it into view.
  virtual void ClearTextWindow() = 0;
  virtual void EchoAppend(std::string_view cp1251) = 0;
  virtual void EchoPlaceCaret(int index) = 0;
  // From now on, shows what EchoAppend and EchoPlaceCaret ask for `milliseconds` later, in
  // order (0: at once). ClearTextWindow drops what is still waiting.
  virtual void SetEchoDelay(int /*milliseconds*/) {}

  // A modal warning dialog, centred on the screen, with the single button OK.
  virtual void ShowWarningDialog(const std::string& text) = 0;
  // A plain modal message box.
  virtual void ShowMessage(const std::string& text) = 0;

  // Handles the pending messages of the application. With waitForMore, sleeps until at least
  // one message has arrived when none is pending, so that a waiting loop does not spin.
  virtual void ProcessMessages(bool waitForMore) = 0;
  // Handles the pending messages; when none is pending, sleeps until one arrives or
  // `milliseconds` have passed, whichever comes first.
  virtual void WaitForMessages(int /*milliseconds*/) { ProcessMessages(true); }
};

}  // namespace vardoke::playback
