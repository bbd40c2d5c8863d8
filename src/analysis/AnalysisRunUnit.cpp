#include "AnalysisRunUnit.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "Cp932Text.h"
#include "DelimitedOutput.h"
#include "DisarmReportUnit.h"
#include "DisarmStatisticsUnit.h"
#include "FolderListing.h"
#include "FileSystem.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "Processors.h"
#include "ResultCacheUnit.h"
#include "ScanAhead.h"
#include "ShiftJis.h"
#include "TextEncoding.h"
#include "UnlockAnalysisUnit.h"

namespace {

enum TColumn { ResultFile, Character, ENo, Level, TrapLevel, Dexterity, BoxLevel, TrapType, Probability, Result, Contents, Date };

// The columns in the order of the catalogue, which most runs keep.
constexpr std::array<int, 12> CatalogueOrder = {ResultFile, Character, ENo,         Level,  TrapLevel, Dexterity,
                                                BoxLevel,   TrapType,  Probability, Result, Contents,  Date};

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

// Result files read ahead and not yet written weigh at most this much together, whatever the
// number of jobs, so that the lines they make stay within the memory of one long line's run.
constexpr std::uint64_t BytesReadAhead = 32u << 20;

std::string FolderOfPath(const std::string& path) {
  const std::size_t nameStart = FileNameStart(path);
  return nameStart == 0 ? std::string(".") : path.substr(0, nameStart);
}

bool SameFile(const std::string& a, const std::string& b) {
  TFileIdentity x, y;
  TSystemError error = 0;
  return IdentifyFile(a, x, error) && IdentifyFile(b, y, error) && x == y;
}

// Whether two paths lead to one file, or, where none is yet, to one place in one folder; a
// link that dangles leads to the place where writing through it creates the file.
bool SameFileOrPlace(std::string a, std::string b) {
  TSystemError error = 0;
  // A link that loops fails when it is written; compared as it is named, it meets nothing.
  for (std::string* path : {&a, &b})
    if (std::string target; FollowLinks(*path, target, error)) *path = target;
  TFileIdentity x, y;
  const bool aExists = IdentifyFile(a, x, error), bExists = IdentifyFile(b, y, error);
  if (aExists || bExists) return aExists && bExists && x == y;
  return SameFile(FolderOfPath(a), FolderOfPath(b)) && SameFileName(OpenedFileName(a), OpenedFileName(b));
}

// "出力先 <output><what><other><tail>", the paths native.
[[noreturn]] void RefuseOutput(const std::string& output, std::string_view what, const std::string& other,
                               std::string_view tail) {
  throw EOutputRefused(Cp932ToUtf8(cp932::OutputHead) + PathToUtf8(output) + Cp932ToUtf8(what) + PathToUtf8(other) +
                       Cp932ToUtf8(tail));
}

// One result file scanned and its lines built, ready to be written. An error of the scan comes
// with the file from TScanAhead; one of the linked file is kept to be raised where a run on one
// thread would raise it, after its status text. The records themselves stay with the thread
// that read them (see TScanAhead), unless the statistics need them.
struct TScannedFile {
  std::optional<TUnlockAnalysis> First; // the first record, if any
  TUnlockAnalysisList Records;           // every record, when statistics are gathered
  bool ReadsLinkedStatus = false;        // the first record's opener has no status in the file
  std::exception_ptr LinkError;          // raised while reading the linked file
  TBrelmChara LinkedStatus;
  TCsvLine Lines; // the records' lines, one after another, each ended by CR LF
  std::size_t LineCount = 0;
  // UTF-8 output only: where each line ends in Lines, and where the file's name ends in it (npos:
  // nowhere).
  std::vector<std::size_t> LineEnds;
  std::vector<std::size_t> NameEnds;
  // The file's entry in the next cache: its stored one kept as it is, or one made anew.
  bool FromCache = false; // the records came from the cache
  std::string_view StoredEntry;
  std::string NewEntry;
};

std::int64_t WallClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

class TAnalysisRun {
public:
  // The outputs' temporary files are made first: an output that cannot be created ends the run
  // before anything else happens.
  TAnalysisRun(const TAnalysisOptions& options, TAnalysisProgress& progress)
      : Options(options), Progress(progress), ShowsStatus(progress.ShowsStatus()), Output(options.OutputFile),
        Folder(options.ResultDir) {
    if (!Options.ReportFile.empty()) Report.emplace(Options.ReportFile);
    Statistics = Options.Statistics != nullptr ? Options.Statistics : Report ? &OwnStatistics : nullptr;
  }

  // Gives the number of result files read.
  std::size_t Run() {
    // Before the folder is listed: a file changed from here on is too recent to be kept.
    const std::int64_t runStart = WallClockNs();
    const std::vector<bool> taken = ListResultFiles();
    // Once the listing's own memory is given back.
    if (!Options.CacheFolder.empty()) Cache.emplace(Options.CacheFolder, Options.ResultDir, runStart);
    // More threads than processors would only hold more files' records at once.
    const unsigned jobs = std::min(Options.Jobs != 0 ? Options.Jobs : ~0u, UsableProcessorCount());
    RefuseOutputsThatMeetTheInput(jobs);
    Progress.EnableControls(false);
    for (const std::string& name : Options.ColumnOrder) OutputColumns.push_back(ColumnIndex(name));
    DisarmedField = CsvTextField(cp932::Disarmed, Options.QuoteChar, Options.EscapeFormulas);
    FailedField = CsvTextField(cp932::Failed, Options.QuoteChar, Options.EscapeFormulas);
    PredictionHitField = CsvTextField(cp932::PredictionHit, Options.QuoteChar, Options.EscapeFormulas);
    // The mark says what the file is, even when no line follows.
    if (Options.Encoding == TOutputEncoding::Utf8WithMark) Write(Utf8ByteOrderMark);
    if (Options.OutHeader)
      Write((Options.Encoding == TOutputEncoding::Cp932 ? BuildHeader() : Cp932ToUtf8(BuildHeader())) + "\r\n");
    ShowListingProgress(taken);
    const std::string counterHead = "[ ";
    const std::string counterTail = " / " + std::to_string(ResultFiles.size()) + Cp932ToUtf8(cp932::ProgressCounter);
    const std::string analysing = Cp932ToUtf8(cp932::ProgressAnalysing);
    std::size_t filesFromCache = 0;
    const auto scan = [this](std::size_t index, TScannedFile& file, TCachedFile& scratch) {
      ScanFile(index, file, scratch);
    };
    // Stamped files come with their weights; others are weighed by the scan.
    std::optional<TScanAhead<TScannedFile, TCachedFile>> scans;
    if (StampedWeights.empty())
      scans.emplace(
          ResultFiles.size(), jobs, scan,
          [this](std::size_t index) { return Folder.FileSizeOrZero(ResultFiles[index]); }, BytesReadAhead);
    else
      scans.emplace(ResultFiles.size(), jobs, scan, std::move(StampedWeights), BytesReadAhead);
    std::string progressText;
    for (std::size_t i = 0; i < ResultFiles.size(); ++i) {
      if (ShowsStatus) {
        progressText = counterHead + std::to_string(i + 1) + counterTail + FileNameToUtf8(ResultFiles[i]) + analysing;
        Progress.ShowStatus(progressText);
      }
      if (Statistics) Statistics->AddResultFile();
      const TScannedFile& file = scans->Take(i);
      if (Cache) {
        if (!file.StoredEntry.empty()) Cache->Keep(file.StoredEntry);
        else if (!file.NewEntry.empty()) Cache->Keep(file.NewEntry);
        filesFromCache += file.FromCache ? 1 : 0;
      }
      if (!file.First) {
        scans->Release(i);
        continue;
      }

      const TUnlockAnalysis& first = *file.First;
      if (file.ReadsLinkedStatus) {
        if (ShowsStatus) Progress.ShowStatus(Cp932ToUtf8(first.CharaName) + Cp932ToUtf8(cp932::ReadingStatus));
        if (file.LinkError) std::rethrow_exception(file.LinkError);
        if (ShowsStatus) Progress.ShowStatus(progressText);
      }
      if (first.ENo == 0) Progress.PlayBeep();

      // The lines go out in one piece; each still counts as written on its own.
      Write(file.Lines.Bytes);
      for (std::size_t r = 0; r < file.LineCount; ++r) {
        if (Statistics) Statistics->Add(LineEvent(file.Records[r], file.LinkedStatus));
        Progress.PumpMessages();
      }
      scans->Release(i);
    }
    // All is written before a file is put in place, and the two go in one right after the
    // other: a failure up to the first leaves both as they were.
    Output.Flush();
    if (Report) {
      Report->WriteLines(DisarmReportHtml(*Statistics));
      Report->Flush();
    }
    if (Options.BeforeSaving) Options.BeforeSaving();
    if (Report) Report->Close();
    // Saved is said only once both files are in place.
    Output.Close();
    if (Cache) Cache->Save();
    if (Options.FilesFromCache != nullptr) *Options.FilesFromCache = filesFromCache;
    if (ShowsStatus)
      Progress.ShowStatus(Cp932ToUtf8(cp932::FinishedHead) +
                          FileNameToUtf8(std::string_view(Options.OutputFile).substr(FileNameStart(Options.OutputFile))) +
                          Cp932ToUtf8(cp932::FinishedTail));
    Progress.PlayBeep();
    return ResultFiles.size();
  }

private:
  // Fills ResultFiles, sorted; names that compare equal but differ in their bytes (letter case,
  // where the file system tells it apart) stand next to each other in the order of their bytes.
  // Of names that are the same bytes or the same file, only the one listed first is taken. Gives,
  // for each result file in listing order, whether it is taken.
  std::vector<bool> ListResultFiles() {
    // One copy of the names at a time: on a folder of many files, the listing is a run's
    // largest memory.
    std::vector<std::string> listed;
    TSystemError error = 0;
    if (!Folder.List(listed, error))
      throw EInOutError(EInOutError::TOperation::Open, Options.ResultDir, error);
    std::erase_if(listed, [](const std::string& name) { return !IsResultFileName(name); });

    std::vector<bool> taken(listed.size(), false);
    ResultFiles.reserve(listed.size());
    std::size_t equalFrom = 0; // the first of the names taken that compare equal to the last one
    const TFileNameOrder order = FileNameOrder(listed);
    for (std::size_t p = 0; p < order.Places.size(); ++p) {
      const std::size_t i = order.Places[p];
      if (order.StartsRun[p]) {
        equalFrom = ResultFiles.size();
      } else if (std::any_of(ResultFiles.begin() + static_cast<std::ptrdiff_t>(equalFrom), ResultFiles.end(),
                             [&](const std::string& name) { return IsOneResultFile(name, listed[i]); })) {
        continue;
      }
      taken[i] = true;
      ResultFiles.push_back(std::move(listed[i]));
    }
    return taken;
  }

  bool IsOneResultFile(const std::string& a, const std::string& b) const {
    return a == b || SameFile(JoinPath(Options.ResultDir, a), JoinPath(Options.ResultDir, b));
  }

  // One status for each result file listed, counting the names taken so far.
  void ShowListingProgress(const std::vector<bool>& taken) {
    const std::string head = Cp932ToUtf8(cp932::ListingStatus), tail = Cp932ToUtf8(cp932::ListingCount);
    std::size_t count = 0;
    for (const bool isTaken : taken) {
      count += isTaken ? 1 : 0;
      if (ShowsStatus) Progress.ShowStatus(head + std::to_string(count) + tail);
      Progress.PumpMessages();
    }
  }

  // An output must neither overwrite a result file, nor be read as one by this run or a later
  // one, nor be the other output.
  void RefuseOutputsThatMeetTheInput(unsigned jobs) {
    // A device (/dev/null, NUL) keeps nothing, so it can neither destroy nor feed anything. An
    // open descriptor ("-") may stand for a file all the same, and two outputs through one
    // would mix, even on a pipe.
    std::vector<std::string> outputs;
    for (const std::string& output : {Options.OutputFile, Options.ReportFile})
      if (!output.empty() && (!IsSpecialFile(output) || NamesOpenDescriptor(output))) outputs.push_back(output);
    std::vector<std::string> existing;
    std::vector<TFileIdentity> identities;
    for (const std::string& output : outputs) {
      TFileIdentity identity;
      TSystemError error = 0;
      if (IdentifyFile(output, identity, error)) {
        existing.push_back(output);
        identities.push_back(identity);
      }
    }
    if (const auto [file, output] = StampResultFiles(jobs, identities); file != NoFile)
      RefuseOutput(existing[output], cp932::OutputIsResultFile, JoinPath(Options.ResultDir, ResultFiles[file]),
                   cp932::SameFileTail);
    for (const std::string& output : outputs)
      if (IsResultFileName(std::string_view(output).substr(FileNameStart(output))) &&
          SameFile(FolderOfPath(output), Options.ResultDir))
        RefuseOutput(output, cp932::InResultFolder, Options.ResultDir, cp932::NamedAsResultFile);
    if (outputs.size() == 2 && SameFileOrPlace(outputs[0], outputs[1]))
      RefuseOutput(outputs[0], cp932::OutputsAnd, outputs[1], cp932::OutputsAreOneFile);
  }

  static constexpr std::size_t NoFile = std::numeric_limits<std::size_t>::max();

  // Looks each result file up once, on the jobs' threads, for what needs it: the cache, whose
  // entries of the files that are as they were stored go to UnchangedPlaces, and the check
  // that no result file is one of the outputs (identities). What each file weighs among those
  // read ahead goes to StampedWeights: its size, or, for one that the cache gives, its entry's,
  // which is all its lines are made from. Gives the first result file that is an output, and
  // which output it is; NoFile when none.
  std::pair<std::size_t, std::size_t> StampResultFiles(unsigned jobs, const std::vector<TFileIdentity>& identities) {
    // On a first run, the files are stamped as they are read.
    const bool matches = Cache && Cache->HasEntries();
    std::pair<std::size_t, std::size_t> met(NoFile, 0);
    if (!matches && identities.empty()) return met;
    if (matches) UnchangedPlaces.assign(ResultFiles.size(), 0);
    StampedWeights.assign(ResultFiles.size(), 0);
    std::mutex mutex;
    // Pieces long enough that handing them out costs nothing beside the look-ups.
    ForEachPiece(ResultFiles.size(), 256, jobs, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        const std::string& name = ResultFiles[i];
        TFileStamp stamp;
        TSystemError error = 0;
        const bool stamped = Folder.StampFile(name, stamp, error);
        if (!stamped && error != 0) continue; // gone, or not to be looked at: it meets nothing
        const auto output = std::find(identities.begin(), identities.end(), stamp.Identity);
        if (output != identities.end()) {
          const std::lock_guard lock(mutex);
          met = std::min(met, {i, static_cast<std::size_t>(output - identities.begin())});
          return; // the run is refused
        }
        if (stamped && matches && !Cache->IsRecent(stamp))
          UnchangedPlaces[i] = Cache->Unchanged(name, stamp, i > begin ? UnchangedPlaces[i - 1] : 0);
        StampedWeights[i] = matches && UnchangedPlaces[i] != 0 ? Cache->EntryAt(UnchangedPlaces[i]).size()
                            : stamped                          ? stamp.Size
                                                               : 0;
      }
    });
    return met;
  }

  // Runs on the scanning threads: reads only the options and the file list. The file's records
  // are read, or taken from its cache entry, into the thread's own scratch, whose texts keep
  // their memory from file to file. What the scan raises, TScanAhead carries to the taker.
  void ScanFile(std::size_t index, TScannedFile& file, TCachedFile& scratch) const {
    file.First.reset();
    file.Records.clear();
    file.ReadsLinkedStatus = false;
    file.LinkError = nullptr;
    file.LinkedStatus = TBrelmChara();
    file.Lines.Bytes.clear();
    file.Lines.FieldCount = 0;
    file.LineCount = 0;
    file.LineEnds.clear();
    file.NameEnds.clear();
    file.StoredEntry = {};
    file.NewEntry.clear();
    const std::string& name = ResultFiles[index];
    const std::uint32_t place = UnchangedPlaces.empty() ? 0 : UnchangedPlaces[index];
    const std::string_view unchanged = place == 0 ? std::string_view() : Cache->EntryAt(place);
    file.FromCache = !unchanged.empty() && DecodeCachedFile(unchanged, scratch);
    TUnlockAnalysisList& records = scratch.Records;
    TFileStamp stamp = scratch.Stamp;
    bool keeps = file.FromCache; // the file gets an entry in the next cache
    if (!file.FromCache) {
      if (Cache) {
        // The stamp is taken before the file is read: a change while it is read gives it another.
        TSystemError error = 0;
        keeps = Folder.StampFile(name, stamp, error) && !Cache->IsRecent(stamp);
      }
      AnalyzeResultFile(Folder, name, records);
    }

    TCachedLink link;
    if (!records.empty()) {
      const TUnlockAnalysis& first = file.First.emplace(records.front());
      if (first.ENo < 0) {
        file.ReadsLinkedStatus = true;
        try {
          keeps = ReadLinkedStatus(first, file.FromCache ? &scratch.Link : nullptr, link) && keeps;
        } catch (...) {
          file.LinkError = std::current_exception();
          return;
        }
        if (link.Found) file.LinkedStatus = link.Status;
      }
      AddLines(index, file, records);
    }
    if (keeps) {
      if (file.FromCache && LinkStillHolds(scratch.Link, link)) file.StoredEntry = unchanged;
      else file.NewEntry = EncodeCachedFile(name, stamp, records, link);
    }
    if (Statistics) file.Records.swap(records);
  }

  // The status that first looks up in its linked file, into link; with a cache, the linked
  // file's stamp is taken first, and the status that stored found is taken while the file is
  // as it was. False when the lookup may not be kept in the cache.
  bool ReadLinkedStatus(const TUnlockAnalysis& first, const TCachedLink* stored, TCachedLink& link) const {
    if (!IsBareFileName(first.LinkFile)) return true;
    const std::string name = Cp932ToNative(first.LinkFile);
    bool keeps = false;
    if (Cache) {
      TSystemError error = 0;
      if (Folder.StampFile(name, link.Stamp, error)) {
        link.State = TCachedLink::TState::Stamped;
        keeps = !Cache->IsRecent(link.Stamp);
      } else if (IsMissingFileError(error)) {
        link.State = TCachedLink::TState::Missing;
        keeps = true;
      }
      if (keeps && stored != nullptr && LinkStillHolds(*stored, link)) {
        link.Found = stored->Found;
        link.Status = stored->Status;
        return true;
      }
    }
    TBrelmCharaList charas;
    link.Found = ReadCharaStatus(JoinPath(Options.ResultDir, name), &charas, first.CharaName, false);
    if (link.Found) link.Status = std::move(charas.front());
    return keeps;
  }

  // The file's lines, built from its records.
  void AddLines(std::size_t index, TScannedFile& file, const TUnlockAnalysisList& records) const {
    const std::string fileNameField =
        CsvTextField(FileNameToCp932(ResultFiles[index]), Options.QuoteChar, Options.EscapeFormulas);
    const bool convertsToUtf8 = Options.Encoding != TOutputEncoding::Cp932;
    {
      // The writer leaves the lines complete when it goes, before anything converts them.
      TCsvFieldWriter fields(file.Lines, Options.CommaSeparated, Options.QuoteChar, Options.EscapeFormulas);
      const bool inCatalogueOrder =
          std::equal(OutputColumns.begin(), OutputColumns.end(), CatalogueOrder.begin(), CatalogueOrder.end());
      for (const TUnlockAnalysis& record : records) {
        const TDisarmEvent event = LineEvent(record, file.LinkedStatus);
        const std::size_t nameEnd = inCatalogueOrder ? AddLine(fields, CatalogueOrder, record, event, fileNameField)
                                                     : AddLine(fields, OutputColumns, record, event, fileNameField);
        const std::size_t lineEnd = fields.EndLine();
        ++file.LineCount;
        if (convertsToUtf8) {
          file.LineEnds.push_back(lineEnd);
          file.NameEnds.push_back(nameEnd);
        }
      }
    }
    if (convertsToUtf8)
      ConvertLinesToUtf8(file, fileNameField.size(),
                         CsvTextField(FileNameToUtf8(ResultFiles[index]), Options.QuoteChar, Options.EscapeFormulas));
  }

  // The file's lines in UTF-8, done on the scanning threads. Every field but the file's name is
  // ASCII around CP932 text, and separators are ASCII, so the pieces between the name and its
  // separators convert as the whole line would.
  static void ConvertLinesToUtf8(TScannedFile& file, std::size_t cp932NameSize, const std::string& utf8NameField) {
    const std::string_view lines(file.Lines.Bytes);
    std::string utf8;
    std::size_t start = 0;
    for (std::size_t r = 0; r < file.LineEnds.size(); ++r) {
      const std::size_t end = file.LineEnds[r], nameEnd = file.NameEnds[r];
      if (nameEnd == std::string::npos) {
        utf8 += Cp932ToUtf8(lines.substr(start, end - start));
      } else {
        utf8 += Cp932ToUtf8(lines.substr(start, nameEnd - cp932NameSize - start));
        utf8 += utf8NameField;
        utf8 += Cp932ToUtf8(lines.substr(nameEnd, end - nameEnd));
      }
      file.LineEnds[r] = utf8.size();
      start = end;
    }
    file.Lines.Bytes = std::move(utf8);
  }

  // Writes lines in the output's encoding, each ended by CR LF.
  void Write(std::string_view lines) { Output.WriteLines(lines); }

  // Names only the columns that AddLine adds a field for.
  std::string BuildHeader() const {
    TCsvLine line;
    for (int column : OutputColumns)
      if (column != Date || Options.OutDate)
        AddCsvText(line, ColumnNames()[column], Options.CommaSeparated, Options.QuoteChar, Options.EscapeFormulas);
    return std::move(line.Bytes);
  }

  // The event as its line shows it: without a status of its own, it takes the status read from
  // the linked file, if any.
  static TDisarmEvent LineEvent(const TUnlockAnalysis& r, const TBrelmChara& linked) {
    const bool own = r.ENo > 0;
    return {r.CharaName,
            own ? r.ENo : linked.ENo,
            own ? r.Level : linked.Level,
            own ? r.TrapLevel : linked.TrapLevel,
            own ? r.Dexterity : linked.Dexterity,
            r.BoxLevel,
            r.TrapType,
            r.Probability,
            r.Unlocked};
  }

  // Writes the record's line through fields, its fields in order. The texts that many lines share
  // come formatted. An order known at compile time unrolls into straight code: a jump to each
  // field's case, which the processor keeps mispredicting, costs more than the field.
  // Gives where the file's name ends in the line, or npos when the order has no such column.
  template <typename TOrder>
  std::size_t AddLine(TCsvFieldWriter& fields, const TOrder& order, const TUnlockAnalysis& r,
                      const TDisarmEvent& event, const std::string& fileNameField) const {
    std::size_t nameEnd = std::string::npos;
#pragma GCC unroll 12
    for (int column : order) {
      switch (column) {
      case ResultFile:
        fields.AddFormatted(fileNameField);
        nameEnd = fields.Size();
        break;
      case Character: fields.AddText(r.CharaName); break;
      case ENo: fields.AddInt(event.ENo); break;
      case Level: fields.AddInt(event.Level); break;
      case TrapLevel: fields.AddInt(event.TrapLevel); break;
      case Dexterity: fields.AddInt(event.Dexterity); break;
      case BoxLevel: fields.AddInt(r.BoxLevel); break;
      case TrapType: fields.AddText(r.TrapType); break;
      case Probability:
        if (r.Probability > 100) fields.AddFormatted(PredictionHitField);
        else fields.AddInt(r.Probability);
        break;
      case Result: fields.AddFormatted(r.Unlocked ? DisarmedField : FailedField); break;
      case Contents: fields.AddText(r.Contents); break;
      case Date:
        if (Options.OutDate)
          fields.AddInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Year) * 100u +
                                                  static_cast<std::uint32_t>(r.Month)));
        break;
      }
    }
    return nameEnd;
  }

  const TAnalysisOptions& Options;
  TAnalysisProgress& Progress;
  const bool ShowsStatus;
  TOutputFile Output;
  std::optional<TOutputFile> Report;
  const TFolder Folder; // of the result files
  TDisarmStatistics OwnStatistics; // for a report the caller gathers nothing for
  TDisarmStatistics* Statistics = nullptr;
  std::vector<int> OutputColumns;
  std::string DisarmedField, FailedField, PredictionHitField;
  std::vector<std::string> ResultFiles;
  std::optional<TResultCache> Cache;
  // Per result file, when the cache holds entries: where the file's entry lies if the file is as
  // it was stored (TResultCache::Unchanged), else 0.
  std::vector<std::uint32_t> UnchangedPlaces;
  // Per result file, once they are stamped: what it weighs among the files read ahead.
  std::vector<std::uint64_t> StampedWeights;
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

std::size_t RunAnalysis(const TAnalysisOptions& options, TAnalysisProgress& progress) {
  if (!IsValidColumnOrder(options.ColumnOrder))
    throw std::invalid_argument("the column order must name each output column once, or none");
  // Before the outputs are created: creating one may already open the device.
  for (const std::string& output : {options.OutputFile, options.ReportFile})
    if (NamesDeviceWithExtension(output))
      throw EOutputRefused(Cp932ToUtf8(cp932::OutputHead) + PathToUtf8(output) +
                           Cp932ToUtf8(cp932::DeviceNameWithExtension));
  return TAnalysisRun(options, progress).Run();
}
