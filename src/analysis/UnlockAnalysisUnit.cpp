#include "UnlockAnalysisUnit.h"

#include <algorithm>
#include <unordered_set>

#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "Cp932Text.h"
#include "LineReader.h"
#include "Morvik_Function_Unit.h"
#include "ShiftJis.h"

using sjis::npos;

namespace {

class TResultFileScan {
public:
  TResultFileScan(const std::string& fileName, TUnlockAnalysisList& records) : Reader(fileName), Records(records) {}

  void Run() {
    while (Reader.ReadLine(Line)) {
      TakeDate();
      TakeEvents();
      ApplyDeletionNotice();
      if (ApplyPartyInvitation()) return;
      if (AnchorWord() == "END" && !Records.empty()) {
        ReadSection();
        MergeStatus();
      }
    }
  }

  int LineNumber() const { return Reader.LineNumber(); }

private:
  void TakeDate() {
    if (Year != 0 || sjis::FindChar(Line, cp932::CalendarMark) == npos) return;
    const std::int32_t date = ParseCalendarDate(Line);
    Year = date / 100;
    Month = date % 100;
  }

  void TakeEvents() {
    if (sjis::FindChar(Line, cp932::ChestOpened) == npos || !ParseUnlockBoxes(Line, Boxes)) return;
    for (const TBrelmUnlockBox& box : Boxes) {
      TUnlockAnalysis& record = Records.emplace_back();
      record.Year = Year;
      record.Month = Month;
      record.CharaName = box.CharaName;
      record.BoxLevel = box.BoxLevel;
      record.Probability = box.Probability;
      record.Unlocked = box.Unlocked;
      record.TrapType = box.TrapType;
      record.Contents = box.Contents;
      // Only whether some opener's name matches ever counts, so each name is kept once.
      if (Names.insert(box.CharaName).second) NameLines.emplace_back("<B>" + box.CharaName + "</B>");
    }
  }

  void ApplyDeletionNotice() {
    if (Records.empty() || sjis::FindBytes(Line, cp932::DeletionNotice) == npos) return;
    for (TUnlockAnalysis& record : Records) record.ENo = 0;
  }

  bool ApplyPartyInvitation() {
    if (Records.empty() || sjis::FindBytes(Line, cp932::PartyInvitation) == npos) return false;
    const std::string_view line = Line;
    const std::size_t link = sjis::FindBytes(line, "rep_");
    const std::string_view fromLink = line.substr(link == npos ? 0 : link);
    const std::size_t linkEnd = sjis::FindBytes(fromLink, "\">");
    const std::string linkFile(fromLink.substr(0, linkEnd == npos ? 0 : linkEnd));
    for (TUnlockAnalysis& record : Records) {
      record.LinkFile = linkFile;
      record.ENo = LinkedStatusENo;
    }
    return true;
  }

  std::string AnchorWord() const {
    const std::size_t anchor = sjis::FindBytesUpper(Line, "<A NAME=");
    if (anchor == npos) return {};
    return sjis::AsciiUpper(std::string_view(Line).substr(std::min(anchor + 9, Line.size()), 3));
  }

  static bool HasTableEnd(std::string_view line) { return sjis::FindBytesUpper(line, "</TABLE>") != npos; }

  bool HasCollectedName(std::string_view line) const {
    if (sjis::FindCaseless(line, "<B>") == npos) return false;
    return std::any_of(NameLines.begin(), NameLines.end(),
                       [&](const sjis::TCaselessPattern& name) { return name.FindIn(line) != npos; });
  }

  // Gathers an END section from its anchor line through the line that ends its table. A table
  // that no collected name introduced is passed over and leaves nothing gathered.
  void ReadSection() {
    Gathered = Line;
    bool nameSeen = false, taken = false;
    bool lastHasEnd = HasTableEnd(Line);
    while (!lastHasEnd && Reader.ReadLine(Line)) {
      AppendText(Gathered, Line);
      lastHasEnd = HasTableEnd(Line);
      if (taken) continue;
      nameSeen = nameSeen || HasCollectedName(Line);
      if (TableStart.FindIn(Line) == npos) continue;
      if (nameSeen) {
        taken = true;
        continue;
      }
      while (!lastHasEnd && Reader.ReadLine(Line)) lastHasEnd = HasTableEnd(Line);
      Gathered.clear();
      return;
    }
  }

  void MergeStatus() {
    if (Gathered.empty() || !ParseCharaStatus(Gathered, Status)) return;
    for (TUnlockAnalysis& record : Records) {
      if (record.CharaName != Status.Name) continue;
      record.Level = Status.Level;
      record.ENo = Status.ENo;
      record.TrapLevel = Status.TrapLevel;
      record.Dexterity = Status.Dexterity;
    }
  }

  TLineReader Reader;
  TUnlockAnalysisList& Records;
  const sjis::TCaselessPattern TableStart{"<TABLE"};
  std::string Line;
  std::string Gathered;
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  TBrelmUnlockBoxList Boxes;
  std::unordered_set<std::string> Names;
  std::vector<sjis::TCaselessPattern> NameLines;
  TBrelmChara Status;
};

} // namespace

void ClearAnalysisList(TUnlockAnalysisList* list) {
  if (list != nullptr) list->clear();
}

std::int32_t AnalyzeResultFile(const std::string& fileName, TUnlockAnalysisList& records) {
  ClearAnalysisList(&records);
  if (!FileExists(fileName)) return 0;
  TResultFileScan scan(fileName, records);
  try {
    scan.Run();
  } catch (EBrelmError& error) {
    error.SetLocation(fileName, scan.LineNumber());
    throw;
  }
  return static_cast<std::int32_t>(records.size());
}
