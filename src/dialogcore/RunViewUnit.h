// The run's view of the main window: which controls a run disables and in what order, how often
// the window is repainted and its messages handled, and what the status bar shows. A front end
// implements TRunWindow's primitives with its widgets; TMainDialog owns the TRunView that the
// run reports to, and the view keeps the window for its lifetime.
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
  // Sets the status bar's text (UTF-8).
  virtual void SetStatusText(const std::string& text) = 0;
  // Repaints the whole window at once, then handles every pending window message.
  virtual void RepaintAndHandleMessages() = 0;
};

class TRunView final : public TAnalysisProgress {
public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TRunView(TRunWindow& window, TClock clock = std::chrono::steady_clock::now)
      : Window(window), Now(std::move(clock)) {}

  // Each control in RunControlOrder. Disabling starts a run, whose first pump happens at once.
  void EnableControls(bool enabled) override;
  // A text equal to the one shown changes nothing.
  void ShowStatus(const std::string& text) override;
  // At most once per display frame: a run pumps far more often than the screen can show.
  void PumpMessages() override;
  void PlayBeep() override;

  // The folder list's folder (native path), shown whenever it changes.
  void ShowFolder(const std::string& folder);

private:
  TRunWindow& Window;
  TClock Now;
  std::optional<std::chrono::steady_clock::time_point> LastPump; // none: the next pump is at once
  std::string StatusText;
};
