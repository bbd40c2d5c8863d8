#include "DebugUnit.h"

#include <unistd.h>

#include "Morvik_Function_Unit.h"

std::string LogFileName;

void InitializeDebugUnit(const std::string& executablePath) {
  LogFileName = ChangeFileExt(executablePath, ".Log");
  // unlink, not remove: a folder of that name is no log file.
  ::unlink(LogFileName.c_str());
}
