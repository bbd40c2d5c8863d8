#include "CommandLine.h"
#include "Console.h"
#include "FileSystem.h"

int main(int argc, char** argv) {
  const bool outIsOpen = StandardOutputIsOpen(); // before the null device takes its place
  ReserveStandardStreams(); // before any file is opened
  PrepareConsole(); // the terminal's encoding, for messages and column names
  RemoveTemporaryFilesOnInterrupt(); // an interrupted run leaves the old output as it was
  return RunCommandLine(argc, argv, StandardConsole(outIsOpen));
}
