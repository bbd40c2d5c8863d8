#include "AnalysisRunUnit.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "BrelmLibraryUnit.h"
#include "Cp932Text.h"
#include "DelimitedOutput.h"
#include "DisarmStatisticsUnit.h"
#include "FolderListing.h"
#include "Paths.h"
#include "Morvik_Function_Unit.h"
#include "ShiftJis.h"
#include "TextEncoding.h"
#include "UnlockAnalysisUnit.h"

namespace {

enum TColumn { ResultFile, Character, ENo, Level, TrapLevel, Dexterity, BoxLevel, TrapType, Probability, Result, Contents, Date };

int ColumnIndex(const std::string& name) {
  const auto& names = ColumnNames();
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// A linked file name comes from the result file's content: only a bare name in the result
// folder is followed, never a path.
bool IsBareFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/:") == std::string_view::npos &&
         sjis::FindChar(name, "\\") == sjis::npos;
}

class TAnalysisRun {
public:
  TAnalysisRun(const TAnalysisOptions& options, TAnalysisProgress& progress)
      : Options(options), Progress(progress), Output(options.OutputFile) {}

  void Run() {
    Progress.EnableControls(false);
    for (const std::string& name : Options.ColumnOrder) OutputColumns.push_back(ColumnIndex(name));
    if (Options.OutHeader) WriteLine(BuildHeader());
    ListResultFiles();
    const std::string counterHead = "[ ";
    const std::string counterTail = " / " + std::to_string(ResultFiles.size()) + std::string(cp932::ProgressCounter);
    for (std::size_t i = 0; i < ResultFiles.size(); ++i) {
      const std::string& name = ResultFiles[i];
      const std::string displayName = NativeToCp932(name);
      const std::string progressText =
          counterHead + std::to_string(i + 1) + counterTail + displayName + std::string(cp932::ProgressAnalysing);
      Progress.ShowStatus(progressText);
      if (Options.Statistics) Options.Statistics->AddResultFile();
      if (AnalyzeResultFile(JoinPath(Options.ResultDir, name), AnalysisList) <= 0) continue;

      LinkedStatus = TBrelmChara();
      const TUnlockAnalysis& first = AnalysisList.front();
      if (first.ENo < 0) {
        Progress.ShowStatus(first.CharaName + std::string(cp932::ReadingStatus));
        if (IsBareFileName(first.LinkFile) &&
            ReadCharaStatus(JoinPath(Options.ResultDir, Cp932ToNative(first.LinkFile)), &CharaList, first.CharaName,
                            false))
          LinkedStatus = CharaList.front();
        ClearCharaList(&CharaList);
        Progress.ShowStatus(progressText);
      }
      if (first.ENo == 0) Progress.PlayBeep();

      for (const TUnlockAnalysis& record : AnalysisList) {
        const TDisarmEvent event = LineEvent(record);
        WriteLine(BuildLine(record, event, displayName));
        if (Options.Statistics) Options.Statistics->Add(event);
        Progress.PumpMessages();
      }
    }
    Progress.ShowStatus(std::string(cp932::FinishedHead) + NativeToCp932(Options.OutputFile.substr(FileNameStart(Options.OutputFile))) +
                        std::string(cp932::FinishedTail));
    Output.Close();
    Progress.PlayBeep();
  }

private:
  void ListResultFiles() {
    for (const std::string& name : ListFolder(Options.ResultDir)) {
      if (!IsResultFileName(name)) continue;
      const auto place = std::lower_bound(ResultFiles.begin(), ResultFiles.end(), name,
                                          [](const std::string& a, const std::string& b) { return CompareFileNames(a, b) < 0; });
      if (place == ResultFiles.end() || CompareFileNames(*place, name) != 0) ResultFiles.insert(place, name);
      Progress.ShowStatus(std::string(cp932::ListingStatus) + std::to_string(ResultFiles.size()) +
                          std::string(cp932::ListingCount));
      Progress.PumpMessages();
    }
  }

  void WriteLine(std::string_view line) {
    if (Options.LineTransform) Output.WriteLine(Options.LineTransform(line));
    else Output.WriteLine(line);
  }

  // Names only the columns that BuildLine adds a field for.
  std::string BuildHeader() const {
    TCsvLine line;
    for (int column : OutputColumns)
      if (column != Date || Options.OutDate)
        AddCsvText(line, ColumnNames()[column], Options.CommaSeparated, Options.QuoteChar);
    return std::move(line.Bytes);
  }

  // The event as its line shows it: without a status of its own, it takes the status read from
  // the linked file, if any.
  TDisarmEvent LineEvent(const TUnlockAnalysis& r) const {
    const bool own = r.ENo > 0;
    return {r.CharaName,
            own ? r.ENo : LinkedStatus.ENo,
            own ? r.Level : LinkedStatus.Level,
            own ? r.TrapLevel : LinkedStatus.TrapLevel,
            own ? r.Dexterity : LinkedStatus.Dexterity,
            r.BoxLevel,
            r.TrapType,
            r.Probability,
            r.Unlocked};
  }

  // The line is built in one buffer kept for the whole run, valid until the next call.
  std::string_view BuildLine(const TUnlockAnalysis& r, const TDisarmEvent& event, const std::string& fileName) {
    const bool comma = Options.CommaSeparated;
    const char quote = Options.QuoteChar;
    Line.Bytes.clear();
    Line.FieldCount = 0;
    for (int column : OutputColumns) {
      switch (column) {
      case ResultFile: AddCsvText(Line, fileName, comma, quote); break;
      case Character: AddCsvText(Line, r.CharaName, comma, quote); break;
      case ENo: AddCsvInt(Line, event.ENo, comma); break;
      case Level: AddCsvInt(Line, event.Level, comma); break;
      case TrapLevel: AddCsvInt(Line, event.TrapLevel, comma); break;
      case Dexterity: AddCsvInt(Line, event.Dexterity, comma); break;
      case BoxLevel: AddCsvInt(Line, r.BoxLevel, comma); break;
      case TrapType: AddCsvText(Line, r.TrapType, comma, quote); break;
      case Probability:
        if (r.Probability > 100) AddCsvText(Line, cp932::PredictionHit, comma, quote);
        else AddCsvInt(Line, r.Probability, comma);
        break;
      case Result: AddCsvText(Line, r.Unlocked ? cp932::Disarmed : cp932::Failed, comma, quote); break;
      case Contents: AddCsvText(Line, r.Contents, comma, quote); break;
      case Date:
        if (Options.OutDate)
          AddCsvInt(Line, static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Year) * 100u +
                                                    static_cast<std::uint32_t>(r.Month)),
                    comma);
        break;
      }
    }
    return Line.Bytes;
  }

  const TAnalysisOptions& Options;
  TAnalysisProgress& Progress;
  TOutputFile Output;
  std::vector<int> OutputColumns;
  std::vector<std::string> ResultFiles;
  TUnlockAnalysisList AnalysisList;
  TBrelmCharaList CharaList;
  TBrelmChara LinkedStatus;
  TCsvLine Line;
};

} // namespace

bool IsValidColumnOrder(const std::vector<std::string>& columnOrder) {
  if (columnOrder.empty()) return true;
  std::vector<std::string> sorted = columnOrder;
  std::vector<std::string> catalogue = ColumnNames();
  std::sort(sorted.begin(), sorted.end());
  std::sort(catalogue.begin(), catalogue.end());
  return sorted == catalogue;
}

bool IsResultFileName(std::string_view name) {
  if (name.size() < 8 || sjis::AsciiUpper(name.substr(0, 4)) != "REP_") return false;
  return sjis::FindBytesUpper(name, ".HTM", 4) != sjis::npos;
}

void RunAnalysis(const TAnalysisOptions& options, TAnalysisProgress& progress) {
  if (!IsValidColumnOrder(options.ColumnOrder))
    throw std::invalid_argument("the column order must name each output column once, or none");
  TAnalysisRun(options, progress).Run();
}
