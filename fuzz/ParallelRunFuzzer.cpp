// The whole run on worker threads against the run on one thread, over the same folder: the
// output bytes, every progress call and the error that ends the run must be the same. The input
// is cut at each "\x01\x01" into result files rep_1.html ... (at most eight); a ninth part is
// rep_link.dat, which an invitation line can name as its linked file.
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AnalysisRunUnit.h"
#include "BrelmErrors.h"
#include "DelimitedOutput.h"
#include "FuzzCheck.h"

namespace {

namespace fs = std::filesystem;

class TRecordingProgress final : public TAnalysisProgress {
public:
  void EnableControls(bool enabled) override { Calls += enabled ? "enable\n" : "disable\n"; }
  void ShowStatus(const std::string& text) override { Calls += "status " + text + "\n"; }
  void PumpMessages() override { Calls += "pump\n"; }
  void PlayBeep() override { Calls += "beep\n"; }

  std::string Calls;
};

struct TFolders {
  TFolders() {
    std::string pattern = (fs::temp_directory_path() / "brelm-fuzz-run-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "no scratch folder");
    Root = pattern;
    Results = Root / "results";
    // The final progress text names the output file: both runs write one of the same name.
    fs::create_directory(Root / "alone");
    fs::create_directory(Root / "together");
  }
  ~TFolders() { fs::remove_all(Root); }
  fs::path Root, Results;
};

std::vector<std::string_view> Parts(std::string_view input) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t cut = input.find("\x01\x01", start);
    parts.push_back(input.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos || parts.size() == 9) return parts;
    start = cut + 2;
  }
}

// Output, progress and the error of one run, as one text.
std::string Run(const fs::path& results, const fs::path& output, unsigned jobs) {
  TAnalysisOptions options;
  options.ResultDir = results.string();
  options.OutputFile = output.string();
  options.ColumnOrder = ColumnNames();
  options.OutDate = true;
  options.Jobs = jobs;
  TRecordingProgress progress;
  std::string error;
  try {
    RunAnalysis(options, progress);
  } catch (const EBrelmError& e) {
    error = std::string(e.what()) + " @ " + e.FileName() + ":" + std::to_string(e.LineNumber());
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::ifstream in(output, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {}) + "\n--\n" + progress.Calls + "--\n" + error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TFolders folders;
  fs::remove_all(folders.Results);
  fs::create_directory(folders.Results);
  const std::vector<std::string_view> parts = Parts(AsText(data, size));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string name = i < 8 ? "rep_" + std::to_string(i + 1) + ".html" : "rep_link.dat";
    std::ofstream(folders.Results / name, std::ios::binary).write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
  }
  const std::string alone = Run(folders.Results, folders.Root / "alone" / "out.csv", 1);
  const std::string together = Run(folders.Results, folders.Root / "together" / "out.csv", 3);
  Check(alone == together, "worker threads change the run");
  return 0;
}
