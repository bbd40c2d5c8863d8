// A whole result file: the line reader against a plain split, then the scan and the status
// reader. The input is written to an in-memory file that the engine opens by path.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "FuzzCheck.h"
#include "LineReader.h"
#include "UnlockAnalysisUnit.h"

namespace {

struct TInputFile {
  // Members are initialized in the order they are declared, so Descriptor must stand before Path,
  // which is built from it.
  int Descriptor = memfd_create("brelm-fuzz-result", 0);
  std::string Path = "/proc/self/fd/" + std::to_string(Descriptor);
};

const TInputFile& WriteInput(std::string_view data) {
  static const TInputFile file;
  Check(file.Descriptor >= 0, "no in-memory file");
  // One in-memory file serves all inputs. Without emptying it, a shorter input would keep the tail
  // of a longer one before it.
  Check(ftruncate(file.Descriptor, 0) == 0, "in-memory file not emptied");
  Check(pwrite(file.Descriptor, data.data(), data.size(), 0) == static_cast<ssize_t>(data.size()),
        "in-memory file not written");
  return file;
}

// Lines end at line feeds, carriage returns vanish, and a last line needs no line feed.
std::vector<std::string> SplitLines(std::string_view data) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : data) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // Looks at the raw data and not at line, so a lone carriage return still gives one empty line,
  // while a final line feed adds none.
  if (!data.empty() && data.back() != '\n') lines.push_back(line);
  return lines;
}

bool SameRecords(const TUnlockAnalysisList& a, const TUnlockAnalysisList& b) {
  const auto fields = [](const TUnlockAnalysis& r) {
    return std::tie(r.Year, r.Month, r.ENo, r.Level, r.TrapLevel, r.Dexterity, r.LinkFile, r.CharaName, r.BoxLevel,
                    r.TrapType, r.Probability, r.Unlocked, r.Contents);
  };
  // The form with both ends compares the lengths too, so a list that is merely the beginning of
  // the other is not equal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](const TUnlockAnalysis& x, const TUnlockAnalysis& y) { return fields(x) == fields(y); });
}

void CheckErrorLocation(const EConvertError& error, const std::string& path, std::size_t lineCount) {
  Check(error.FileName() == path, "conversion error names another file");
  // Lines count from 1, so for a file without lines no conversion error can pass.
  Check(error.LineNumber() >= 1 && static_cast<std::size_t>(error.LineNumber()) <= lineCount,
        "conversion error names no line of the file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  const TInputFile& file = WriteInput(input);

  const std::vector<std::string> expectedLines = SplitLines(input);
  std::vector<std::string> lines;
  {
    TLineReader reader(file.Path);
    for (std::string line; reader.ReadLine(line);) lines.push_back(line);
    Check(reader.LineNumber() == static_cast<int>(lines.size()), "line reader miscounts");
  }
  Check(lines == expectedLines, "line reader splits otherwise");

  // The same file gives the same records, whatever the list held before.
  TUnlockAnalysisList records, again(1);
  // This list starts with a foreign record, so a scan that added to the list instead of replacing
  // it would show in the comparison of the two.
  again[0].CharaName = "earlier";
  for (TUnlockAnalysisList* list : {&records, &again}) {
    // A conversion error does not end the test: whatever the two scans left in their lists up to
    // that point must still be the same.
    try {
      const std::int32_t count = AnalyzeResultFile(file.Path, *list);
      Check(count >= 0 && static_cast<std::size_t>(count) == list->size(), "scan count is not the list's size");
    } catch (const EConvertError& error) {
      CheckErrorLocation(error, file.Path, lines.size());
    }
  }
  Check(SameRecords(records, again), "scan kept records of an earlier file");
  for (const TUnlockAnalysis& record : records) {
    // front() is reached inside the loop alone, so a first record exists. Comparing each record
    // with it means that all carry the mark or none does.
    Check((record.ENo == LinkedStatusENo) == (records.front().ENo == LinkedStatusENo),
          "party invitation marked only some records");
    Check(record.ENo == LinkedStatusENo || record.LinkFile.empty(), "link file set without the link marker");
  }

  TBrelmCharaList statuses;
  const std::string wanted = records.empty() ? std::string() : records.front().CharaName;
  // First the empty name, then that of the first record; without records both are empty. The list
  // is not cleared in between, so a call that finds nothing has to leave it empty itself.
  for (const std::string& name : {std::string(), wanted}) {
    try {
      // The lowest bit of the first input byte picks the flag. The size is tested first because an
      // empty input has no such byte.
      const bool found = ReadCharaStatus(file.Path, &statuses, name, size > 0 && (data[0] & 1) != 0);
      Check(found == !statuses.empty(), "status reader's result disagrees with its list");
    } catch (const EConvertError& error) {
      CheckErrorLocation(error, file.Path, lines.size());
    }
  }
  return 0;
}
