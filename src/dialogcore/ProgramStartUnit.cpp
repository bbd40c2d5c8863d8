/*
 * Fixes the settings path and prepares the debug unit from the executable's path, preferring a
 * settings file beside the program to one in the user's folder.
 */
#include "ProgramStartUnit.h"

#include "DebugUnit.h"
#include "DialogSettingsUnit.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"

void StartUnits(const std::string& executablePath) {
  IniFileName = SettingsFilePath(executablePath);
  InitializeDebugUnit(executablePath);
}

std::string SettingsFilePath(const std::string& executablePath,
                             const std::function<bool(const std::string&)>& canWrite) {
  const std::string path = ChangeFileExt(executablePath, ".Ini");
  const std::string folder = FolderOfFile(path);
  // A file kept beside a program on a read-only share is still the user's settings.
  if (IsRegularFile(path) || canWrite(folder.empty() ? "." : folder)) return path;
  const std::string userFolder = UserSettingsFolder();
  return userFolder.empty() ? path : JoinPath(userFolder, path.substr(FileNameStart(path)));
}
