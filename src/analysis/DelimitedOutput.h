// The delimited output file: the column catalogue and a file written line by line through a
// buffer, each line followed by CR LF. Every failure raises EInOutError naming the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

// The twelve output columns in catalogue order, CP932.
const std::vector<std::string>& ColumnNames();

// The parts of text between its commas; a text without a comma is one part.
std::vector<std::string> SplitAtCommas(std::string_view text);

// The output file, written under a temporary name and put in place of the named file only by
// Close: until then, and after any failure, the file of that name stays as it was.
class TOutputFile {
public:
  // Creates the temporary file; raises at once when the output cannot be created there.
  explicit TOutputFile(std::string fileName);
  // Without Close, the temporary file is removed and the lines written are dropped.
  ~TOutputFile() = default;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void WriteLine(std::string_view line);
  // Writes bytes as they are: lines that already end with CR LF, or a whole text.
  void WriteLines(std::string_view lines);
  // Writes out what is buffered, so that Close has only the file to put in place.
  void Flush();
  // Writes out what is buffered and puts the file in place.
  void Close();

private:
  [[noreturn]] void RaiseWriteError() const;

  std::string Name;
  TFileReplacement File;
  std::string Buffer;
};
