// The program's start before the application object exists: the settings file's and the log
// file's paths, both derived from the executable's own path, and the stale log file removed.
#pragma once

#include <string>

// Sets IniFileName (SettingsFilePath), then LogFileName, deleting a stale log file.
void StartUnits(const std::string& executablePath);
