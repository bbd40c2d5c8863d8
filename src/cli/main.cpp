#include "CommandLine.h"
#include "Console.h"
#include "FileSystem.h"

int main(int argc, char** argv) {
  const bool outIsOpen = StandardOutputIsOpen(); // first: no file may take its place before
  PrepareConsole(); // the terminal's encoding, for messages and column names
  RemoveTemporaryFilesOnInterrupt(); // an interrupted run leaves the old output as it was
  return RunCommandLine(argc, argv, StandardConsole(outIsOpen));
}
