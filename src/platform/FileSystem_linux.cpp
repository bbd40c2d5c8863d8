#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "FolderListing.h"
#include "Paths.h"
#include "TemporaryFiles.h"

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

template <class TCall>
auto RetryOnSignal(TCall call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

bool WriteAllTo(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = RetryOnSignal([&] { return ::write(descriptor, bytes.data(), bytes.size()); });
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The names of the extended attributes of a file (ACLs among them), with their values.
using TAttributes = std::vector<std::pair<std::string, std::string>>;

// Reads the attributes of the open file; a file system without them has none.
bool ReadAttributes(int descriptor, TAttributes& attributes) {
  attributes.clear();
  std::string names;
  for (;;) {
    const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(descriptor, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return false; // ERANGE: the list grew meanwhile
  }
  for (std::size_t start = 0; start < names.size();) {
    const std::string name = names.c_str() + start;
    start += name.size() + 1;
    std::string value;
    for (;;) {
      const ssize_t size = ::fgetxattr(descriptor, name.c_str(), nullptr, 0);
      if (size < 0) return false;
      value.resize(static_cast<std::size_t>(size));
      const ssize_t got = ::fgetxattr(descriptor, name.c_str(), value.data(), value.size());
      if (got >= 0) {
        value.resize(static_cast<std::size_t>(got));
        break;
      }
      if (errno != ERANGE) return false;
    }
    attributes.emplace_back(name, std::move(value));
  }
  return true;
}

// Makes the attributes of the open file those given: a folder's default ACL, for one, gives a
// new file an ACL the replaced file may not have had.
bool SetAttributes(int descriptor, const TAttributes& wanted) {
  TAttributes present;
  if (!ReadAttributes(descriptor, present)) return false;
  for (const auto& attribute : present) {
    const std::string& name = attribute.first;
    if (std::none_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == name; }) &&
        ::fremovexattr(descriptor, name.c_str()) != 0)
      return false;
  }
  for (const auto& [name, value] : wanted)
    if (::fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  return true;
}

// Writes a folder's entries through to the disk, so that a rename in it outlasts a power cut.
bool WriteFolderThrough(const std::string& folder) {
  const int descriptor =
      RetryOnSignal([&] { return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0) return false;
  // Some file systems flush no folders, and say so.
  const bool flushed = RetryOnSignal([&] { return ::fsync(descriptor); }) == 0 || errno == EINVAL;
  const TSystemError error = errno;
  ::close(descriptor);
  errno = error;
  return flushed;
}

// The descriptor of this process that path names (see NamesOpenDescriptor), or -1.
int NamedDescriptor(const std::string& path) {
  if (path == "-") return STDOUT_FILENO;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path descriptors = fs::canonical("/proc/self/fd", error);
  if (error) return -1;
  fs::path current = fs::absolute(path, error);
  // Links are followed one at a time: the entries of the descriptor folder are links to the
  // open files, and only the folder tells them apart.
  for (int step = 0; !error && step < 40; ++step) {
    const fs::path folder = fs::weakly_canonical(current.parent_path(), error);
    if (error) return -1;
    if (folder == descriptors) {
      const std::string name = current.filename().string();
      int descriptor = -1;
      const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
      return failed == std::errc() && end == name.data() + name.size() ? descriptor : -1;
    }
    const fs::path target = fs::read_symlink(current, error);
    current = target.is_absolute() ? target : folder / target;
  }
  return -1;
}

// stat, with "-" for standard output.
int StatPath(const std::string& path, struct stat& info) {
  return path == "-" ? ::fstat(STDOUT_FILENO, &info) : ::stat(path.c_str(), &info);
}

void RemoveTemporariesAndRaise(int signal) {
  RemoveTemporaryFilesNow();
  // The handler was reset on entry: raised again, the signal does what it did before.
  ::raise(signal);
}

bool HasDefaultAction(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

} // namespace

const TSystemError FileTooLargeError = EFBIG;
const TSystemError MissingFolderError = ENOENT;

bool IsMissingFileError(TSystemError error) { return error == ENOENT; }

std::string SystemErrorText(TSystemError error) { return std::strerror(error); }

bool QueryIsRegularFile(const std::string& path, bool& isRegular, TSystemError& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = errno;
    return false;
  }
  isRegular = S_ISREG(info.st_mode);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSpecialFile(const std::string& path) {
  struct stat info {};
  return StatPath(path, info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool NamesOpenDescriptor(const std::string& path) { return NamedDescriptor(path) >= 0; }

TFile::~TFile() {
  FinishWriteBehind();
  if (IsOpen()) ::close(Descriptor(Handle));
}

TFile::TFile(TFile&& other) noexcept
    : Handle(other.Handle), Error(other.Error), OpenedSize(other.OpenedSize), Behind(std::move(other.Behind)) {
  other.Handle = Closed;
}

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    FinishWriteBehind();
    if (IsOpen()) ::close(Descriptor(Handle));
    Handle = other.Handle;
    Error = other.Error;
    OpenedSize = other.OpenedSize;
    Behind = std::move(other.Behind);
    other.Handle = Closed;
  }
  return *this;
}

namespace {

// Opens the regular file at path, relative to the folder descriptor (AT_FDCWD: the current
// folder), for reading; gives its descriptor and size, or -1 with error set. Non-blocking, so
// that opening a named pipe never waits for a writer; the file type is then checked on the open
// descriptor itself. Only regular files are kept, which reads never leave waiting, so the flag
// can stay.
int OpenRegularFile(int folder, const char* path, std::uint64_t& size, TSystemError& error) {
  const int descriptor = RetryOnSignal([&] { return ::openat(folder, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (descriptor < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(descriptor);
    return -1;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return descriptor;
}

// The descriptor and path by which a call reaches the entry name of a folder: the name itself
// from the folder's descriptor, or the joined path from the current folder.
class TFolderEntry {
public:
  TFolderEntry(std::intptr_t folder, const std::string& folderPath, const std::string& name)
      : Folder(folder >= 0 ? Descriptor(folder) : AT_FDCWD),
        Joined(folder >= 0 ? std::string() : JoinPath(folderPath, name)), Path(folder >= 0 ? name.c_str() : Joined.c_str()) {}

  const int Folder;
  const std::string Joined;
  const char* const Path;
};

} // namespace

bool TFile::OpenForReading(const std::string& path) {
  const int descriptor = OpenRegularFile(AT_FDCWD, path.c_str(), OpenedSize, Error);
  if (descriptor < 0) return false;
  Handle = descriptor;
  return true;
}

bool TFile::OpenForReading(const TFolder& folder, const std::string& name) {
  const TFolderEntry entry(folder.Handle, folder.FolderPath, name);
  const int descriptor = OpenRegularFile(entry.Folder, entry.Path, OpenedSize, Error);
  if (descriptor < 0) return false;
  Handle = descriptor;
  return true;
}

bool TFile::CreateNew(const std::string& path) {
  // The kernel applies the process's file mask to the mode.
  const int descriptor =
      RetryOnSignal([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
  if (descriptor < 0) {
    Error = errno;
    return false;
  }
  Handle = descriptor;
  return true;
}

bool TFile::OpenForWriting(const std::string& path) {
  // Non-blocking, so that a pipe nobody reads fails at once instead of waiting for a reader;
  // writes then block again, as on a file.
  const int descriptor = RetryOnSignal([&] { return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); });
  if (descriptor < 0 || ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    Error = errno;
    if (descriptor >= 0) ::close(descriptor);
    return false;
  }
  Handle = descriptor;
  return true;
}

bool TFile::OpenNamedDescriptor(const std::string& path) {
  const int named = NamedDescriptor(path);
  const int flags = named < 0 ? -1 : ::fcntl(named, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    Error = EBADF;
    return false;
  }
  // Above the standard descriptors, should one of them be closed.
  const int descriptor = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
  if (descriptor < 0) {
    Error = errno;
    return false;
  }
  Handle = descriptor;
  return true;
}

std::ptrdiff_t TFile::Read(char* buffer, std::size_t size) {
  const ssize_t got = RetryOnSignal([&] { return ::read(Descriptor(Handle), buffer, size); });
  if (got < 0) Error = errno;
  return got;
}

bool TFile::WriteAll(std::string_view bytes) {
  if (WriteAllTo(Descriptor(Handle), bytes)) return true;
  Error = errno;
  return false;
}

bool TFile::WriteThrough() {
  // The system reports a failed write-back once, maybe to the write-through beside the writes.
  if (!FinishWriteBehind()) return false;
  if (RetryOnSignal([&] { return ::fdatasync(Descriptor(Handle)); }) == 0) return true;
  Error = errno;
  return false;
}

bool TFile::StartWriteBehind() {
  if (!Behind) Behind = std::make_unique<TWriteBehind>();
  if (Behind->Thread.joinable()) {
    if (!Behind->Done) return false;
    Behind->Thread.join();
  }
  Behind->Done = false;
  try {
    Behind->Thread = std::thread([descriptor = Descriptor(Handle), behind = Behind.get()] {
      if (RetryOnSignal([&] { return ::fdatasync(descriptor); }) != 0 && behind->Error == 0) behind->Error = errno;
      behind->Done = true;
    });
  } catch (const std::system_error&) {
    return false; // WriteThrough does it all
  }
  return true;
}

bool TFile::FinishWriteBehind() {
  if (!Behind) return true;
  if (Behind->Thread.joinable()) Behind->Thread.join();
  if (Behind->Error == 0) return true;
  Error = Behind->Error;
  return false;
}

bool TFile::EndHere() {
  const off_t end = ::lseek(Descriptor(Handle), 0, SEEK_CUR);
  if (end >= 0 && RetryOnSignal([&] { return ::ftruncate(Descriptor(Handle), end); }) == 0) return true;
  Error = errno;
  return false;
}

bool TFile::Close() {
  FinishWriteBehind();
  const int descriptor = Descriptor(Handle);
  Handle = Closed;
  // After EINTR the descriptor is closed all the same on Linux.
  if (::close(descriptor) == 0 || errno == EINTR) return true;
  Error = errno;
  return false;
}

bool IdentifyFile(const std::string& path, TFileIdentity& identity, TSystemError& error) {
  struct stat info {};
  if (StatPath(path, info) != 0) {
    error = errno;
    return false;
  }
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

// The stamp of a regular file from its status; false, with error 0 and the identity alone, for
// anything else.
bool StampOf(const struct stat& info, TFileStamp& stamp, TSystemError& error) {
  const TFileIdentity identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  if (!S_ISREG(info.st_mode)) {
    stamp = {.Identity = identity};
    error = 0;
    return false;
  }
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  stamp = {static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), identity};
  return true;
}

bool MoveFileOver(const std::string& from, const std::string& to, TSystemError& error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error = errno;
  return false;
}

std::uint64_t FileSizeOrZero(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

TFolder::TFolder(std::string path) : FolderPath(std::move(path)) {
  // O_PATH: entries may be reached through a folder that may be searched but not read.
  Handle = RetryOnSignal([&] { return ::open(FolderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
}

TFolder::~TFolder() {
  if (Handle >= 0) ::close(Descriptor(Handle));
}

std::uint64_t TFolder::FileSizeOrZero(const std::string& name) const {
  const TFolderEntry entry(Handle, FolderPath, name);
  struct stat info {};
  return ::fstatat(entry.Folder, entry.Path, &info, 0) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool TFolder::List(std::vector<std::string>& names, TSystemError& error) const {
  return ListFolder(FolderPath, names, error);
}

bool TFolder::StampFile(const std::string& name, TFileStamp& stamp, TSystemError& error) const {
  const TFolderEntry entry(Handle, FolderPath, name);
  struct stat info {};
  if (::fstatat(entry.Folder, entry.Path, &info, 0) != 0) {
    error = errno;
    return false;
  }
  return StampOf(info, stamp, error);
}

bool IsAlreadyExistsError(TSystemError error) { return error == EEXIST; }

bool FollowLinks(const std::string& path, std::string& target, TSystemError& error) {
  target = path;
  // The kernel's own limit on links followed in one path.
  for (int followed = 0; followed <= 40; ++followed) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t size = ::readlink(target.c_str(), link.data(), link.size());
    if (size < 0) return true; // gone meanwhile: written as named
    link.resize(static_cast<std::size_t>(size));
    // A relative target is relative to the link's folder, as the system reads it.
    target = link.starts_with('/') ? link : target.substr(0, FileNameStart(target)) + link;
  }
  error = ELOOP;
  return false;
}

bool TFileReplacement::BeginFile(const std::string& path) {
  if (!FollowLinks(path, Target, Error)) return false;
  struct stat existing {};
  Exists = ::stat(Target.c_str(), &existing) == 0;
  if (!Exists && errno != ENOENT) {
    Error = errno;
    return false;
  }
  if (Exists) {
    if (S_ISDIR(existing.st_mode)) {
      Error = EISDIR;
      return false;
    }
    if (!S_ISREG(existing.st_mode)) return File.OpenForWriting(Target) || DiscardAndFail();
    // Whether the file can be written is known by opening it, as the copy in place would.
    TFile probe;
    if (!probe.OpenForWriting(Target)) {
      Step = TStep::Write;
      Error = probe.LastError();
      return false;
    }
    // A rename would part the names of a file with several.
    InPlace = existing.st_nlink != 1;
  }
  if (!CreateTemporaryFor(Exists)) return false;
  if (Exists && !InPlace && !TakeOverAttributes()) InPlace = true;
  return true;
}

bool TFileReplacement::TakeOverAttributes() {
  TFile target;
  struct stat existing {};
  TAttributes attributes;
  if (!target.OpenForReading(Target) || ::fstat(Descriptor(target.Handle), &existing) != 0 ||
      !ReadAttributes(Descriptor(target.Handle), attributes))
    return false;
  // The owner first: changing it drops the set-user-ID and set-group-ID bits.
  const int descriptor = Descriptor(File.Handle);
  return ::fchown(descriptor, existing.st_uid, existing.st_gid) == 0 && SetAttributes(descriptor, attributes) &&
         ::fchmod(descriptor, existing.st_mode & 07777) == 0;
}

bool TFileReplacement::Commit() {
  if (Temporary.empty()) return File.Close() || DiscardAndFail();
  Step = TStep::Write;
  if (!File.WriteThrough() || !File.Close()) return DiscardAndFail();
  if (!InPlace) {
    Step = TStep::Rename;
    if (::rename(Temporary.c_str(), Target.c_str()) == 0) {
      ForgetTemporary();
      if (WriteFolderThrough(Target.substr(0, FileNameStart(Target)))) return true;
      Error = errno;
      return false;
    }
    Error = errno;
    // A file the rename may not replace (another's, in a folder with the sticky bit; a file
    // mounted on its own) can still be written.
    if (!Exists) {
      Discard();
      return false;
    }
  }
  return CopyOverTarget();
}

void RemoveTemporaryFilesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndRaise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  // A signal the caller ignores (nohup, trap '' INT) is meant to leave the run going.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    if (HasDefaultAction(signal)) ::sigaction(signal, &action, nullptr);
  // Ignored, the size limit makes the write fail with EFBIG, and the failed run removes its
  // temporary file like any other.
  if (HasDefaultAction(SIGXFSZ)) ::signal(SIGXFSZ, SIG_IGN);
}

void RemoveTemporaryFilesNow() {
  RemoveArmedTemporaries([](const char* path) { ::unlink(path); });
}

void DeleteFileIfPresent(const std::string& path) {
  // unlink, not remove: a folder of that name is left alone.
  ::unlink(path.c_str());
}

bool IsWritableFolder(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }
