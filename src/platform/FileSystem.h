// Files as the engine uses them: a regular file read front to back, an output file created
// anew, and a small file replaced whole in one step. Paths are native (UTF-8 on Windows). The
// functions report failure by their result and keep the system's error code, which
// SystemErrorText turns into the system's own words; raising errors is left to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The error code of a failure: errno on Linux, GetLastError() on Windows.
using TSystemError = int;

// The system's description of error, in the native encoding.
std::string SystemErrorText(TSystemError error);

// The code of a file too large to be handled, for errors the program itself detects.
extern const TSystemError FileTooLargeError;

// The code of a folder that does not exist, for errors the program itself detects.
extern const TSystemError MissingFolderError;

// True for the codes of a path that names nothing.
bool IsMissingFileError(TSystemError error);

// True when path names a regular file or a link to one; folders, pipes, sockets and devices
// are no files to read.
bool IsRegularFile(const std::string& path);

// True when path names a folder or a link to one.
bool IsFolder(const std::string& path);

// One open file, closed when the object goes. Move-only.
class TFile {
public:
  TFile() = default;
  ~TFile();
  TFile(TFile&& other) noexcept;
  TFile& operator=(TFile&& other) noexcept;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Opens an existing regular file for reading. Anything else fails at once (a named pipe or
  // a device is never waited on), with the code of a missing file when path names no file.
  bool OpenForReading(const std::string& path);
  // Creates path anew for writing, emptying an existing file; other programs may read it
  // meanwhile but not write it.
  bool Create(const std::string& path);

  // The number of bytes read into buffer, 0 at the end of the file, -1 on failure.
  std::ptrdiff_t Read(char* buffer, std::size_t size);
  bool WriteAll(std::string_view bytes);
  // Closes the file; false when the system reports an error on closing.
  bool Close();

  bool IsOpen() const { return Handle != Closed; }
  // The size of a file opened for reading, when it was opened.
  std::uint64_t SizeWhenOpened() const { return OpenedSize; }
  // The code of the last failed call of this object.
  TSystemError LastError() const { return Error; }

private:
  static constexpr std::intptr_t Closed = -1;
  std::intptr_t Handle = Closed;
  TSystemError Error = 0;
  std::uint64_t OpenedSize = 0;
};

// Replaces the contents of the file at path with contents in one step: other readers see the
// old file or the new one, never a part. A new file gets the usual mode, a replaced one keeps
// its own; when path is a symbolic link, the file it points to is replaced and the link stays.
// An existing file that may not be written stays as it is. Returns false, and leaves no
// temporary file behind, on any failure.
bool ReplaceFileContents(const std::string& path, std::string_view contents);

// Deletes the regular file or link at path; what happens is not reported.
void DeleteFileIfPresent(const std::string& path);

// True when the program may create files in folder.
bool IsWritableFolder(const std::string& folder);
