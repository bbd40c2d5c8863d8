// The run's view of the window through a recording window and a clock the test moves: the
// controls' order, the spacing of the pumps by the display frame and by their own cost, and when
// the status bar takes the texts.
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
  std::vector<std::size_t> TextsAtPump; // how many texts the window had at each pump
  // What a pump costs: the clock moves on by as much while the window is pumped.
  std::chrono::steady_clock::time_point* Clock = nullptr;
  std::chrono::microseconds PumpCost{0};

  void EnableControl(TDialogControl control, bool enabled) override { Enablings.push_back({control, enabled}); }
  void SetStatusText(const std::string& text) override { Texts.push_back(text); }
  void RepaintAndHandleMessages() override {
    ++Pumps;
    TextsAtPump.push_back(Texts.size());
    if (Clock != nullptr) *Clock += PumpCost;
  }
};

class RunView : public ::testing::Test {
protected:
  std::chrono::steady_clock::time_point Now{1h};
  TRecordingWindow Window;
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

TEST_F(RunView, PumpsSpacedByTheFrameAndByTheirOwnCost) {
  enum class TAction { Pump, Disable, Enable };
  struct TStep {
    std::chrono::microseconds After; // since the step before ended
    TAction Action;
    bool Pumped = false;              // for a pump: whether the window was pumped
    std::chrono::microseconds Cost{}; // for a pump that goes through: what it costs
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  using enum TAction;
  const TCase cases[] = {
      {"the first call at once", {{0ms, Pump, true}}},
      {"not again within the frame", {{0ms, Pump, true}, {15ms, Pump, false}, {0ms, Pump, false}}},
      {"again once the frame is over", {{0ms, Pump, true}, {16ms, Pump, true}, {10ms, Pump, false}, {6ms, Pump, true}}},
      {"skipped calls do not push the frame on", {{0ms, Pump, true}, {8ms, Pump, false}, {8ms, Pump, true}}},
      {"the frame counts from the pump's end",
       {{0ms, Pump, true, 700us}, {15500us, Pump, false}, {500us, Pump, true}}},
      {"a cheap pump keeps the frame",
       {{0ms, Pump, true, 799us}, {15999us, Pump, false}, {1us, Pump, true}}},
      {"a costly pump waits twenty times its cost",
       {{0ms, Pump, true, 10ms}, {199ms, Pump, false}, {1ms, Pump, true}}},
      {"a pump costing more than a frame",
       {{0ms, Pump, true, 40ms}, {16ms, Pump, false}, {783ms, Pump, false}, {1ms, Pump, true}}},
      {"the spacing follows the last pump's cost",
       {{0ms, Pump, true, 5ms}, {100ms, Pump, true, 100us}, {15ms, Pump, false}, {1ms, Pump, true}}},
      {"a run's first call at once",
       {{0ms, Pump, true, 10ms}, {1ms, Disable}, {1ms, Pump, true}, {1ms, Pump, false}}},
      {"enabling changes nothing", {{0ms, Pump, true}, {1ms, Enable}, {1ms, Pump, false}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingWindow window;
    window.Clock = &Now;
    TRunView view(window, [this] { return Now; });
    for (std::size_t step = 0; step < c.Steps.size(); ++step) {
      SCOPED_TRACE(step);
      const TStep& s = c.Steps[step];
      Now += s.After;
      window.PumpCost = s.Cost;
      const int before = window.Pumps;
      switch (s.Action) {
      case Pump: view.PumpMessages(); break;
      case Disable: view.EnableControls(false); break;
      case Enable: view.EnableControls(true); break;
      }
      EXPECT_EQ(window.Pumps - before, s.Action == Pump && s.Pumped ? 1 : 0);
    }
  }
}

TEST_F(RunView, DuringARunTheLatestTextWaitsForThePump) {
  enum class TAction { Show, Pump, Disable, Enable, EndRun };
  struct TStep {
    TAction Action;
    std::string Text = {}; // for Show
    std::chrono::milliseconds After = 0ms;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    std::vector<std::string> Texts; // what the window was given, in order
  };
  using enum TAction;
  const TCase cases[] = {
      {"outside a run at once", {{Show, "a"}, {Show, "b"}}, {"a", "b"}},
      {"only the latest at the pump",
       {{Disable}, {Show, "a"}, {Show, "b"}, {Pump}, {Show, "c"}, {Show, "d"}, {Pump, {}, 16ms}},
       {"b", "d"}},
      {"none at a pump without a change", {{Disable}, {Show, "a"}, {Pump}, {Pump, {}, 16ms}}, {"a"}},
      {"none at a pump that does not go through", {{Disable}, {Pump}, {Show, "a"}, {Pump, {}, 1ms}}, {}},
      {"the end shows the last text", {{Disable}, {Pump}, {Show, "a"}, {Show, "b"}, {EndRun}}, {"b"}},
      {"enabling shows the last text", {{Disable}, {Pump}, {Show, "a"}, {Enable}}, {"a"}},
      {"the end with nothing waiting", {{Disable}, {Show, "a"}, {Pump}, {EndRun}}, {"a"}},
      {"at once again after the end", {{Disable}, {Show, "a"}, {EndRun}, {Show, "b"}}, {"a", "b"}},
      {"the text shown before a run", {{Show, "a"}, {Disable}, {Show, "a"}, {Pump}}, {"a"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingWindow window;
    TRunView view(window, [this] { return Now; });
    for (const TStep& s : c.Steps) {
      Now += s.After;
      switch (s.Action) {
      case Show: view.ShowStatus(s.Text); break;
      case Pump: view.PumpMessages(); break;
      case Disable: view.EnableControls(false); break;
      case Enable: view.EnableControls(true); break;
      case EndRun: view.EndRun(); break;
      }
    }
    EXPECT_EQ(window.Texts, c.Texts);
  }
}

TEST_F(RunView, PumpSetsTheTextBeforeItPaints) {
  View.EnableControls(false);
  View.ShowStatus("a");
  View.PumpMessages();
  EXPECT_EQ(Window.TextsAtPump, std::vector<std::size_t>{1});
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
