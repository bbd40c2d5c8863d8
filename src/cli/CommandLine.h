// The command-line front end: the arguments become TAnalysisOptions, the run reports its
// progress on stderr, and the outcome becomes the exit status. Texts from the engine are CP932;
// they are converted here, at the edge, for the terminal.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "AnalysisRunUnit.h"

enum TExitStatus { ExitSuccess = 0, ExitRunFailed = 1, ExitUsage = 2 };

// Where the front end writes, and what it knows of the error stream.
struct TConsole {
  std::ostream& Out; // help, version and the calibration summary
  std::ostream& Err; // progress and errors
  bool ErrIsTerminal = false;
  int ErrColumns = 0; // the terminal's width; 0 when unknown
  bool OutIsOpen = true; // false when the caller closed standard output
};

// The standard streams, with whether standard error is a terminal and how wide it is;
// outIsOpen as StandardOutputIsOpen gave it at the start.
TConsole StandardConsole(bool outIsOpen);

enum class TStatusMode {
  Quiet,    // nothing
  Terminal, // one line redrawn in place, in the terminal's encoding
  Lines     // every status text on a line of its own, in the terminal's encoding
};

// The run's window services for a terminal: status texts on the error stream, nothing else.
// A script tool must not beep, so PlayBeep is silent too.
class TCliProgress final : public TAnalysisProgress {
public:
  TCliProgress(std::ostream& err, TStatusMode mode, int columns) : Err(err), Mode(mode), Columns(columns) {}

  void EnableControls(bool) override {}
  void ShowStatus(const std::string& text) override;
  bool ShowsStatus() const override { return Mode != TStatusMode::Quiet; }
  void PumpMessages() override {}
  void PlayBeep() override {}

  // Ends a status line drawn in place, so that whatever follows starts on a line of its own.
  void Finish();

private:
  std::ostream& Err;
  TStatusMode Mode;
  int Columns;
  bool LineOpen = false;
};

// The value of --columns: comma-separated catalogue indices (0 to 11) and column names in the
// terminal's encoding, blanks around an item ignored. Gives the CP932 names in that order, or
// nothing when the list is neither empty nor a permutation of the twelve columns.
std::optional<std::vector<std::string>> ParseColumnList(std::string_view list);

// Parses argv, runs the analysis and returns the exit status (TExitStatus).
int RunCommandLine(int argc, const char* const* argv, const TConsole& console);
