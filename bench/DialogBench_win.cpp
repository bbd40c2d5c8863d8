// The whole run with the Windows dialog's progress, against the same run with a progress that
// does nothing, in one process, on a folder of result files made beforehand (brelm-corpus): the
// dialog's status texts, repaints and message handling may cost at most a fifth more. The
// rounds alternate, and each figure is the median of its rounds. The dialog's output is kept
// as OUT_DIR\dialog.csv, so that a script can compare it with the command line's. With
// --from-cache, every run is a re-run that takes the files from the program's own cache, as the
// dialog does, filled by a run beforehand; its share is then only shown. Run under Wine with a
// display:
//
//   brelm-windows-dialog-bench.exe [--from-cache] RESULT_DIR OUT_DIR [ROUNDS]
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "AnalysisRunUnit.h"
#include "DelimitedOutput.h"
#include "MainUnit_win.h"
#include "Morvik_Function_Unit.h"
#include "NoProgress.h"
#include "Paths.h"
#include "WideText_win.h"
#include "WindowsDesktopServices_win.h"

namespace {

constexpr double AllowedRatio = 1.2;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(NativeToWide(path).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring StatusText(HWND statusBar) {
  const auto length = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(length + 1u, L'\0');
  SendMessageW(statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  const bool fromCache = argc > 1 && std::wstring_view(argv[1]) == L"--from-cache";
  if (fromCache) {
    --argc;
    ++argv;
  }
  if (argc < 3 || argc > 4) {
    std::fputs("usage: brelm-windows-dialog-bench [--from-cache] RESULT_DIR OUT_DIR [ROUNDS]\n", stderr);
    return 2;
  }
  const std::string outDir = WideToNative(argv[2]);
  const int rounds = argc == 4 ? std::max(1, _wtoi(argv[3])) : 5;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  IniFileName = outDir + "\\brelm-unlock.Ini";
  // The program's own beep, as the dialog plays it.
  TWindowsDesktopServices desktop;
  SetDesktopServices(&desktop);

  TMainForm form;
  form.Show();
  form.RepaintAndHandleMessages();

  TAnalysisOptions options;
  options.ResultDir = WideToNative(argv[1]);
  options.OutDate = true;
  options.ColumnOrder = ColumnNames();
  const std::string quietFile = outDir + "\\quiet.csv", dialogFile = outDir + "\\dialog.csv";
  TNoProgress noProgress;
  std::size_t files = 0, filesFromCache = 0;
  if (fromCache) {
    options.CacheFolder = UserCacheFolder();
    options.FilesFromCache = &filesFromCache;
  }
  // Each run of the rounds took every file from the cache, or there is none.
  const auto tookAllFromCache = [&] { return !fromCache || filesFromCache == files; };
  std::vector<double> quiet, dialog;
  try {
    if (fromCache) {
      options.OutputFile = quietFile;
      RunAnalysis(options, noProgress); // fills the cache
    }
    for (int round = 0; round < rounds; ++round) {
      options.OutputFile = quietFile;
      quiet.push_back(Seconds([&] { files = RunAnalysis(options, noProgress); }));
      bool cached = tookAllFromCache();
      options.OutputFile = dialogFile;
      // Up to the last text shown, as the dialog ends its run.
      dialog.push_back(Seconds([&] {
        RunAnalysis(options, form.RunProgress());
        form.RunProgress().EndRun();
      }));
      cached = cached && tookAllFromCache();
      form.RunProgress().EnableControls(true);
      if (!cached) {
        std::fprintf(stderr, "a re-run read %zu of %zu files again instead of taking them from the cache\n",
                     files - filesFromCache, files);
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the run failed: %s\n", error.what());
    return 1;
  }
  SetDesktopServices(nullptr);

  // The dialog's run wrote the same bytes, and its last text reached the status bar.
  const std::string written = FileBytes(dialogFile);
  if (written.empty() || written != FileBytes(quietFile)) {
    std::fputs("the dialog's output differs from the silent run's\n", stderr);
    return 1;
  }
  if (const std::wstring shown = StatusText(form.m_StatusBar); shown.find(L"dialog.csv") == std::wstring::npos) {
    std::fprintf(stderr, "the status bar shows \"%s\", not the run's last text\n", WideToNative(shown).c_str());
    return 1;
  }

  const double ratio = Median(dialog) / Median(quiet);
  std::printf("%zu lines, median of %d rounds\n", static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')),
              rounds);
  std::printf("progress that does nothing: %.3f s\n", Median(quiet));
  std::printf("the Windows dialog:         %.3f s\n", Median(dialog));
  // A re-run of a small folder takes a few tens of milliseconds, beside which the few that Wine
  // takes to disable the controls and paint them once make no share worth a target: its target
  // is the command line's time (see run-windows-dialog-bench.sh).
  if (fromCache) {
    std::printf("dialog / nothing: %.2f\n", ratio);
    return 0;
  }
  std::printf("dialog / nothing: %.2f   target <= %.1f: %s\n", ratio, AllowedRatio,
              ratio <= AllowedRatio ? "PASS" : "FAIL");
  return ratio <= AllowedRatio ? 0 : 1;
}
