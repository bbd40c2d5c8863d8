// The program's start: before the application object exists, the settings file's and the log
// file's paths, both derived from the executable's own path, and the stale log file removed;
// once it exists, what the application object needs before the first window is built.
#pragma once

#include <string>

class QApplication;

// Sets IniFileName (SettingsFilePath), then LogFileName, deleting a stale log file.
void StartUnits(const std::string& executablePath);

// Loads Qt's own Japanese texts (qtbase_ja), so that the standard dialogs and buttons speak the
// language of the windows around them. Sets no application display name: Qt would append it
// to every window title; the error boxes carry the application title themselves.
void InitializeApplication(QApplication& application);
