// Paths as the system spells them: separators, the program's own file and the user's
// settings folder. Paths are native byte strings (UTF-8 on Windows).
#pragma once

#include <string>
#include <string_view>

// Joins a folder and a name with the native separator.
std::string JoinPath(const std::string& dir, const std::string& name);

// Where the last component of path starts: after its last separator (on Windows also after a
// drive's ":"), or 0 when there is none.
std::size_t FileNameStart(std::string_view path);

// True when path, on Windows, holds a ":" other than the one after a drive letter: NTFS would
// write to a hidden stream of the file named before it. Always false on Linux.
bool NamesAStream(std::string_view path);

// The name of the entry that opening path reaches in its folder: its last component, on Windows
// without the dots and spaces at its end, which Windows drops ("same.csv." opens "same.csv")
// unless path starts with "\\?\".
std::string_view OpenedFileName(std::string_view path);

// True when the last component of path, on Windows, is a device's name with an extension
// ("COM1.csv", "aux.txt"), which Windows may open as the device itself. Always false on Linux.
bool NamesDeviceWithExtension(std::string_view path);

// The executable's full path; argv0 made absolute when the system cannot tell.
std::string ExecutablePath(const char* argv0);

// The folder for the user's own settings of this program, created if missing ($XDG_CONFIG_HOME
// or ~/.config on Linux, %APPDATA%\brelm-unlock on Windows); empty when there is none.
std::string UserSettingsFolder();

// The folder for files the program makes for the user to look at and may lose, created if
// missing ($XDG_CACHE_HOME/brelm-unlock or ~/.cache/brelm-unlock on Linux,
// %LOCALAPPDATA%\brelm-unlock on Windows); empty when there is none.
std::string UserCacheFolder();
