// Reads a result file line by line, once, front to back. A line ends at a line feed, every
// carriage return is dropped wherever it stands, the last line needs no line feed, and a line
// of any length is read whole. The file is closed when the reader is destroyed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "FileSystem.h"

// The size of the buffer that a reader reads file through.
std::size_t ReadBufferSizeFor(const TFile& file);

class TLineReader {
public:
  // Raises EInOutError when the file cannot be opened or is no regular file.
  explicit TLineReader(const std::string& fileName);
  // Reads file, already opened for reading from fileName.
  TLineReader(const std::string& fileName, TFile file);
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // Reads the next line into line (its capacity is reused); false at the end of the file.
  // Raises EInOutError when the file cannot be read.
  bool ReadLine(std::string& line);

  // Where a line may need reading: the first place of a stretch of whole lines, line ends
  // included, that may matter, or npos when none does.
  using TCandidateSearch = std::size_t (*)(std::string_view wholeLines);
  // Passes over the lines ahead that search finds nothing in, without copying them, as if
  // ReadLine had read them: they count in LineNumber, and their bytes without line ends and
  // carriage returns are added to bytes. Stops at the start of the first line that search finds
  // a place in, or of a line the buffer does not hold whole, which ReadLine then reads; false
  // when the file has ended. Raises EInOutError when the file cannot be read.
  bool SkipLines(TCandidateSearch search, std::size_t& bytes);

  // 1-based number of the line read last, or being read; 0 before the first.
  int LineNumber() const { return Lines; }
  const std::string& FileName() const { return Name; }

private:
  bool Fill();

  std::string Name;
  TFile File;
  std::size_t BufferSize;
  std::unique_ptr<char[]> Buffer; // not zero-filled: a reader is made for every file
                                  // and uses only the bytes it has read
  std::size_t Begin = 0; // unread bytes are Buffer[Begin, End)
  std::size_t End = 0;
  std::size_t WholeLinesEnd = 0; // just after the buffer's last line feed; 0 when it has none
  bool AtEnd = false;
  int Lines = 0;
};
