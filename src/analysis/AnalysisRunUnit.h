// The analysis run: a folder of result files becomes one delimited output file. The run has no
// user interface of its own; it reports through TAnalysisProgress, which a front end provides.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BrelmErrors.h"

class TDisarmStatistics;

enum class TOutputEncoding { Cp932, Utf8, Utf8WithMark };

struct TAnalysisOptions {
  std::string ResultDir;  // native path of the folder of result files
  std::string OutputFile; // native path of the output file
  bool CommaSeparated = true;
  char QuoteChar = '"'; // '\'', '"' or 0 for bare text fields
  bool OutDate = false;
  // Column names (CP932) in output order: the twelve of ColumnNames() each once, or none.
  std::vector<std::string> ColumnOrder;
  // A first line with the names of the columns written, in output order, formatted like text
  // fields. The dialog writes none.
  bool OutHeader = false;
  // Every text field (the header's names among them) that starts with "=", "+", "-", "@", a tab
  // or a CR gets a "'" before it, inside the quotes, so that a spreadsheet shows it and does not
  // run it as a formula. Numbers are never touched. The dialog escapes none.
  bool EscapeFormulas = false;
  // CP932: lines are written as the bytes they are. UTF-8: the texts of the result files are
  // converted; with the mark, a byte-order mark starts the file, even one without lines. The
  // result file's name is written as FileNameToCp932 or FileNameToUtf8 gives it.
  TOutputEncoding Encoding = TOutputEncoding::Cp932;
  // The statistics report, one HTML page (UTF-8), native path; none when empty. It is replaced
  // as the output file is, just before it, and refused as it is.
  std::string ReportFile;
  // Fed every event as its line is written, and every result file read; none: nothing gathered
  // but what the report needs.
  TDisarmStatistics* Statistics = nullptr;
  // Called once every line and the report are written, before either file is put in place;
  // what it raises ends the run with both files as they were. The command line prints its
  // summary here, so that a summary it cannot print replaces nothing.
  std::function<void()> BeforeSaving;
  // Threads that scan result files, the calling thread among them, which also writes the lines,
  // at most one per processor the process may run on; 0: one per such processor; 1: the
  // calling thread alone scans each file just before writing it. The output, the progress calls
  // (all on the calling thread) and the errors are the same for every number.
  unsigned Jobs = 0;
  // The folder that keeps, for each result folder, what the last run learned of each of its
  // files, so that a run reads again only the files that changed since (ResultCacheUnit.h);
  // empty: every file is read and nothing is kept. The output and the progress are the same.
  std::string CacheFolder;
  // When set, receives the number of result files whose events came from the cache.
  std::size_t* FilesFromCache = nullptr;
};

class TAnalysisProgress {
public:
  virtual ~TAnalysisProgress() = default;
  virtual void EnableControls(bool enabled) = 0;
  virtual void ShowStatus(const std::string& text) = 0; // UTF-8
  // False when ShowStatus would show nothing (a command line told to be quiet): the run then
  // builds no status texts, a few for each result file, and calls ShowStatus for none.
  virtual bool ShowsStatus() const { return true; }
  virtual void PumpMessages() = 0;
  virtual void PlayBeep() = 0;
};

// True for a column order the run accepts: empty, or each catalogue name exactly once.
bool IsValidColumnOrder(const std::vector<std::string>& columnOrder);

// True for folder entries the run takes: "rep_*.htm*", letter case ignored.
bool IsResultFileName(std::string_view name);

// An output that would overwrite a result file, be read as one (a name like "rep_*.htm*" in the
// result folder), be the other output, or that Windows may take for a device ("COM1.csv"). The
// run raises it before it writes anything.
class EOutputRefused : public EBrelmError {
public:
  using EBrelmError::EBrelmError;
};

// Runs one analysis. Both outputs are created before anything is read; they are replaced only
// when the run has finished, the report first, then at once the output; until then, and after
// a failure, an existing file of either name stays as it was. An output that names an open
// descriptor ("-", "/dev/stdout") is written as the run goes, where the descriptor stands. Errors (EInOutError,
// EConvertError, EOutputRefused) end the run where they happen and reach the caller with the
// file and line that caused them. A folder that cannot be listed raises EInOutError; one that
// does not exist holds no result files. A column order that IsValidColumnOrder rejects raises
// std::invalid_argument before anything is created. Gives the number of result files read.
std::size_t RunAnalysis(const TAnalysisOptions& options, TAnalysisProgress& progress);
