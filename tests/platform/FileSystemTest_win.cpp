// Files on Windows: the output replaces the old file only when closed, keeping its attributes,
// a file held against writers is refused at once, a replacement that stops half-way loses
// neither file, a file with two names keeps both, and paths longer than MAX_PATH work for
// reading, writing and listing.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "AnalysisRunUnit.h"
#include "BrelmErrors.h"
#include "DelimitedOutput.h"
#include "FileReplacement_win.h"
#include "FolderListing.h"
#include "WideText_win.h"

namespace {

TEST(FileSystemTest, OutputAppearsOnlyWhenClosedAndKeepsTheAttributesOfTheFileItReplaces) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv";
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over a hidden file" : "a new file");
    if (existed) {
      fx::WriteBytes(path, "old\r\n");
      ASSERT_TRUE(SetFileAttributesW(NativeToWide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    {
      TOutputFile output(path);
      output.WriteLine("new");
      if (existed) {
        EXPECT_EQ(fx::ReadBytes(path), "old\r\n");
      }
      EXPECT_EQ(GetFileAttributesW(NativeToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES, existed);
      output.Close();
    }
    EXPECT_EQ(fx::ReadBytes(path), "new\r\n");
    const DWORD attributes = GetFileAttributesW(NativeToWide(path).c_str());
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0, existed);
    EXPECT_EQ(fx::NamesIn(dir.Native()), std::vector<std::string>{"out.csv"});
  }
}

TEST(FileSystemTest, OutputThatAnotherProgramHoldsAgainstWritersIsRefusedAtOnce) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv";
  fx::WriteBytes(path, "old\r\n");
  // As Excel holds an open workbook: others may read it, nobody may write it.
  const HANDLE held = CreateFileW(NativeToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(TOutputFile output(path), EInOutError);
  CloseHandle(held);
  EXPECT_EQ(fx::ReadBytes(path), "old\r\n");
  EXPECT_EQ(fx::NamesIn(dir.Native()), std::vector<std::string>{"out.csv"});
}

// Only a device's own name is a device; a file reached through the device space ("\\.\C:\…")
// is a file like any other.
TEST(FileSystemTest, OnlyRealDevicesAreDevices) {
  fx::TTempDir dir;
  const std::string file = dir / "a.csv";
  std::string slashed = file;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  struct TCase {
    std::string Path;
    bool Device;
  };
  const TCase cases[] = {
      {"NUL", true},        {"nul", true},          {"CON", true},          {"COM1", true},
      {"LPT1", true},       {"\\\\.\\NUL", true}, {"\\\\.\\COM1", true}, {"//./NUL", true},
      {file, false},        {"\\\\.\\" + file, false}, {"//./" + slashed, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(IsSpecialFile(c.Path), c.Device);
  }
}

TEST(FileSystemTest, AFileReachedThroughTheDeviceSpaceIsReplacedWhole) {
  fx::TTempDir dir;
  const std::string path = dir / "long.csv";
  std::string slashed = path;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  for (const std::string& spelt : {"\\\\.\\" + path, "//./" + slashed}) {
    SCOPED_TRACE(spelt);
    fx::WriteBytes(path, "a much longer old text, whose tail must not stay\r\n");
    TFileReplacement replacement;
    ASSERT_TRUE(ReplaceFileContents(spelt, "new\r\n", replacement));
    EXPECT_EQ(fx::ReadBytes(path), "new\r\n");
    EXPECT_EQ(fx::NamesIn(dir.Native()), std::vector<std::string>{"long.csv"});
  }
}

// The ways a replacement can stop half-way, as the system documents them.
BOOL WINAPI RemovesTheTargetAndFails(LPCWSTR replaced, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  DeleteFileW(replaced);
  SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  return FALSE;
}

BOOL WINAPI MovesTheTargetAsideAndFails(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
  MoveFileW(replaced, backup != nullptr ? backup : (std::wstring(replaced) + L".aside").c_str());
  SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
  return FALSE;
}

BOOL WINAPI ChangesNothingAndFails(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  return FALSE;
}

// Puts a replace call in the seam for one test, and the system's back after it.
struct TReplaceCallSwap {
  explicit TReplaceCallSwap(decltype(&ReplaceFileW) call) { ReplaceFileCall = call; }
  ~TReplaceCallSwap() { ReplaceFileCall = ReplaceFileW; }
};

TEST(FileSystemTest, ReplacementThatStopsHalfWayLosesNeitherFile) {
  struct Case {
    const char* Name;
    decltype(&ReplaceFileW) Call;
    bool DeleteTargetAfterBegin;
    bool Committed;
    std::string Content;
  };
  const Case cases[] = {
      {"the target removed (1176)", RemovesTheTargetAndFails, false, true, "new"},
      {"the target moved aside (1177)", MovesTheTargetAsideAndFails, false, true, "new"},
      {"the target deleted since the start", ReplaceFileW, true, true, "new"},
      {"nothing changed", ChangesNothingAndFails, false, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fx::TTempDir dir;
    const std::string path = dir / "out.csv";
    fx::WriteBytes(path, "old");
    const TReplaceCallSwap swap(c.Call);
    TFileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(path));
    ASSERT_TRUE(replacement.Write("new"));
    if (c.DeleteTargetAfterBegin) {
      ASSERT_TRUE(DeleteFileW(NativeToWide(path).c_str()));
    }
    EXPECT_EQ(replacement.Commit(), c.Committed);
    EXPECT_EQ(fx::ReadBytes(path), c.Content);
    EXPECT_EQ(fx::NamesIn(dir.Native()), std::vector<std::string>{"out.csv"});
  }
}

TEST(FileSystemTest, EveryNameOfAHardLinkedFileSeesTheNewText) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv", other = dir / "other.csv";
  fx::WriteBytes(path, "old text, longer than the new");
  ASSERT_TRUE(CreateHardLinkW(NativeToWide(other).c_str(), NativeToWide(path).c_str(), nullptr));
  TFileReplacement replacement;
  ASSERT_TRUE(ReplaceFileContents(path, "new", replacement));
  EXPECT_EQ(fx::ReadBytes(path), "new");
  EXPECT_EQ(fx::ReadBytes(other), "new");
  EXPECT_EQ(fx::NamesIn(dir.Native()), (std::vector<std::string>{"other.csv", "out.csv"}));
}

// Runs a program of the system below Wine in folder, and waits until done says it is done:
// Wine does not wait for such a program.
bool RunBelowWine(const std::string& folder, const std::wstring& program, std::wstring command,
                  const std::function<bool()>& done) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW((L"Z:" + program).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      NativeToWide(folder).c_str(), &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int waited = 0; waited < 100; ++waited) {
    if (done()) return true;
    Sleep(50);
  }
  return false;
}

// Makes name in folder a symbolic link to target: a Windows link where the system makes one,
// else, under Wine, a link of the system below it, made by its own ln.
bool MakeLink(const std::string& folder, const std::wstring& name, const std::wstring& target) {
  const std::wstring link = NativeToWide(folder) + L"\\" + name;
  const auto made = [&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; };
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(), 0) && made()) return true;
  return RunBelowWine(folder, L"/bin/ln", L"/bin/ln -s " + target + L" " + name, made);
}

TEST(FileSystemTest, OutputThatIsALinkReplacesTheFileItLeadsTo) {
  fx::TTempDir dir;
  const std::string target = dir / "target.csv", link = dir / "viaLink.csv";
  fx::WriteBytes(target, "old");
  if (!MakeLink(dir.Native(), L"viaLink.csv", L"target.csv")) GTEST_SKIP() << "no symbolic link can be made here";
  TFileReplacement replacement;
  ASSERT_TRUE(ReplaceFileContents(link, "new", replacement));
  EXPECT_EQ(fx::ReadBytes(target), "new");
  // Still a link: what the target holds next is read through it.
  fx::WriteBytes(target, "next");
  EXPECT_EQ(fx::ReadBytes(link), "next");
  EXPECT_EQ(fx::NamesIn(dir.Native()), (std::vector<std::string>{"target.csv", "viaLink.csv"}));
  // Wine deletes a link's target with it, and then cannot remove the folder: a link of the
  // system below goes by that system's rm.
  if (!(GetFileAttributesW(NativeToWide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
    RunBelowWine(dir.Native(), L"/bin/rm", L"/bin/rm viaLink.csv",
                 [&] { return fx::NamesIn(dir.Native()) == std::vector<std::string>{"target.csv"}; });
}

class TNoProgress final : public TAnalysisProgress {
public:
  void EnableControls(bool) override {}
  void ShowStatus(const std::string&) override {}
  void PumpMessages() override {}
  void PlayBeep() override {}
};

TEST(FileSystemTest, PathsLongerThanMaxPathWork) {
  fx::TTempDir dir;
  std::string folder = dir.Native();
  while (folder.size() < 2 * MAX_PATH) {
    folder += "\\" + std::string(40, 'd');
    ASSERT_TRUE(CreateDirectoryW(WidePath(folder).c_str(), nullptr)) << folder;
  }
  const std::string sample = std::string(BRELM_TEST_DATA_DIR) + "/run_golden";
  std::vector<std::string> names;
  TSystemError error = 0;
  ASSERT_TRUE(ListFolder(sample, names, error));
  for (const std::string& name : names) {
    if (!IsResultFileName(name)) continue;
    TFileReplacement replacement;
    ASSERT_TRUE(ReplaceFileContents(folder + "\\" + name, fx::ReadBytes(sample + "/" + name), replacement));
  }

  TAnalysisOptions options;
  options.ResultDir = folder;
  options.OutputFile = folder + "\\out.csv";
  options.ColumnOrder = ColumnNames();
  options.OutDate = true;
  TNoProgress progress;
  RunAnalysis(options, progress);

  TFile written;
  ASSERT_TRUE(written.OpenForReading(options.OutputFile));
  std::string output(1 << 16, '\0');
  output.resize(static_cast<std::size_t>(written.Read(output.data(), output.size())));
  EXPECT_EQ(output, fx::ReadBytes(sample + "/expected.csv"));
}

} // namespace
