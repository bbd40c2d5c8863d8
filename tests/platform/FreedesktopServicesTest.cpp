// TFreedesktopServices::OpenAddress hands the address to xdg-open as one argument, never
// through a shell. A stand-in xdg-open, first on PATH, writes down the arguments it received.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "FreedesktopServices.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FreedesktopOpenAddress : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("brelm-xdg-open-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    const fs::path script = Dir / "xdg-open";
    // The count, then each argument ended by a zero byte; renamed into place when complete.
    std::ofstream(script) << "#!/bin/sh\n"
                             "{ printf '%s\\n' \"$#\"; printf '%s\\0' \"$@\"; } > \"$0.tmp\"\n"
                             "mv \"$0.tmp\" \"$0.args\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    SavedPath = path != nullptr ? path : "";
    setenv("PATH", (Dir.string() + ":" + SavedPath).c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", SavedPath.c_str(), 1);
    fs::remove_all(Dir);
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

} // namespace
