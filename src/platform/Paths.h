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

// The executable's full path; argv0 made absolute when the system cannot tell.
std::string ExecutablePath(const char* argv0);

// The folder for the user's own settings of this program, created if missing ($XDG_CONFIG_HOME
// or ~/.config on Linux, %APPDATA%\brelm-unlock on Windows); empty when there is none.
std::string UserSettingsFolder();

// The folder for files the program makes for the user to look at and may lose, created if
// missing ($XDG_CACHE_HOME/brelm-unlock or ~/.cache/brelm-unlock on Linux,
// %LOCALAPPDATA%\brelm-unlock on Windows); empty when there is none.
std::string UserCacheFolder();
