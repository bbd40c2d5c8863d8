#include <clocale>

#include "CommandLine.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, ""); // the terminal's encoding, for messages and column names
  return RunCommandLine(argc, argv, StandardConsole());
}
