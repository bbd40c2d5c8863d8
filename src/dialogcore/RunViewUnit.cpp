/*
 * Passes a run's progress on to the window, dropping repeated status texts and pumps that come too
 * soon.
 */
#include "RunViewUnit.h"

#include "DesktopServices.h"
#include "TextEncoding.h"

namespace {

constexpr std::chrono::milliseconds FrameTime{16};

} // namespace

void TRunView::EnableControls(bool enabled) {
  if (!enabled) LastPump.reset();
  for (TDialogControl control : RunControlOrder) Window.EnableControl(control, enabled);
}

void TRunView::ShowStatus(const std::string& text) {
  if (text == StatusText) return;
  StatusText = text;
  Window.SetStatusText(StatusText);
}

void TRunView::PumpMessages() {
  const auto now = Now();
  if (LastPump && now - *LastPump < FrameTime) return;
  // Set before the window handles messages, so a pump nested in that handling returns at once
  // while the 16 ms last.
  LastPump = now;
  Window.RepaintAndHandleMessages();
}

void TRunView::PlayBeep() { DesktopServices().Beep(); }

void TRunView::ShowFolder(const std::string& folder) { ShowStatus(PathToUtf8(folder)); }
