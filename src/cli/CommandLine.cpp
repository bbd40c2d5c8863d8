#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "BrelmErrors.h"
#include "Console.h"
#include "DelimitedOutput.h"
#include "DisarmReportUnit.h"
#include "DisarmStatisticsUnit.h"
#include "FileSystem.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "ResultCacheUnit.h"
#include "TextEncoding.h"

namespace {

constexpr const char* ProgramName = "brelm-unlock-cli";

// Texts from result files reach the terminal; control bytes there (an escape sequence in a
// character name, a line feed in a file name) must not act on it; a tab only moves the cursor.
// No multibyte character of the encodings in use has a byte below 0x20, so this is safe on
// converted text.
std::string ReplaceControls(std::string text) {
  std::replace_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; }, '?');
  return text;
}

// The location in UTF-8, unless the message already names the file (the input-output errors do).
std::string Location(const EBrelmError& error, const std::string& message) {
  if (error.FileName().empty()) return {};
  const std::string file = PathToUtf8(error.FileName());
  if (error.LineNumber() > 0) return file + ":" + std::to_string(error.LineNumber()) + ": ";
  return message.find(file) == std::string::npos ? file + ": " : std::string();
}

void ReportFailure(std::ostream& err, const std::string& text) {
  err << ProgramName << ": " << ReplaceControls(text) << '\n' << std::flush;
}

std::string ColumnCatalogue() {
  std::string text = "Columns (index and name, in catalogue order):\n";
  const auto& names = ColumnNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    text += "  " + std::string(i < 10 ? " " : "") + std::to_string(i) + "  " + Cp932ToNative(names[i]) + "\n";
  return text;
}

// CLI::ExistingDirectory, through the platform, which reads names in the native encoding, and
// with the system's reason when the path leads nowhere for another cause than a missing entry
// (a link that loops, a folder that may not be searched).
const CLI::Validator ExistingFolder(
    [](std::string& path) {
      if (IsFolder(path)) return std::string();
      TFileIdentity identity;
      TSystemError error = 0;
      if (IdentifyFile(path, identity, error)) return "Not a directory: " + path;
      if (IsMissingFileError(error)) return "Directory does not exist: " + path;
      return path + ": " + SystemErrorText(error);
    },
    "DIR");

const CLI::Validator NotEmpty([](std::string& text) { return text.empty() ? "must not be empty" : std::string(); },
                              "");

// On Windows a file name with a ":" would send the text to a stream that Explorer hides.
const CLI::Validator NoStreamName(
    [](std::string& path) {
      return NamesAStream(path) ? "the character ':' may only follow a drive letter: " + path : std::string();
    },
    "");

// One of values, letter case ignored, written as the value is spelt there: the code after the
// parse compares exactly.
CLI::IsMember CaseBlind(std::vector<std::string> values) { return CLI::IsMember(std::move(values), CLI::ignore_case); }

// Before the range, so that "1.5" is called what it is; "-1" is one, out of range.
const CLI::Validator WholeNumber(
    [](std::string& text) {
      const std::string_view number = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
      const bool digits =
          !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
      return digits ? std::string() : "not a whole number: " + text;
    },
    "");

// An argument that looks like an option and is none. CLI11 would take it for extra input and
// first report what the positional arguments then lack, which misleads. A negative number just
// after an option that takes a value is that value ("--jobs -1"), which its check names.
std::optional<std::string> UnknownOption(const CLI::App& app, int argc, const char* const* argv) {
  bool takesValue = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") return std::nullopt;
    const bool isValue = std::exchange(takesValue, false) && argument.size() >= 2 && argument[0] == '-' &&
                         argument[1] >= '0' && argument[1] <= '9';
    if (isValue || argument.size() < 2 || argument[0] != '-') continue;
    const std::string name(argument.substr(0, argument.find('=')));
    const bool isShort = name[1] != '-';
    // "-abc" names the short option "-a" first.
    const CLI::Option* option = app.get_option_no_throw(isShort ? name.substr(0, 2) : name);
    if (option == nullptr) return name;
    takesValue = name.size() == argument.size() && option->get_items_expected_max() > 0;
  }
  return std::nullopt;
}

} // namespace

TConsole StandardConsole(bool outIsOpen) {
  return {StandardOutput(), StandardError(), StandardErrorIsTerminal(), StandardErrorColumns(), outIsOpen};
}

void TCliProgress::ShowStatus(const std::string& text) {
  switch (Mode) {
  case TStatusMode::Quiet: break;
  case TStatusMode::Lines: Err << ReplaceControls(Utf8ToNative(text)) << '\n' << std::flush; break;
  case TStatusMode::Terminal:
    // Fewer columns than the terminal has, so that the cursor never reaches the last column,
    // where a terminal wraps and "\r" would no longer return to the start of the status.
    Err << '\r' << FitToColumns(ReplaceControls(Utf8ToNative(text)), Columns) << "\x1b[K" << std::flush;
    LineOpen = true;
    break;
  }
}

void TCliProgress::Finish() {
  if (LineOpen) Err << '\n' << std::flush;
  LineOpen = false;
}

std::optional<std::vector<std::string>> ParseColumnList(std::string_view list) {
  std::vector<std::string> order;
  if (TrimBlanks(list).empty()) return order;
  const auto& names = ColumnNames();
  for (const std::string& part : SplitAtCommas(list)) {
    const std::string_view item = TrimBlanks(part);
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), index);
    if (!item.empty() && error == std::errc() && end == item.data() + item.size()) {
      if (index >= names.size()) return std::nullopt;
      order.push_back(names[index]);
    } else {
      order.push_back(NativeToCp932(item));
    }
  }
  // Unknown names, missing and doubled columns.
  if (!IsValidColumnOrder(order)) return std::nullopt;
  return order;
}

namespace {

int ForgetCaches(const TConsole& console) {
  const std::string folder = UserCacheFolder();
  const std::size_t removed = folder.empty() ? 0 : ForgetResultCaches(folder);
  console.Out << "Removed " << removed << (removed == 1 ? " cache" : " caches") << " of result folders that no "
              << "longer exist" << (folder.empty() ? "" : " from " + ReplaceControls(folder)) << ".\n"
              << std::flush;
  return ExitSuccess;
}

} // namespace

int RunCommandLine(int argc, const char* const* argv, const TConsole& console) {
  CLI::App app{"Reads every result file (rep_*.htm*, Shift-JIS) of RESULT_DIR and writes one delimited line per "
               "chest-opening event to OUTPUT_FILE.",
               ProgramName};
  // Options start with "-" everywhere; on Windows CLI11 would take "/x" for one too.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string(ProgramName) + " " + BRELM_VERSION);
  app.footer(ColumnCatalogue() +
             "\nProgress goes to standard error: one line redrawn in place on a terminal, otherwise every status "
             "text on a line of its own, in the terminal's encoding like the messages. The tool never beeps.\n"
             "OUTPUT_FILE or the report's FILE given as - is standard output. A name of an open descriptor "
             "(/dev/stdout, /dev/fd/N) is written where the descriptor stands, as a pipe is: after >> it appends.\n"
             "Exit status: 0 on success, 1 when the run fails, 2 on bad usage.");

  std::string resultDir, outputFile, separator = "comma", quote = "double", encoding = "cp932", columns, reportFile;
  bool outDate = false, outHeader = false, escapeFormulas = false, quiet = false, summary = false, noCache = false,
       forgetCaches = false;
  unsigned jobs = 0;
  app.add_option("RESULT_DIR", resultDir, "Folder of the result files")->required()->check(ExistingFolder);
  app.add_option("OUTPUT_FILE", outputFile,
                 "File to write, - for standard output; an existing file is replaced once the run has finished, "
                 "and stays as it was when the run fails")
      ->required()
      ->check(NotEmpty)
      ->check(NoStreamName);
  app.add_option("--separator", separator, "Field separator (default: comma)")
      ->transform(CaseBlind({"tab", "comma"}))
      ->option_text("tab|comma");
  app.add_option("--quote", quote, "Quote character for text fields; integers are never quoted (default: double)")
      ->transform(CaseBlind({"single", "double", "none"}))
      ->option_text("single|double|none");
  app.add_flag("--date", outDate, "Write the calendar-date column " + Cp932ToNative(ColumnNames().back()) +
                                      " (year * 100 + month)");
  CLI::Option* columnsOption =
      app.add_option("--columns", columns,
                     "Output order: column indices and/or names, separated by commas, each of the twelve once; "
                     "an empty LIST (--columns \"\") writes no columns (default: catalogue order)")
          ->option_text("LIST");
  app.add_flag("--header", outHeader, "Write a first line with the column names");
  app.add_flag("--escape-formulas", escapeFormulas,
               "Put a ' before every text field that starts with =, +, -, @, a tab or a CR (inside the quotes), "
               "so that Excel and LibreOffice show names chosen by other players instead of running them as "
               "formulas; numbers are never changed (default: texts as they are)");
  app.add_option("--encoding", encoding,
                 "Encoding of the output file: utf-8-sig is UTF-8 after a byte-order mark, which Excel needs "
                 "to read the file as UTF-8; utf-8 writes no mark (default: cp932)")
      ->transform(CaseBlind({"cp932", "utf-8", "utf-8-sig"}))
      ->option_text("cp932|utf-8|utf-8-sig");
  app.add_option("--jobs", jobs,
                 "Threads that read result files, the one writing the lines among them; 1 reads each file just "
                 "before writing it. "
                 "The output is the same for every number (default: one per core)")
      ->check(WholeNumber)
      ->check(CLI::Range(1u, 1024u))
      ->option_text("N");
  app.add_flag("--quiet", quiet, "Show no progress, only errors");
  app.add_flag("--summary", summary,
               "Once every line is written, print the calibration of the stated disarm probability to standard "
               "output as tab-separated text: per band of 10 points, all bands together and the prediction hits; "
               "a summary that cannot be printed fails the run and replaces no file");
  app.add_flag("--no-cache", noCache,
               "Read every result file and keep nothing for the next run (default: keep what each file gave in the "
               "user's cache folder, and read again only the files that changed since the last run over the "
               "folder; the output is the same either way)");
  // Needs no folder: it ends the parsing as --help does.
  app.add_flag_callback(
         "--forget-caches",
         [&] {
           forgetCaches = true;
           throw CLI::Success();
         },
         "Remove the caches of result folders that no longer exist, then exit")
      ->trigger_on_parse();
  app.add_option("--report", reportFile,
                 "Write the disarm statistics with their charts to FILE (- for standard output) as one HTML page "
                 "(UTF-8); it is replaced like OUTPUT_FILE, just before it")
      ->option_text("FILE")
      ->check(NotEmpty)
      ->check(NoStreamName);

  TAnalysisOptions options;
  try {
    if (const std::optional<std::string> unknown = UnknownOption(app, argc, argv))
      throw CLI::ExtrasError("unknown option: " + *unknown, CLI::ExitCodes::ExtrasError);
    app.parse(argc, argv);
    options.ColumnOrder = ColumnNames();
    if (columnsOption->count() > 0) {
      std::optional<std::vector<std::string>> order = ParseColumnList(columns);
      if (!order)
        throw CLI::ValidationError("--columns", "must name each of the twelve columns once, by index (0 to 11) or "
                                                "name, or be empty: " + columns);
      options.ColumnOrder = std::move(*order);
    }
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error, console.Out, console.Err);
    // The Windows C runtime reads \" as a quote inside the argument: "C:\my results\" o.csv
    // arrives as one argument, which names no folder, and OUTPUT_FILE seems missing.
    if (status != 0 &&
        std::any_of(argv + 1, argv + argc, [](const char* argument) { return std::strstr(argument, "\" ") != nullptr; }))
      console.Err << "A \\ just before a closing quote joins two arguments into one: leave the trailing \\ out.\n";
    console.Out << std::flush;
    if (status == 0 && forgetCaches) return ForgetCaches(console);
    return status == 0 ? ExitSuccess : ExitUsage;
  }

  // Whatever stands in for a closed standard output would take the text without a word.
  if (!console.OutIsOpen && (summary || outputFile == "-" || reportFile == "-")) {
    ReportFailure(console.Err, summary ? "cannot write the summary: standard output is closed"
                                       : "cannot write to standard output: it is closed");
    return ExitRunFailed;
  }
  options.ResultDir = resultDir;
  options.Jobs = jobs;
  options.OutputFile = outputFile;
  options.CommaSeparated = separator == "comma";
  options.QuoteChar = quote == "single" ? '\'' : quote == "double" ? '"' : '\0';
  options.OutDate = outDate;
  options.OutHeader = outHeader;
  options.EscapeFormulas = escapeFormulas;
  if (!noCache) options.CacheFolder = UserCacheFolder();
  if (encoding == "utf-8") options.Encoding = TOutputEncoding::Utf8;
  if (encoding == "utf-8-sig") options.Encoding = TOutputEncoding::Utf8WithMark;

  const TStatusMode mode = quiet                  ? TStatusMode::Quiet
                           : console.ErrIsTerminal ? TStatusMode::Terminal
                                                   : TStatusMode::Lines;
  TCliProgress progress(console.Err, mode, console.ErrColumns);
  TDisarmStatistics statistics;
  if (summary || !reportFile.empty()) options.Statistics = &statistics;
  options.ReportFile = reportFile;
  // Before the files are put in place, so that a summary that cannot be printed replaces none.
  if (summary)
    options.BeforeSaving = [&] {
      progress.Finish();
      if (!(console.Out << CalibrationSummary(statistics) << std::flush))
        throw std::runtime_error("cannot write the summary to standard output");
    };
  try {
    const std::size_t resultFiles = RunAnalysis(options, progress);
    progress.Finish();
    // The empty output is right, but a mistyped folder should not pass unnoticed.
    if (resultFiles == 0 && !quiet)
      console.Err << "No result files (rep_*.htm*) were found in " << ReplaceControls(resultDir) << ".\n" << std::flush;
    return ExitSuccess;
  } catch (const EOutputRefused& error) {
    progress.Finish();
    ReportFailure(console.Err, Utf8ToNative(error.what()));
    return ExitUsage;
  } catch (const EBrelmError& error) {
    progress.Finish();
    ReportFailure(console.Err, Utf8ToNative(Location(error, error.what()) + error.what()));
  } catch (const std::exception& error) {
    progress.Finish();
    ReportFailure(console.Err, error.what());
  }
  return ExitRunFailed;
}
