// Files on Windows: the output file is shared for reading only, and paths longer than
// MAX_PATH work for reading, writing and listing.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../analysis/ResultFileFixtures.h"
#include "AnalysisRunUnit.h"
#include "DelimitedOutput.h"
#include "FolderListing.h"
#include "WideText_win.h"

namespace {

HANDLE OpenAgain(const std::string& path, DWORD access) {
  return CreateFileW(NativeToWide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FileSystemTest, OutputFileMayBeReadButNotWrittenMeanwhile) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv";
  TOutputFile output(path);
  const HANDLE reader = OpenAgain(path, GENERIC_READ);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  const HANDLE writer = OpenAgain(path, GENERIC_WRITE);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  output.Close();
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
  for (const std::string& name : ListFolder(sample)) {
    if (!IsResultFileName(name)) continue;
    TFile copy;
    ASSERT_TRUE(copy.Create(folder + "\\" + name));
    ASSERT_TRUE(copy.WriteAll(fx::ReadBytes(sample + "/" + name)));
    ASSERT_TRUE(copy.Close());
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
