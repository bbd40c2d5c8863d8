/*
 * Checks TIniFile by placing a settings file in a fresh temporary folder, driving the class over
 * it and comparing the values read or the bytes left on disk. The shared tables of IniFileCases.h
 * feed the text reads and writes; the other tests cover numbers and flags, key listing, missing
 * files and failed saves. Writes collect in the object and reach the disk only at UpdateFile, so
 * some tests look at the file both before and after that call.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "BrelmErrors.h"
#include "FileSystem.h"
#include "IniFileCases.h"
#include "TextEncoding.h"

namespace {

// The tail of the settings file's write error.
const std::string CannotWriteTail = " に書き込めません";

TEST(IniFileTest, ReadString) {
  for (const cases::TReadCase& c : cases::ReadCases()) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    fx::WriteBytes(path, c.Content);
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "default"), c.Expected.value_or("default"));
    // Tells a key with an empty value from an absent one, which ReadString shows only through its
    // default.
    EXPECT_EQ(ini.ValueExists(c.Section, c.Key), c.Expected.has_value());
  }
}

TEST(IniFileTest, ReadIntegerAndBool) {
  struct TCase {
    const char* Value;
    std::int32_t Expected; // with -7 as the default
  };
  // The value is trimmed and unquoted before it is converted, so " 0x10 " gives 16 and "5" in
  // quotes gives 5. 2147483648 is one more than the type holds and falls back to -7 rather than
  // wrapping.
  const TCase cases[] = {
      {"12", 12},     {"-1", -1},      {" 0x10 ", 16},   {"$1F", 31},        {"\"5\"", 5},
      {"abc", -7},    {"", -7},        {"1.5", -7},      {"2147483648", -7}, {"12 3", -7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    fx::TTempDir dir;
    fx::WriteBytes(dir / "t.Ini", std::string("[B]\r\nK=") + c.Value + "\r\n");
    EXPECT_EQ(TIniFile(dir / "t.Ini").ReadInteger("B", "K", -7), c.Expected);
  }

  fx::TTempDir dir;
  fx::WriteBytes(dir / "t.Ini", "[B]\r\nTWO=2\r\nZERO=0\r\nYES=yes\r\n");
  const TIniFile ini(dir / "t.Ini");
  // A flag is an integer compared with zero, so 2 counts as true.
  EXPECT_TRUE(ini.ReadBool("B", "TWO", false));
  EXPECT_FALSE(ini.ReadBool("B", "ZERO", true));
  // "yes" is no integer, so the default decides; asking with both defaults shows that the word
  // itself has no effect.
  EXPECT_TRUE(ini.ReadBool("B", "YES", true));
  EXPECT_FALSE(ini.ReadBool("B", "YES", false));
  EXPECT_TRUE(ini.ReadBool("B", "ABSENT", true));
}

TEST(IniFileTest, MissingFileReadsDefaults) {
  fx::TTempDir dir;
  const TIniFile ini(dir / "none.Ini");
  EXPECT_EQ(ini.ReadString("BASIC", "DIR", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("BASIC", "PAUSE", 1), 1);
  EXPECT_TRUE(ini.ReadSection("BASIC").empty());
  // Reading must not create the file.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.Ini"));
}

TEST(IniFileTest, ReadSectionListsKeysInFileOrder) {
  fx::TTempDir dir;
  // The note and the blank line are no keys, and the second section, the same name in other letter
  // case, is not merged into the first: key 2 stays out of the list.
  fx::WriteBytes(dir / "t.Ini", "[OUT_ORDER]\r\n; note\r\n1=0\r\n\r\n0=1\r\n[out_order]\r\n2=2\r\n[X]\r\n");
  const TIniFile ini(dir / "t.Ini");
  EXPECT_EQ(ini.ReadSection("out_order"), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(ini.ReadSection("X").empty());
  EXPECT_TRUE(ini.ReadSection("Y").empty());
}

TEST(IniFileTest, WriteString) {
  for (const cases::TWriteCase& c : cases::WriteCases()) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    if (c.Before) fx::WriteBytes(path, *c.Before);
    TIniFile ini(path);
    ini.WriteString(c.Section, c.Key, c.Value);
    ini.UpdateFile();
    EXPECT_EQ(fx::ReadBytes(path), c.After);
    // The same object must still answer with the new value after the update.
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "default"), c.Value);
  }
}

// A whole save as the dialog makes it: written in one step, and only then.
TEST(IniFileTest, SettingsWrittenFromScratchInOneUpdate) {
  fx::TTempDir dir;
  TIniFile ini(dir / "tool.Ini");
  ini.WriteString("BASIC", "DIR", "/home/player/results");
  ini.WriteInteger("BASIC", "PAUSE", 0);
  ini.WriteInteger("BASIC", "QUOTED", 2);
  ini.WriteString("BASIC", "SAVE_DIR", "/home/player/lists");
  ini.WriteBool("BASIC", "OUT_DATE", true);
  // Keys 0 to 11 get the values 1 to 11 and then 0. Keys 10 and 11 must follow 9, which shows that
  // the order is that of writing and not alphabetical.
  for (int i = 0; i < 12; ++i) ini.WriteInteger("OUT_ORDER", std::to_string(i), (i + 1) % 12);
  EXPECT_FALSE(std::filesystem::exists(dir / "tool.Ini")) << "written before the update";
  ini.UpdateFile();
  EXPECT_EQ(fx::ReadBytes(dir / "tool.Ini"),
            "[BASIC]\r\nDIR=/home/player/results\r\nPAUSE=0\r\nQUOTED=2\r\nSAVE_DIR=/home/player/lists\r\nOUT_DATE=1\r\n"
            "[OUT_ORDER]\r\n0=1\r\n1=2\r\n2=3\r\n3=4\r\n4=5\r\n5=6\r\n6=7\r\n7=8\r\n8=9\r\n9=10\r\n10=11\r\n11=0\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST(IniFileTest, WritesChangeTheFileOnlyAtTheUpdate) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  fx::WriteBytes(path, "[BASIC]\r\nDIR=a\r\n");
  TIniFile ini(path);
  ini.WriteString("BASIC", "DIR", "b");
  ini.WriteString("BASIC", "PAUSE", "1");
  EXPECT_EQ(fx::ReadBytes(path), "[BASIC]\r\nDIR=a\r\n");
  ini.UpdateFile();
  EXPECT_EQ(fx::ReadBytes(path), "[BASIC]\r\nDIR=b\r\nPAUSE=1\r\n");
}

TEST(IniFileTest, WriteFailureNamesTheFileAndTheSystemsReason) {
  fx::TTempDir dir;
  struct TCase {
    const char* Name;
    std::string Path;
    std::string Verb;
    TSystemError Reason;
  };
  std::filesystem::create_directory(dir / "folder.Ini");
#ifdef _WIN32
  const TSystemError folderInThePlace = 5; // ERROR_ACCESS_DENIED
#else
  const TSystemError folderInThePlace = EISDIR;
#endif
  // The two failures carry different verbs: without its folder the file cannot be created, while a
  // folder at its path cannot be written to.
  const TCase cases[] = {
      {"folder missing", dir / "missing/tool.Ini", " を作成できません", MissingFolderError},
      {"a folder in the file's place", dir / "folder.Ini", CannotWriteTail, folderInThePlace},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TIniFile ini(c.Path);
    ini.WriteString("BASIC", "DIR", "x");
    try {
      ini.UpdateFile();
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& error) {
      // The message is UTF-8, so the system's text is converted from the native encoding before
      // comparing.
      EXPECT_EQ(std::string(error.what()), c.Path + c.Verb + ": " + NativeToUtf8(SystemErrorText(c.Reason)));
      EXPECT_EQ(error.FileName(), c.Path);
    }
  }
  // A failed save must not create the missing folder on the way.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(IniFileTest, LineBreakInAValueIsRefusedAndTheFileKept) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  fx::WriteBytes(path, "[BASIC]\r\nDIR=a\r\n");
  TIniFile ini(path);
  // Written out, this value would add a line that reads as a section header. The refusal comes
  // from WriteString itself, before any update.
  EXPECT_THROW(ini.WriteString("BASIC", "DIR", "b\r\n[X]"), std::invalid_argument);
  EXPECT_EQ(fx::ReadBytes(path), "[BASIC]\r\nDIR=a\r\n");
}

} // namespace
