// The result-file scan: one result file, read once, becomes one TUnlockAnalysis per
// chest-opening event, dated and joined with the opener's status where the file gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrelmLibraryUnit.h"

class TFolder;

// An event as the parser reads it, with the file's date and the opener's status.
struct TUnlockAnalysis : TBrelmUnlockBox {
  // Member by member: a record is made for every event, and one value-initialised as a whole
  // would be filled with zeros first.
  TUnlockAnalysis() {}
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  std::int32_t ENo = 0; // 0: no status; LinkedStatusENo: read it from LinkFile
  std::int32_t Level = 0;
  std::int32_t TrapLevel = 0;
  std::int32_t Dexterity = 0;
  std::string LinkFile; // bare file name of another result file
};

using TUnlockAnalysisList = std::vector<TUnlockAnalysis>;

inline constexpr std::int32_t LinkedStatusENo = -1;

void ClearAnalysisList(TUnlockAnalysisList* list);

// Replaces records with the events of the result file at fileName and returns their number;
// 0 when fileName names no existing file (a folder included). Errors (EConvertError,
// EInOutError) carry the file and line; records appended before an error stay in the list.
// Records whose texts overlap beyond twice the text read plus RecordTextSlack (a file crafted
// so that output would grow with the square of its size) raise EInOutError with EFBIG.
std::int32_t AnalyzeResultFile(const std::string& fileName, TUnlockAnalysisList& records);
// The same for the entry name of folder; the errors name it by its path.
std::int32_t AnalyzeResultFile(const TFolder& folder, const std::string& name, TUnlockAnalysisList& records);
