/*
 * Spares the window during a run: a status text waits in StatusText until a pump goes through or
 * the run ends, and pumps are spaced by the frame time and the last pump's cost. Outside a run,
 * texts pass straight on.
 */
#include "RunViewUnit.h"

#include <algorithm>

#include "DesktopServices.h"
#include "TextEncoding.h"

namespace {

using TClockDuration = std::chrono::steady_clock::duration;

constexpr std::chrono::milliseconds FrameTime{16};
// Between two pumps, at least this many times the last pump's cost: pumping takes under 5%.
constexpr int PumpSpacing = 20;

} // namespace

void TRunView::EnableControls(bool enabled) {
  if (enabled) {
    EndRun();
  } else {
    Running = true;
    LastPumpEnd.reset();
  }
  for (TDialogControl control : RunControlOrder) Window.EnableControl(control, enabled);
}

void TRunView::ShowStatus(const std::string& text) {
  if (text == StatusText) return;
  StatusText = text;
  StatusPending = true;
  if (!Running) ShowPendingStatus();
}

void TRunView::PumpMessages() {
  const auto start = Now();
  // After a pump of 3 ms the next waits 60 ms; after one of 0.5 ms the 16 ms frame time decides.
  if (LastPumpEnd && start - *LastPumpEnd < std::max<TClockDuration>(FrameTime, PumpSpacing * LastPumpCost)) return;
  // Set before the repaint, so that this pump already paints the new text.
  ShowPendingStatus();
  Window.RepaintAndHandleMessages();
  LastPumpEnd = Now();
  LastPumpCost = *LastPumpEnd - start;
}

void TRunView::EndRun() {
  Running = false;
  ShowPendingStatus();
}

void TRunView::ShowPendingStatus() {
  if (!StatusPending) return;
  StatusPending = false;
  Window.SetStatusText(StatusText);
}

void TRunView::PlayBeep() { DesktopServices().Beep(); }

void TRunView::ShowFolder(const std::string& folder) { ShowStatus(PathToUtf8(folder)); }
