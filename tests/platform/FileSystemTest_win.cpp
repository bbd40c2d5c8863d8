// Files on Windows: the output replaces the old file only when closed, keeping its attributes,
// a file held against writers is refused at once, and paths longer than MAX_PATH work for
// reading, writing and listing.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "AnalysisRunUnit.h"
#include "BrelmErrors.h"
#include "DelimitedOutput.h"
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
    EXPECT_EQ(IsDevice(c.Path), c.Device);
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
    ASSERT_TRUE(ReplaceFileContents(spelt, "new\r\n"));
    EXPECT_EQ(fx::ReadBytes(path), "new\r\n");
    EXPECT_EQ(fx::NamesIn(dir.Native()), std::vector<std::string>{"long.csv"});
  }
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
    ASSERT_TRUE(ReplaceFileContents(folder + "\\" + name, fx::ReadBytes(sample + "/" + name)));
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
