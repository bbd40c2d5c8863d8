// The run's view of the main window: which controls a run disables and in what order, how often
// the window is painted and its messages handled, and when the status bar takes the run's texts.
// A front end implements TRunWindow's primitives with its widgets; TMainDialog owns the TRunView
// that the run reports to, and the view keeps the window for its lifetime.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "AnalysisRunUnit.h"
#include "LayoutUnit.h"

// The controls that a run disables, all but the status bar, in the order in which they are
// disabled and enabled again.
inline constexpr std::array<TDialogControl, 9> RunControlOrder = {
    TDialogControl::DirList, TDialogControl::Drive, TDialogControl::Analysis,  TDialogControl::Exit,
    TDialogControl::Quoted,  TDialogControl::Pause, TDialogControl::About,     TDialogControl::OrderList,
    TDialogControl::Date};

// What a front end does for the run, each step on its own.
class TRunWindow {
public:
  virtual ~TRunWindow() = default;
  virtual void EnableControl(TDialogControl control, bool enabled) = 0;
  // Sets the status bar's text (UTF-8); the bar repaints itself.
  virtual void SetStatusText(const std::string& text) = 0;
  // Paints at once what has changed in the window, then handles every pending window message.
  virtual void RepaintAndHandleMessages() = 0;
};

class TRunView final : public TAnalysisProgress {
public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TRunView(TRunWindow& window, TClock clock = std::chrono::steady_clock::now)
      : Window(window), Now(std::move(clock)) {}

  // Each control in RunControlOrder. Disabling starts a run, whose first pump happens at once;
  // enabling ends it, as EndRun does.
  void EnableControls(bool enabled) override;
  // A text equal to the last one changes nothing. Outside a run the text shows at once; during a
  // run only the latest one shows, at the next pump that goes through.
  void ShowStatus(const std::string& text) override;
  // A run pumps far more often than the screen can show, and one pump may cost much: it goes
  // through only once a display frame has passed since the last one ended, and twenty times as
  // long as that one took, so that pumping takes a small share of the run.
  void PumpMessages() override;
  void PlayBeep() override;
  // The run has returned or failed: its last text shows now, and texts show at once again.
  void EndRun();

  // The folder list's folder (native path), shown whenever it changes.
  void ShowFolder(const std::string& folder);

private:
  void ShowPendingStatus();

  TRunWindow& Window;
  TClock Now;
  bool Running = false;
  std::optional<std::chrono::steady_clock::time_point> LastPumpEnd; // none: the next pump is at once
  std::chrono::steady_clock::duration LastPumpCost{};
  std::string StatusText;     // the latest text
  bool StatusPending = false; // StatusText has not reached the window yet
};
