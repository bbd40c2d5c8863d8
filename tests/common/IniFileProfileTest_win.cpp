// The settings-file tables once more, against the Windows profile functions that the settings
// file's format comes from. Where they differ, TIniFile keeps the program's own rule; the
// differences are listed here so that a change on either side shows.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "IniFileCases.h"

namespace {

constexpr const char* Default = "\x01" "default";

std::string ProfileString(const cases::TReadCase& c, const std::string& path) {
  std::vector<char> buffer(4096);
  const DWORD length = GetPrivateProfileStringA(c.Section, c.Key, Default, buffer.data(),
                                                static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), length);
}

TEST(IniFileProfileTest, ReadTableAgainstGetPrivateProfileString) {
  std::vector<std::string> differing;
  for (const cases::TReadCase& c : cases::ReadCases()) {
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    fx::WriteBytes(path, c.Content);
    if (ProfileString(c, path) != c.Expected.value_or(Default)) differing.emplace_back(c.Name);
  }
  // The profile functions read names in the ANSI code page: only under code page 932 is a
  // lead byte's partner a trail byte rather than a letter to fold.
  const std::vector<std::string> expected =
      GetACP() == 932 ? std::vector<std::string>{} : std::vector<std::string>{"trail bytes compare exactly"};
  EXPECT_EQ(differing, expected);
}

TEST(IniFileProfileTest, WriteTableAgainstWritePrivateProfileString) {
  std::vector<std::string> differing;
  for (const cases::TWriteCase& c : cases::WriteCases()) {
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    if (c.Before) fx::WriteBytes(path, *c.Before);
    ASSERT_TRUE(WritePrivateProfileStringA(c.Section, c.Key, c.Value, path.c_str())) << c.Name;
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()); // flushes the profile cache
    if (fx::ReadBytes(path) != c.After) differing.emplace_back(c.Name);
  }
  // Wine's profile functions drop the blank line that ends a section when they add a key to
  // it; TIniFile keeps every line it did not write.
  EXPECT_EQ(differing, (std::vector<std::string>{"new key at the end of its section"}));
}

} // namespace
