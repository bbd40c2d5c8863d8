// The log file: the executable's path with the extension ".Log". The program writes no log;
// a file left at that path by an earlier version is deleted at every start.
#pragma once

#include <string>

extern std::string LogFileName;

// Sets LogFileName from the executable's path and deletes a file found there, without
// looking at the result of the deletion.
void InitializeDebugUnit(const std::string& executablePath);
