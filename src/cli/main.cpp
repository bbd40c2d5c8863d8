#include "CommandLine.h"
#include "Console.h"

int main(int argc, char** argv) {
  PrepareConsole(); // the terminal's encoding, for messages and column names
  return RunCommandLine(argc, argv, StandardConsole());
}
