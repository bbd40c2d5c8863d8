#include "IniFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "BrelmErrors.h"

namespace {

// " に書き込めません", the tail of the settings file's write error.
const std::string CannotWriteTail = "\x20\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1";

struct TReadCase {
  const char* Name;
  std::string Content;
  const char* Section;
  const char* Key;
  std::optional<std::string> Expected; // nullopt: the default is returned
};

TEST(IniFileTest, ReadString) {
  const TReadCase cases[] = {
      {"plain", "[BASIC]\r\nDIR=C:\\Game\r\n", "BASIC", "DIR", "C:\\Game"},
      {"section and key in any letter case", "[basic]\r\nDir=x\r\n", "BASIC", "DIR", "x"},
      {"spaces around the name and value", "  [ BASIC ]  \r\n  DIR  =  a b  \r\n", "BASIC", "DIR", "a b"},
      {"tabs trimmed", "[BASIC]\r\nDIR=\ta\t\r\n", "BASIC", "DIR", "a"},
      {"double quotes removed", "[BASIC]\r\nDIR=\" a \"\r\n", "BASIC", "DIR", " a "},
      {"single quotes removed", "[BASIC]\r\nDIR='a'\r\n", "BASIC", "DIR", "a"},
      {"unmatched quotes kept", "[BASIC]\r\nDIR=\"a'\r\n", "BASIC", "DIR", "\"a'"},
      {"a lone quote kept", "[BASIC]\r\nDIR=\"\r\n", "BASIC", "DIR", "\""},
      {"empty value is no default", "[BASIC]\r\nDIR=\r\n", "BASIC", "DIR", ""},
      {"value holding an equals sign", "[BASIC]\r\nDIR=a=b\r\n", "BASIC", "DIR", "a=b"},
      {"line feeds only", "[BASIC]\nDIR=x\nPAUSE=0\n", "BASIC", "PAUSE", "0"},
      {"no line end at the end", "[BASIC]\r\nDIR=x", "BASIC", "DIR", "x"},
      {"first of two keys", "[BASIC]\r\nDIR=1\r\nDIR=2\r\n", "BASIC", "DIR", "1"},
      {"first of two sections", "[A]\r\nK=1\r\n[a]\r\nK=2\r\n", "A", "K", "1"},
      {"key absent", "[BASIC]\r\nPAUSE=0\r\n", "BASIC", "DIR", std::nullopt},
      {"section absent", "[OTHER]\r\nDIR=x\r\n", "BASIC", "DIR", std::nullopt},
      {"key of another section", "[OTHER]\r\nDIR=x\r\n[BASIC]\r\n", "BASIC", "DIR", std::nullopt},
      {"key before any section", "DIR=x\r\n[BASIC]\r\n", "BASIC", "DIR", std::nullopt},
      {"line without equals sign is no key", "[BASIC]\r\nDIR\r\n", "BASIC", "DIR", std::nullopt},
      {"empty file", "", "BASIC", "DIR", std::nullopt},
      // ア (83 41) and ャ (83 61) differ only in a trail byte that looks like a letter.
      {"trail bytes compare exactly", "[S]\r\n\x83" "a=1\r\n", "S", "\x83" "A", std::nullopt},
      {"double-byte names", "[\x83" "A]\r\n\x83" "A=1\r\n", "\x83" "A", "\x83" "A", "1"},
      {"Shift-JIS value kept byte for byte", "[S]\r\nK=\x95\\\x81@\r\n", "S", "K", "\x95\\\x81@"},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    fx::WriteBytes(path, c.Content);
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "default"), c.Expected.value_or("default"));
    EXPECT_EQ(ini.ValueExists(c.Section, c.Key), c.Expected.has_value());
  }
}

TEST(IniFileTest, ReadIntegerAndBool) {
  struct TCase {
    const char* Value;
    std::int32_t Expected; // with -7 as the default
  };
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
  EXPECT_TRUE(ini.ReadBool("B", "TWO", false));
  EXPECT_FALSE(ini.ReadBool("B", "ZERO", true));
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
  EXPECT_FALSE(std::filesystem::exists(dir / "none.Ini"));
}

TEST(IniFileTest, ReadSectionListsKeysInFileOrder) {
  fx::TTempDir dir;
  fx::WriteBytes(dir / "t.Ini", "[OUT_ORDER]\r\n; note\r\n1=0\r\n\r\n0=1\r\n[out_order]\r\n2=2\r\n[X]\r\n");
  const TIniFile ini(dir / "t.Ini");
  EXPECT_EQ(ini.ReadSection("out_order"), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(ini.ReadSection("X").empty());
  EXPECT_TRUE(ini.ReadSection("Y").empty());
}

struct TWriteCase {
  const char* Name;
  std::optional<std::string> Before; // nullopt: no file
  const char* Section;
  const char* Key;
  const char* Value;
  std::string After;
};

TEST(IniFileTest, WriteString) {
  const TWriteCase cases[] = {
      {"new file", std::nullopt, "BASIC", "DIR", "x", "[BASIC]\r\nDIR=x\r\n"},
      {"empty value", std::nullopt, "BASIC", "SAVE_DIR", "", "[BASIC]\r\nSAVE_DIR=\r\n"},
      {"key replaced in place", "[BASIC]\r\nDIR=a\r\nPAUSE=1\r\n", "BASIC", "DIR", "b",
       "[BASIC]\r\nDIR=b\r\nPAUSE=1\r\n"},
      {"replaced key keeps its spelling", "[basic]\r\n  Dir = a \r\n", "BASIC", "DIR", "b", "[basic]\r\nDir=b\r\n"},
      {"new key at the end of its section", "[BASIC]\r\nDIR=a\r\n\r\n[OUT_ORDER]\r\n0=0\r\n", "BASIC", "PAUSE", "1",
       "[BASIC]\r\nDIR=a\r\nPAUSE=1\r\n\r\n[OUT_ORDER]\r\n0=0\r\n"},
      {"new key in an empty last section", "[BASIC]\r\nDIR=a\r\n[OUT_ORDER]\r\n", "OUT_ORDER", "0", "3",
       "[BASIC]\r\nDIR=a\r\n[OUT_ORDER]\r\n0=3\r\n"},
      {"new section at the end", "[OTHER]\r\nK=v", "BASIC", "DIR", "x", "[OTHER]\r\nK=v\r\n[BASIC]\r\nDIR=x\r\n"},
      {"unknown lines kept", "; comment\r\nTOP=1\r\n[BASIC]\r\nEXTRA=keep\r\nnoise\r\n[MORE]\r\nA=1\r\n", "BASIC",
       "DIR", "x", "; comment\r\nTOP=1\r\n[BASIC]\r\nEXTRA=keep\r\nnoise\r\nDIR=x\r\n[MORE]\r\nA=1\r\n"},
      {"line feeds become CR LF", "[BASIC]\nDIR=a\n", "BASIC", "PAUSE", "0", "[BASIC]\r\nDIR=a\r\nPAUSE=0\r\n"},
      {"only the first of two keys rewritten", "[B]\r\nK=1\r\nK=2\r\n", "B", "K", "3", "[B]\r\nK=3\r\nK=2\r\n"},
      {"Shift-JIS value", std::nullopt, "BASIC", "DIR", "C:\\\x95\\", "[BASIC]\r\nDIR=C:\\\x95\\\r\n"},
  };
  for (const TWriteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string path = dir / "tool.Ini";
    if (c.Before) fx::WriteBytes(path, *c.Before);
    TIniFile ini(path);
    ini.WriteString(c.Section, c.Key, c.Value);
    EXPECT_EQ(fx::ReadBytes(path), c.After);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "default"), c.Value);
  }
}

// The file the dialog writes from scratch, as a sequence of writes.
TEST(IniFileTest, SettingsWrittenFromScratch) {
  fx::TTempDir dir;
  TIniFile ini(dir / "tool.Ini");
  ini.WriteString("BASIC", "DIR", "D:\\Brelm\\Results");
  ini.WriteInteger("BASIC", "PAUSE", 0);
  ini.WriteInteger("BASIC", "QUOTED", 2);
  ini.WriteString("BASIC", "SAVE_DIR", "D:\\Brelm\\Csv");
  ini.WriteBool("BASIC", "OUT_DATE", true);
  for (int i = 0; i < 12; ++i) ini.WriteInteger("OUT_ORDER", std::to_string(i), (i + 1) % 12);
  EXPECT_EQ(fx::ReadBytes(dir / "tool.Ini"),
            "[BASIC]\r\nDIR=D:\\Brelm\\Results\r\nPAUSE=0\r\nQUOTED=2\r\nSAVE_DIR=D:\\Brelm\\Csv\r\nOUT_DATE=1\r\n"
            "[OUT_ORDER]\r\n0=1\r\n1=2\r\n2=3\r\n3=4\r\n4=5\r\n5=6\r\n6=7\r\n7=8\r\n8=9\r\n9=10\r\n10=11\r\n11=0\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST(IniFileTest, WriteKeepsWhatAnotherProgramWroteMeanwhile) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  fx::WriteBytes(path, "[BASIC]\r\nDIR=a\r\n");
  TIniFile ini(path);
  fx::WriteBytes(path, "[BASIC]\r\nDIR=a\r\nOTHER=b\r\n");
  ini.WriteString("BASIC", "PAUSE", "1");
  EXPECT_EQ(fx::ReadBytes(path), "[BASIC]\r\nDIR=a\r\nOTHER=b\r\nPAUSE=1\r\n");
}

TEST(IniFileTest, WriteKeepsThePermissionsOfTheFile) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  fx::WriteBytes(path, "[BASIC]\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  TIniFile(path).WriteString("BASIC", "DIR", "x");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(IniFileTest, WriteFailureNamesTheFile) {
  fx::TTempDir dir;
  struct TCase {
    const char* Name;
    std::string Path;
  };
  std::filesystem::create_directory(dir / "folder.Ini");
  const TCase cases[] = {
      {"folder missing", dir / "missing/tool.Ini"},
      {"a folder in the file's place", dir / "folder.Ini"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TIniFile ini(c.Path);
    try {
      ini.WriteString("BASIC", "DIR", "x");
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(std::string(error.what()), c.Path + CannotWriteTail);
      EXPECT_EQ(error.FileName(), c.Path);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(IniFileTest, LineBreakInAValueIsRefusedAndTheFileKept) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  fx::WriteBytes(path, "[BASIC]\r\nDIR=a\r\n");
  TIniFile ini(path);
  EXPECT_THROW(ini.WriteString("BASIC", "DIR", "b\r\n[X]"), std::invalid_argument);
  EXPECT_EQ(fx::ReadBytes(path), "[BASIC]\r\nDIR=a\r\n");
}

class SettingsFilePathTest : public ::testing::Test {
protected:
  void SetUp() override {
    Save("XDG_CONFIG_HOME", SavedXdg);
    Save("HOME", SavedHome);
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", SavedXdg);
    Restore("HOME", SavedHome);
  }

  fx::TTempDir Dir;

private:
  static void Save(const char* name, std::optional<std::string>& saved) {
    if (const char* value = std::getenv(name)) saved = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved) ::setenv(name, saved->c_str(), 1);
    else ::unsetenv(name);
  }
  std::optional<std::string> SavedXdg, SavedHome;
};

TEST_F(SettingsFilePathTest, BesideAWritableExecutable) {
  EXPECT_EQ(SettingsFilePath(Dir / "brelm-unlock"), Dir / "brelm-unlock.Ini");
  EXPECT_EQ(SettingsFilePath(Dir / "tool.exe"), Dir / "tool.Ini");
}

TEST_F(SettingsFilePathTest, ConfigurationFolderWhenTheExecutableFolderIsNotWritable) {
  const std::string config = Dir / "config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(SettingsFilePath("/nonexistent-folder/brelm-unlock"), config + "/brelm-unlock.Ini");
  EXPECT_TRUE(std::filesystem::is_directory(config));
}

TEST_F(SettingsFilePathTest, RelativeXdgConfigHomeIsIgnored) {
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  ::setenv("HOME", Dir.Path().c_str(), 1);
  EXPECT_EQ(SettingsFilePath("/nonexistent-folder/brelm-unlock"), Dir / ".config/brelm-unlock.Ini");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFilePath("/nonexistent-folder/brelm-unlock"), Dir / ".config/brelm-unlock.Ini");
}

} // namespace
