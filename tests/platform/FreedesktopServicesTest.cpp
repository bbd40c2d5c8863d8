// TFreedesktopServices: OpenAddress hands the address to xdg-open as one argument, never
// through a shell (a stand-in xdg-open, first on PATH, writes down the arguments it received);
// the beep never waits for its sound, and an event sound is waited for a bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FreedesktopServices.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FreedesktopOpenAddress : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "brelm-xdg-open-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
    const fs::path script = Dir / "xdg-open";
    // The count, then each argument ended by a zero byte; renamed into place when complete.
    std::ofstream out(script);
    out << "#!/bin/sh\n"
           "{ printf '%s\\n' \"$#\"; printf '%s\\0' \"$@\"; } > \"$0.tmp\"\n"
           "mv \"$0.tmp\" \"$0.args\"\n";
    out.close();
    ASSERT_TRUE(out) << "cannot write " << script;
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    SavedPath = path != nullptr ? path : "";
    setenv("PATH", (Dir.string() + ":" + SavedPath).c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", SavedPath.c_str(), 1);
    if (!Dir.empty()) fs::remove_all(Dir);
  }

  // What the stand-in wrote; empty if it has not run within ten seconds.
  std::string ReceivedArguments() const {
    const fs::path args = Dir / "xdg-open.args";
    for (int i = 0; i < 500 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(args, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path Dir;
  std::string SavedPath;
};

TEST_F(FreedesktopOpenAddress, PassesTheAddressAsOneArgumentWithoutAShell) {
  struct Case {
    const char* Name;
    std::string Address;
  };
  const Case cases[] = {
      {"plain address", "https://www.example.org/brelm-unlock/"},
      {"shell characters", "https://example.org/a b;touch x&y=$(id)|'z\"`w`"},
  };
  TFreedesktopServices desktop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    desktop.OpenAddress(c.Address);
    EXPECT_EQ(ReceivedArguments(), "1\n" + c.Address + '\0');
    fs::remove(Dir / "xdg-open.args");
  }
}

// A sound system whose sounds play for a given number of looks, or for ever; it notes each call.
class TScriptedSounds final : public TSoundSystem {
public:
  struct TLog {
    std::vector<std::string> Calls;
    int Looks = 0;
  };
  TScriptedSounds(TLog& log, bool startable, int playingLooks) : Log(log), Startable(startable), PlayingLooks(playingLooks) {}

  bool Start(std::uint32_t, const std::string& eventId, const char*) override {
    Log.Calls.push_back("start " + eventId);
    return Startable;
  }
  bool Playing(std::uint32_t) override { return PlayingLooks < 0 || Log.Looks++ < PlayingLooks; }
  void Cancel(std::uint32_t) override { Log.Calls.push_back("cancel"); }

private:
  TLog& Log;
  bool Startable;
  int PlayingLooks; // -1: never ends
};

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(FreedesktopSounds, BeepStartsTheBellAndNeverWaits) {
  TScriptedSounds::TLog log;
  TFreedesktopServices desktop(std::make_unique<TScriptedSounds>(log, true, -1));
  const auto start = Clock::now();
  desktop.Beep();
  desktop.Beep();
  EXPECT_LT(Clock::now() - start, milliseconds(500));
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"start bell", "start bell"}));
  EXPECT_EQ(log.Looks, 0) << "the beep looked whether its sound still plays";
}

TEST(FreedesktopSounds, EventSoundIsWaitedForBoundedTime) {
  struct Case {
    const char* Name;
    bool Startable;
    int PlayingLooks;
    std::vector<std::string> Calls;
    milliseconds AtLeast, Below;
  };
  const milliseconds longest(300);
  const Case cases[] = {
      {"a sound that ends is waited for to its end", true, 3, {"start desktop-login"}, milliseconds(40), longest},
      {"a sound that never ends is cut off", true, -1, {"start desktop-login", "cancel"}, longest, milliseconds(3000)},
      {"a sound that cannot start gives the beep", false, -1, {"start desktop-login", "start bell"}, milliseconds(0),
       milliseconds(500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedSounds::TLog log;
    TFreedesktopServices desktop(std::make_unique<TScriptedSounds>(log, c.Startable, c.PlayingLooks), longest);
    const auto start = Clock::now();
    desktop.PlayEventSound("desktop-login");
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, c.AtLeast);
    EXPECT_LT(waited, c.Below);
    EXPECT_EQ(log.Calls, c.Calls);
  }
}

TEST(FreedesktopSounds, LongestWaitIsTenSeconds) {
  EXPECT_EQ(TFreedesktopServices::LongestSound, milliseconds(10'000));
}

} // namespace
