#include "UnlockAnalysisUnit.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <utility>

#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "CollectedNames.h"
#include "Cp932Text.h"
#include "LineReader.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "ShiftJisScan.h"

using sjis::npos;

namespace {

class TResultFileScan {
  // The markers of MayHold, as bits. It compares their first and last bytes exactly, which
  // the anchor's search, blind to letter case, allows: they are no letters. The deletion notice
  // begins with a hiragana's lead byte, which most lines of Japanese text hold; a line that holds
  // the notice holds every part of it, and its part from the byte 0x9C, which no kana holds, is
  // compared instead.
  enum : unsigned { ChestSentence = 1, DeletionNotice = 2, PartyInvitation = 4, SectionAnchor = 8 };
  static constexpr std::array<std::string_view, 4> LineMarkers = {
      cp932::ChestOpened, cp932::DeletionNotice.substr(cp932::DeletionNotice.find('\x9C')), cp932::PartyInvitation,
      SectionAnchorMarker};
  static_assert(SectionAnchorMarker.front() == '<' && SectionAnchorMarker.back() == '=');
  // Until the date is read, its line matters too.
  static constexpr std::array<std::string_view, 5> LineMarkersAndDate = {
      LineMarkers[0], LineMarkers[1], LineMarkers[2], LineMarkers[3], cp932::CalendarMark};

public:
  TResultFileScan(const std::string& fileName, TFile file, TUnlockAnalysisList& records)
      : Reader(fileName, std::move(file)), Records(records) {}

  void Run() {
    // A line that may hold no marker changes nothing but the counts: most lines are passed
    // over a buffer at a time, and only the others are read.
    while (Reader.SkipLines(Year == 0 ? &sjis::FirstCandidate<LineMarkersAndDate> : &sjis::FirstCandidate<LineMarkers>,
                            BytesRead) &&
           Reader.ReadLine(Line)) {
      BytesRead += Line.size();
      TakeDate();
      // Most lines hold none of the markers: one pass tells which a line may hold, instead of a
      // search for each. Events change their line, so a chest sentence ends the pass, and the
      // searches after the events look for themselves.
      const unsigned marks = sjis::MayHold<LineMarkers>(Line, ChestSentence);
      const auto mayHold = [marks](unsigned mark) { return (marks & (mark | ChestSentence)) != 0; };
      if ((marks & ChestSentence) != 0) TakeEvents();
      if (mayHold(DeletionNotice)) ApplyDeletionNotice();
      if (mayHold(PartyInvitation) && ApplyPartyInvitation()) return;
      if (!Records.empty() && mayHold(SectionAnchor) && SectionKind(Line) == "END" &&
          GatherStatusSection(Reader, Line, Gathered, [this](const std::string& line) { return Names.FoundIn(line); }))
        MergeStatus();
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
    if (sjis::FindChar(Line, cp932::ChestOpened) == npos) return;
    // The events are read straight into records; a line that fails adds none of them.
    const std::size_t first = Records.size();
    try {
      try {
        Parser.Parse(Line, [this]() -> TBrelmUnlockBox& { return Records.emplace_back(); });
      } catch (const std::length_error&) {
        RaiseTooLarge();
      }
    } catch (...) {
      Records.erase(Records.begin() + static_cast<std::ptrdiff_t>(first), Records.end());
      throw;
    }
    for (std::size_t i = first; i < Records.size(); ++i) {
      TUnlockAnalysis& record = Records[i];
      RecordTextBytes += record.CharaName.size() + record.TrapType.size() + record.Contents.size();
      Names.Add(record.CharaName);
      record.Year = Year;
      record.Month = Month;
    }
    if (RecordTextBytes > 2 * BytesRead + RecordTextSlack) RaiseTooLarge();
  }

  // Records whose texts overlap far beyond the file's text: reading on would exhaust memory,
  // and the output would be as large.
  [[noreturn]] void RaiseTooLarge() const {
    throw EInOutError(EInOutError::TOperation::Read, Reader.FileName(), FileTooLargeError);
  }

  void ApplyDeletionNotice() {
    if (Records.empty() || sjis::FindBytesOf<cp932::DeletionNotice>(Line) == npos) return;
    for (TUnlockAnalysis& record : Records) record.ENo = 0;
  }

  bool ApplyPartyInvitation() {
    if (Records.empty() || sjis::FindBytesOf<cp932::PartyInvitation>(Line) == npos) return false;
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

  void MergeStatus() {
    if (!ParseGatheredStatus(Gathered, Reader.FileName(), Status)) return;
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
  std::string Line;
  TGatheredTable Gathered;
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  TUnlockBoxParser Parser;
  TCollectedNames Names;
  std::size_t BytesRead = 0;       // of the lines read outside status sections
  std::size_t RecordTextBytes = 0; // of the names, traps and items of the records
  TBrelmChara Status;
};

} // namespace

void ClearAnalysisList(TUnlockAnalysisList* list) {
  if (list != nullptr) list->clear();
}

namespace {

// file is open when opened; else it failed to open fileName.
std::int32_t AnalyzeOpenedFile(const std::string& fileName, bool opened, TFile file, TUnlockAnalysisList& records) {
  ClearAnalysisList(&records);
  if (!opened) {
    // Opened before it is looked at, so that a file removed after the listing, even while it
    // is looked at, is passed over as a missing one is; so is a folder, a pipe or a device.
    // Any other failure, of the open or of the look (a folder that may be listed but not
    // searched), is one.
    if (IsMissingFileError(file.LastError())) return 0;
    bool isRegular = false;
    TSystemError statusError = 0;
    const bool known = QueryIsRegularFile(fileName, isRegular, statusError);
    if (known ? !isRegular : IsMissingFileError(statusError)) return 0;
    throw EInOutError(EInOutError::TOperation::Open, fileName, file.LastError());
  }
  TResultFileScan scan(fileName, std::move(file), records);
  try {
    scan.Run();
  } catch (EBrelmError& error) {
    error.SetLocation(fileName, scan.LineNumber());
    throw;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(fileName, scan.LineNumber());
  }
  return static_cast<std::int32_t>(records.size());
}

} // namespace

std::int32_t AnalyzeResultFile(const std::string& fileName, TUnlockAnalysisList& records) {
  TFile file;
  const bool opened = file.OpenForReading(fileName);
  return AnalyzeOpenedFile(fileName, opened, std::move(file), records);
}

std::int32_t AnalyzeResultFile(const TFolder& folder, const std::string& name, TUnlockAnalysisList& records) {
  TFile file;
  const bool opened = file.OpenForReading(folder, name);
  return AnalyzeOpenedFile(JoinPath(folder.Path(), name), opened, std::move(file), records);
}
