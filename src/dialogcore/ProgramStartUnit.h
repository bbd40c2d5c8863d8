// The program's start before any window exists: the settings file's and the log file's paths,
// both derived from the executable's own path, in that order, and the stale log file removed.
#pragma once

#include <functional>
#include <string>

#include "FileSystem.h"

// Sets IniFileName (SettingsFilePath), then LogFileName, deleting a stale log file.
void StartUnits(const std::string& executablePath);

// Where the settings file lives: the executable's path with the extension ".Ini" whenever a
// file is there, even in a folder that cannot be written, or the folder can take a new one;
// otherwise a file of that name in the user's settings folder (UserSettingsFolder), if any.
// canWrite tells whether a folder can take a new file.
std::string SettingsFilePath(const std::string& executablePath,
                             const std::function<bool(const std::string&)>& canWrite = IsWritableFolder);
