/*
 * Turns the executable's path into the log's path, then deletes that file.
 */
#include "DebugUnit.h"

#include "FileSystem.h"
#include "Morvik_Function_Unit.h"

std::string LogFileName;

void InitializeDebugUnit(const std::string& executablePath) {
  LogFileName = ChangeFileExt(executablePath, ".Log");
  DeleteFileIfPresent(LogFileName);
}
