// The settings-file tables run through TIniFile and through the Windows profile functions that
// the settings file's format comes from, on the same file contents. TIniFile must give the
// table's result; where the profile functions give something else, the case and what they gave
// are listed here, so that a change on either side shows.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "IniFile.h"
#include "IniFileCases.h"

namespace {

constexpr const char* Default = "\x01" "default";

// A case where the profile functions differ from TIniFile, with what the profile functions gave.
using TDifference = std::pair<std::string, std::string>;

std::string ProfileString(const char* section, const char* key, const std::string& path) {
  std::vector<char> buffer(4096);
  const DWORD length =
      GetPrivateProfileStringA(section, key, Default, buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), length);
}

TEST(IniFileProfileTest, ReadTableThroughTIniFileAndGetPrivateProfileString) {
  std::vector<TDifference> differing;
  for (const cases::TReadCase& c : cases::ReadCases()) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    fx::WriteBytes(path, c.Content);
    const std::string ours = TIniFile(path).ReadString(c.Section, c.Key, Default);
    EXPECT_EQ(ours, c.Expected.value_or(Default));
    const std::string theirs = ProfileString(c.Section, c.Key, path);
    if (theirs != ours) differing.emplace_back(c.Name, theirs);
  }
  std::vector<TDifference> accepted;
  // The profile functions read names in the ANSI code page: only under code page 932 is a lead
  // byte's partner a trail byte rather than a letter to fold, so elsewhere "\x83a" finds "\x83A".
  if (GetACP() != 932) accepted.emplace_back("trail bytes compare exactly", "1");
  EXPECT_EQ(differing, accepted);
}

TEST(IniFileProfileTest, WriteTableThroughTIniFileAndWritePrivateProfileString) {
  std::vector<TDifference> differing;
  for (const cases::TWriteCase& c : cases::WriteCases()) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string ours = dir / "ours.Ini";
    const std::string theirs = dir / "theirs.Ini";
    if (c.Before) {
      fx::WriteBytes(ours, *c.Before);
      fx::WriteBytes(theirs, *c.Before);
    }
    TIniFile ini(ours);
    ini.WriteString(c.Section, c.Key, c.Value);
    ini.UpdateFile();
    ASSERT_TRUE(WritePrivateProfileStringA(c.Section, c.Key, c.Value, theirs.c_str()));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, theirs.c_str()); // flushes the profile cache

    const std::string written = fx::ReadBytes(ours);
    EXPECT_EQ(written, c.After);
    if (fx::ReadBytes(theirs) != written) differing.emplace_back(c.Name, fx::ReadBytes(theirs));
    // Each reads back the value from the other's file.
    EXPECT_EQ(TIniFile(theirs).ReadString(c.Section, c.Key, Default), c.Value);
    EXPECT_EQ(ProfileString(c.Section, c.Key, ours), c.Value);
  }
  // Wine's profile functions drop the blank line that ends a section when they add a key to it;
  // TIniFile keeps every line it did not write.
  EXPECT_EQ(differing, (std::vector<TDifference>{{"new key at the end of its section",
                                                  "[BASIC]\r\nDIR=a\r\nPAUSE=1\r\n[OUT_ORDER]\r\n0=0\r\n"}}));
}

} // namespace
