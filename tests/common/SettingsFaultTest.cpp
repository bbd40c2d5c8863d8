// The settings file when the program dies while saving it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "../analysis/ResultFileFixtures.h"
#include "IniFile.h"

namespace {

// The size of the temporary file beside path while a save is under way, or -1 when none is.
std::intmax_t SaveInProgress(const std::filesystem::path& path) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
    if (!entry.path().filename().string().starts_with(".brelm-unlock-")) continue;
    const std::uintmax_t size = entry.file_size(error);
    return error ? 0 : static_cast<std::intmax_t>(size);
  }
  return -1;
}

TEST(SettingsFaultTest, KillDuringASaveLeavesThePreviousFileWhole) {
  // A value large enough that writing it takes a while, so that the kill lands inside the save.
  const std::string bigValue(64u << 20, 'x');
  bool interrupted = false;
  for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    {
      TIniFile ini(path);
      ini.WriteString("BASIC", "DIR", "/home/player/results");
      ini.WriteInteger("BASIC", "PAUSE", 0);
      for (int i = 0; i < 12; ++i) ini.WriteInteger("OUT_ORDER", std::to_string(i), (i + 1) % 12);
      ini.UpdateFile();
    }
    const std::string before = fx::ReadBytes(path);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TIniFile ini(path);
      ini.WriteString("BIG", "VALUE", bigValue);
      ini.UpdateFile();
      ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false; // the save ended before it was seen
    while (!ended && SaveInProgress(path) <= 0 && std::chrono::steady_clock::now() < deadline)
      ended = ::waitpid(child, nullptr, WNOHANG) == child;
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }

    // A save that was cut short leaves its temporary file; only then does this attempt count.
    interrupted = SaveInProgress(path) >= 0;
    if (!interrupted) continue;
    const std::string after = fx::ReadBytes(path);
    EXPECT_TRUE(after == before) << "the file holds " << after.size() << " bytes instead of " << before.size();
  }
  if (!interrupted) GTEST_SKIP() << "every save ended before it could be interrupted";
}

} // namespace
