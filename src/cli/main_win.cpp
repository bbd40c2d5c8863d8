// Windows hands the arguments over as UTF-16; the program takes them as UTF-8, its native
// encoding there, so that folder names in any script work whatever the code page.
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "Console.h"
#include "FileSystem.h"
#include "WideText_win.h"

int wmain(int argc, wchar_t** argv) {
  const bool outIsOpen = StandardOutputIsOpen(); // before the null device takes its place
  ReserveStandardStreams(); // before any file is opened
  PrepareConsole();
  RemoveTemporaryFilesOnInterrupt(); // an interrupted run leaves the old output as it was
  std::vector<std::string> arguments;
  // "/?" asks for help, as with every Windows tool.
  for (int i = 0; i < argc; ++i) arguments.push_back(i > 0 && std::wstring_view(argv[i]) == L"/?" ? "--help" : WideToNative(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return RunCommandLine(argc, pointers.data(), StandardConsole(outIsOpen));
}
