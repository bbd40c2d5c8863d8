// Files as the engine uses them: a regular file read front to back, a file created anew, and
// a file replaced whole in one step. Paths are native (UTF-8 on Windows). The
// functions report failure by their result and keep the system's error code, which
// SystemErrorText turns into the system's own words; raising errors is left to the caller.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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

// Whether path names a regular file or a link to one, in isRegular; false, with error set, when
// the system cannot tell (the path names nothing, or its folder may not be searched).
bool QueryIsRegularFile(const std::string& path, bool& isRegular, TSystemError& error);

// True when path names a regular file or a link to one; folders, pipes, sockets and devices
// are no files to read.
inline bool IsRegularFile(const std::string& path) {
  bool isRegular = false;
  TSystemError error = 0;
  return QueryIsRegularFile(path, isRegular, error) && isRegular;
}

// True when path names a folder or a link to one.
bool IsFolder(const std::string& path);

// True when path names what is neither a regular file nor a folder: a device, a pipe or a socket
// ("/dev/null", "NUL", "COM1"). Nothing written there is kept as a file.
bool IsSpecialFile(const std::string& path);

// True when path names a descriptor this process holds open: "-" for standard output, and on
// Linux every path that leads through /proc/self/fd ("/dev/stdout", "/dev/stderr", "/dev/fd/N",
// "/proc/self/fd/N"). Such an output is written where the descriptor stands, as a pipe is.
// IdentifyFile and IsSpecialFile take "-" for standard output too.
bool NamesOpenDescriptor(const std::string& path);

class TFolder;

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
  // The same for the entry name of folder.
  bool OpenForReading(const TFolder& folder, const std::string& name);
  // Creates a file that does not exist yet, for writing; other programs may read it meanwhile
  // but not write it.
  bool CreateNew(const std::string& path);
  // Opens an existing file or device for writing, without emptying it.
  bool OpenForWriting(const std::string& path);
  // Writes through a copy of the open descriptor that path names (NamesOpenDescriptor): from
  // where it stands, appending if it appends; nothing is opened anew or emptied.
  bool OpenNamedDescriptor(const std::string& path);

  // The number of bytes read into buffer, 0 at the end of the file, -1 on failure.
  std::ptrdiff_t Read(char* buffer, std::size_t size);
  bool WriteAll(std::string_view bytes);
  // Ends the file where the writes reached: what lay beyond is dropped.
  bool EndHere();
  // Returns once what was written is on the disk.
  bool WriteThrough();
  // Starts writing what was written so far through to the disk on a thread of its own, unless
  // one is under way, so that WriteThrough finds little left to wait for; true when it started.
  // WriteThrough reports what it meets. Linux; elsewhere false, and the system decides.
  bool StartWriteBehind();
  // Closes the file; false when the system reports an error on closing.
  bool Close();

  bool IsOpen() const { return Handle != Closed; }
  // The size of a file opened for reading, when it was opened.
  std::uint64_t SizeWhenOpened() const { return OpenedSize; }
  // The code of the last failed call of this object.
  TSystemError LastError() const { return Error; }

private:
  friend class TFileReplacement; // gives the temporary file the replaced file's owner and attributes

  // A write-through running beside the writes.
  struct TWriteBehind {
    std::thread Thread;
    std::atomic<bool> Done{false};
    TSystemError Error = 0; // of the first that failed
  };

  // Waits for the write-through under way, if any; false, with Error set, when one failed.
  bool FinishWriteBehind();

  static constexpr std::intptr_t Closed = -1;
  std::intptr_t Handle = Closed;
  TSystemError Error = 0;
  std::uint64_t OpenedSize = 0;
  std::unique_ptr<TWriteBehind> Behind; // made by the first StartWriteBehind
};

// Where a file lives, links followed: the device and inode on Linux, the volume serial number
// and file index on Windows. Two paths name the same file exactly when their identities agree.
struct TFileIdentity {
  std::uint64_t Volume = 0;
  std::uint64_t Index = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file or folder at path; false, with error set, when it cannot be had.
bool IdentifyFile(const std::string& path, TFileIdentity& identity, TSystemError& error);

// What tells one state of a file from another without reading it: its size, its times of last
// modification and of last change of its contents or attributes (nanoseconds since 1970,
// as fine as the system keeps them), and its identity. A file written again, or another file
// put under the same name, has another stamp; on Windows the change time is that of NTFS.
struct TFileStamp {
  std::uint64_t Size = 0;
  std::int64_t Modified = 0;
  std::int64_t Changed = 0;
  TFileIdentity Identity;
  bool operator==(const TFileStamp&) const = default;
};

// Puts the file at from in the place of to, which may exist, in one step, on one file system;
// nothing is written through to the disk.
bool MoveFileOver(const std::string& from, const std::string& to, TSystemError& error);

// The size of the file at path, links followed; 0 when it cannot be had.
std::uint64_t FileSizeOrZero(const std::string& path);

// A folder whose entries are reached by name, for a run over many files in it: on Linux it is
// held open, so that each open or look-up walks one name instead of the folder's whole path.
// On Windows, and where the folder cannot be opened, a name is joined to the path.
class TFolder {
public:
  explicit TFolder(std::string path);
  ~TFolder();
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;

  const std::string& Path() const { return FolderPath; }
  // As FileSizeOrZero for the entry name.
  std::uint64_t FileSizeOrZero(const std::string& name) const;
  // The stamp of the regular file name, links followed; false, with error set, when it cannot
  // be had, or with error 0 when name is something other than a regular file, whose identity
  // alone stamp then holds.
  bool StampFile(const std::string& name, TFileStamp& stamp, TSystemError& error) const;
  // The names of the folder's entries, as ListFolder (FolderListing.h) gives them. On Windows the
  // same pass reads the stamps of its files, which StampFile then gives without another one.
  bool List(std::vector<std::string>& names, TSystemError& error) const;

private:
  friend class TFile;
  // Windows: reads the names of the folder's entries (into names, if any) and the stamps of its
  // regular files (into stamps, sorted by name) in one pass; false, with error, when the folder
  // cannot be opened or read.
  bool ReadEntries(std::vector<std::string>* names, std::vector<std::pair<std::string, TFileStamp>>& stamps,
                   TSystemError& error) const;
  // Windows: the stamp of name among those listed, the folder listed first if it was not.
  const TFileStamp* ListedStamp(const std::string& name) const;

  std::string FolderPath;
  std::intptr_t Handle = -1; // Linux: the folder's descriptor, or -1
  // Windows: read by List or at the first StampFile, since opening each file to ask costs far
  // more.
  mutable std::once_flag StampsListed;
  mutable std::vector<std::pair<std::string, TFileStamp>> ListedStamps;
};

// A file written under a temporary name, which then takes the target's place: readers, and a
// program killed part-way, see the old file or the new one, never a part. Dropped without
// Commit, the temporary file is removed and the target stays as it was. When the target is a
// symbolic link, the file it points to is written (created, when the link dangles) and the
// link stays. A target that is a device or a pipe (/dev/null) is written directly; so is an
// open descriptor (NamesOpenDescriptor), through a copy of it.
// The temporary file is renamed over the target only when the rename keeps all the target has:
// on Linux its owner, group, mode, ACLs and extended attributes, which the temporary file is
// given first; on Windows its attributes and security (ReplaceFileW). Otherwise (another
// owner, a second hard link, a folder that takes no new file, a refused rename) the complete
// new content is copied over the target in place and written through; the temporary file then
// lies beside the target, or in the user's cache folder when the target's folder takes no
// file. Should that copy fail part-way, the temporary file is kept and KeptFile names it.
class TFileReplacement {
public:
  // What failed, for the message.
  enum class TStep {
    Create,     // the temporary file cannot be made (FailedFolder says where), or the target is a folder
    Write,      // the existing target may not be written, or writing the temporary file failed
    Rename,     // putting the temporary file in the target's place
    CopyInPlace // copying the new content over the target
  };

  TFileReplacement() = default;
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Creates the temporary file; fails when the target may not be written, or is new and its
  // folder takes no new file.
  bool Begin(const std::string& path);
  bool Write(std::string_view bytes);
  // Writes the file through to the disk and puts it in the target's place; returns once the
  // new content, and where it lies, are on the disk.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Discard();

  TSystemError LastError() const { return Error; }
  TStep FailedStep() const { return Step; }
  // The folder that took no new file, when that is what failed; else empty.
  const std::string& FailedFolder() const { return RefusingFolder; }
  // The temporary file left with the whole new content when the target may hold part of it or
  // none (a failed copy in place; on Windows, a replacement that removed the target); else empty.
  const std::string& KeptFile() const { return Kept; }

private:
  // Begin for a path that names no open descriptor: a file, a link or a device. Each system's own.
  bool BeginFile(const std::string& path);
  // Takes the file's error, discards the replacement and returns false.
  bool DiscardAndFail();
  // Creates the temporary file in folder under a name no file has; false, with Error set, when
  // the folder takes none.
  bool CreateTemporaryIn(const std::string& folder);
  // Creates the temporary file beside the target, or, for an existing target whose folder takes
  // no new file, in the user's cache folder (the target is then written in place).
  bool CreateTemporaryFor(bool targetExists);
  // Gives the temporary file what the target has that a rename must keep; false when it cannot.
  bool TakeOverAttributes();
  // Copies the complete temporary file over the target; on failure the temporary file is kept.
  bool CopyOverTarget();
  // The temporary file is gone or has taken the target's place.
  void ForgetTemporary();

  TFile File;
  std::string Target;    // the file replaced: a link's final target, else the path itself
  std::string Temporary; // empty when the target is written directly
  bool Exists = false;   // the target existed when the replacement began
  bool InPlace = false;  // the target is written over, not renamed over
  std::uint32_t FileAttributes = 0; // the replaced file's FILE_ATTRIBUTE_* bits (Windows only)
  int CleanupSlot = -1;
  std::uint64_t WrittenSinceWriteBehind = 0;
  TSystemError Error = 0;
  TStep Step = TStep::Create;
  std::string RefusingFolder;
  std::string Kept;
};

// The file that writing to path creates or changes: a symbolic link's final target, however
// many links lead there and whether or not it exists yet, else path itself. False, with error
// set, for a link that loops.
bool FollowLinks(const std::string& path, std::string& target, TSystemError& error);

// Replaces the contents of the file at path with contents, as TFileReplacement does; on failure
// replacement tells what failed.
bool ReplaceFileContents(const std::string& path, std::string_view contents, TFileReplacement& replacement);

// From now on, an interruption (Ctrl+C, SIGTERM, a closed pipe) first removes the temporary
// files of the replacements under way, then ends the program as it would have ended. Signals
// that do not end the program when this is called (the caller ignores them, or another handler
// has them) are left as they are. On Linux, a file that grows past the size limit (ulimit -f)
// then fails its write with EFBIG instead of ending the program. For a program whose
// interruption has no other handler.
void RemoveTemporaryFilesOnInterrupt();

// Removes the temporary files of the replacements under way, for a program about to be ended
// from outside (the session ends). Safe in a signal handler. On Windows a file still open goes
// when its last handle closes, at the latest with the process.
void RemoveTemporaryFilesNow();

// Deletes the regular file or link at path; what happens is not reported.
void DeleteFileIfPresent(const std::string& path);

// True when the program may create files in folder.
bool IsWritableFolder(const std::string& folder);
