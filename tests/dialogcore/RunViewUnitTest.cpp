// The run's view of the window through a recording window and a clock the test moves: the
// controls' order, one pump per display frame, and the status bar's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/RecordingDesktop.h"
#include "RunViewUnit.h"
#include "TextEncoding.h"

namespace {

using namespace std::chrono_literals;

class TRecordingWindow final : public TRunWindow {
public:
  struct TEnabling {
    TDialogControl Control;
    bool Enabled;
    // Lets EXPECT_EQ compare whole vectors of these records, order included.
    friend bool operator==(const TEnabling&, const TEnabling&) = default;
  };
  std::vector<TEnabling> Enablings;
  std::vector<std::string> Texts;
  int Pumps = 0;

  void EnableControl(TDialogControl control, bool enabled) override { Enablings.push_back({control, enabled}); }
  void SetStatusText(const std::string& text) override { Texts.push_back(text); }
  void RepaintAndHandleMessages() override { ++Pumps; }
};

class RunView : public ::testing::Test {
protected:
  TRecordingWindow Window;
  // The view's clock reads this through the lambda, so adding to it moves the time. It stands
  // before View so that it is set when View is built.
  std::chrono::steady_clock::time_point Now{1h};
  TRunView View{Window, [this] { return Now; }};
};

TEST_F(RunView, ControlsDisabledAndEnabledInOrder) {
  using enum TDialogControl;
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    Window.Enablings.clear();
    View.EnableControls(enabled);
    const std::vector<TRecordingWindow::TEnabling> expected = {
        {DirList, enabled}, {Drive, enabled}, {Analysis, enabled},  {Exit, enabled}, {Quoted, enabled},
        {Pause, enabled},   {About, enabled}, {OrderList, enabled}, {Date, enabled}};
    EXPECT_EQ(Window.Enablings, expected);
  }
}

TEST_F(RunView, PumpsAtMostOncePerFrame) {
  enum class TAction { Pump, Disable, Enable };
  struct TStep {
    std::chrono::milliseconds After; // since the step before
    TAction Action;
    // The default lets the steps that enable or disable leave it out.
    bool Pumped = false;             // for a pump: whether the window was pumped
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  using enum TAction;
  // The frame is 16 ms, counted from the last pump that was made, not from the last call: pumps at
  // 0 and 16 ms refuse the call at 26 and allow the one at 32. Disabling the controls starts a run
  // and lifts the wait, so a pump 2 ms after the previous one goes through; enabling them does
  // not.
  const TCase cases[] = {
      {"the first call at once", {{0ms, Pump, true}}},
      {"not again within the frame", {{0ms, Pump, true}, {15ms, Pump, false}, {0ms, Pump, false}}},
      {"again once the frame is over", {{0ms, Pump, true}, {16ms, Pump, true}, {10ms, Pump, false}, {6ms, Pump, true}}},
      {"skipped calls do not push the frame on", {{0ms, Pump, true}, {8ms, Pump, false}, {8ms, Pump, true}}},
      {"a run's first call at once", {{0ms, Pump, true}, {1ms, Disable}, {1ms, Pump, true}, {1ms, Pump, false}}},
      {"enabling changes nothing", {{0ms, Pump, true}, {1ms, Enable}, {1ms, Pump, false}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh window and view keep one case's last pump from holding back the next case's first.
    // Now is not reset, which is harmless because the steps give only time differences.
    TRecordingWindow window;
    TRunView view(window, [this] { return Now; });
    for (std::size_t step = 0; step < c.Steps.size(); ++step) {
      SCOPED_TRACE(step);
      const TStep& s = c.Steps[step];
      Now += s.After;
      const int before = window.Pumps;
      switch (s.Action) {
      case Pump: view.PumpMessages(); break;
      case Disable: view.EnableControls(false); break;
      case Enable: view.EnableControls(true); break;
      }
      // Steps that enable or disable must not pump the window themselves, so they expect 0.
      EXPECT_EQ(window.Pumps - before, s.Action == Pump && s.Pumped ? 1 : 0);
    }
  }
}

// The comparison is with the last text shown only, so "a" is sent again after "b", while the empty
// text at the start and the repeated "a" are dropped.
TEST_F(RunView, StatusTextChangesOnlyWhenItDiffers) {
  View.ShowStatus(""); // the bar starts empty
  View.ShowStatus("a");
  View.ShowStatus("a");
  View.ShowStatus("b");
  View.ShowStatus("a");
  EXPECT_EQ(Window.Texts, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(RunView, FolderShownInTheStatusBar) {
  // A name beyond CP932 shows as it is.
  const std::string results = "C:\\\xE7\xB5\x90\xE6\x9E\x9C_\xF0\x9F\x98\x80"; // C:\結果_😀
  // ShowFolder takes the path in the system's encoding and the bar gets UTF-8, hence the
  // conversion on the way in only.
  View.ShowFolder(Utf8ToNative(results));
  EXPECT_EQ(Window.Texts, std::vector<std::string>{results});
  // The same text from the run changes nothing, and the folder shows again after it.
  View.ShowStatus(results);
  View.ShowStatus("done");
  View.ShowFolder(Utf8ToNative(results));
  EXPECT_EQ(Window.Texts, (std::vector<std::string>{results, "done", results}));
}

TEST_F(RunView, BeepIsTheDesktops) {
  // The view is not handed this recorder, yet its beep arrives here, so the recorder has to exist
  // before PlayBeep is called.
  fx::TPlainRecordingDesktop desktop;
  View.PlayBeep();
  EXPECT_EQ(desktop.Calls, std::vector<std::string>{"beep"});
}

} // namespace
