// Listing a folder's entries, in place of the Windows wildcard search.
#pragma once

#include <string>
#include <vector>

// The names (no folder) of every entry of dir except "." and "..", files and folders alike,
// in byte order. A folder that does not exist or cannot be read gives an empty list.
std::vector<std::string> ListFolder(const std::string& dir);

// Joins a folder and a name with the native separator.
std::string JoinPath(const std::string& dir, const std::string& name);
