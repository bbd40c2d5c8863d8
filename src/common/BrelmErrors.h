// The errors the engine raises. Every message is UTF-8 text, exactly as the tool shows it, so
// that it names a file as the system does, whatever characters the name holds.
// Errors raised while a file is read also carry where: the native path of the file and the
// 1-based number of the line on which the offending text was read (0 when no line applies;
// for a status table gathered over several lines, the line that ends the table).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class TFileReplacement;

class EBrelmError : public std::runtime_error {
public:
  explicit EBrelmError(const std::string& message) : std::runtime_error(message) {}

  const std::string& FileName() const { return File; }
  int LineNumber() const { return Line; }

  // The innermost reader knows the location best, so a location once set is kept.
  void SetLocation(std::string_view fileName, int lineNumber);

private:
  std::string File;
  int Line = 0;
};

// A text that had to be an integer and is not: "'%s' は整数ではありません", then note, which says
// more where the text alone would mislead. NUL bytes of the text appear as "?", so that the
// message survives being shown as a C string.
class EConvertError : public EBrelmError {
public:
  explicit EConvertError(std::string_view offendingText, std::string_view note = {});
};

// A file that exists but cannot be opened, read, created, written or replaced.
class EInOutError : public EBrelmError {
public:
  enum class TOperation { Open, Read, Create };
  // errorNumber is the system's code of the failed call (TSystemError); the message names the
  // file and the system's reason.
  EInOutError(TOperation operation, std::string_view fileName, int errorNumber);
  // A failed replacement of the file: the message names what failed, the folder or the rename,
  // and where the new content was kept when it was.
  EInOutError(std::string_view fileName, const TFileReplacement& failed);
  // A failure whose whole message is given (e.g. the settings file's "%s に書き込めません").
  EInOutError(std::string_view fileName, const std::string& message);
};

// Memory ran out while a file was read (a line too long for the memory the process may have):
// "メモリが足りません", at the file and line being read.
class EOutOfMemory : public EBrelmError {
public:
  EOutOfMemory(std::string_view fileName, int lineNumber);
};
