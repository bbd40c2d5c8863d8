// The program's start before any window exists: the settings file's and the log file's paths,
// both derived from the executable's own path, in that order, and the stale log file removed.
#pragma once

#include <string>

// Sets IniFileName (SettingsFilePath), then LogFileName, deleting a stale log file.
void StartUnits(const std::string& executablePath);
