// Listing a folder's entries and ordering their names as the system's file dialogs do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names (no folder) of every entry of dir except "." and "..", files and folders alike,
// in the order the file system reports them. A folder that does not exist or cannot be read
// gives an empty list. Nothing is opened but the folder itself.
std::vector<std::string> ListFolder(const std::string& dir);

// Orders two file names as text with letter case ignored (on Windows, by the user's locale):
// below 0, 0 or above 0.
int CompareFileNames(std::string_view a, std::string_view b);
