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

class TOutputFile {
public:
  // Creates the file anew; an existing file is emptied. Others may read it while it is written.
  explicit TOutputFile(std::string fileName);
  // Writes out what is buffered and closes the file if Close was not reached (a failed run
  // keeps the lines it wrote); errors are not reported from here.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void WriteLine(std::string_view line);
  void Close();

private:
  void Flush();

  std::string Name;
  TFile File;
  std::string Buffer;
};
