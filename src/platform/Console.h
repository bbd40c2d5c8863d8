// The standard streams of the command line: whether standard error is a terminal, its width,
// and streams that show native (UTF-8 on Windows) text correctly on it. Redirected streams
// get the bytes as they are.
#pragma once

#include <ostream>
#include <string>

// Puts the null device on each standard stream that is closed, before the program opens any
// file: a file would otherwise take the free descriptor, and what is written to that stream
// would land in it. Called first in every program.
void ReserveStandardStreams();

// On Windows, a console that shows the streams as Unicode; on Linux, the locale's encoding.
void PrepareConsole();

std::ostream& StandardOutput();
std::ostream& StandardError();

// Whether the caller gave the program a standard output; asked before any file is opened, which
// could otherwise take the place of a closed one.
bool StandardOutputIsOpen();

bool StandardErrorIsTerminal();
// The width of the terminal on standard error in columns; 0 when unknown.
int StandardErrorColumns();

// The longest start of text, in the native encoding, that fills fewer than columns columns
// of a terminal; text itself when columns is 1 or less.
std::string FitToColumns(const std::string& text, int columns);
