#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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

// The file that writing to path changes: a symbolic link's final target, else path itself.
std::string WrittenFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target.string();
}

// A new file beside target with a name no other file has; the kernel applies the process's
// file mask to its mode, so nothing need change that mask.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + ".tmp" + std::to_string(random() % 1000000000);
    const int descriptor =
        RetryOnSignal([&] { return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

} // namespace

const TSystemError FileTooLargeError = EFBIG;
const TSystemError MissingFolderError = ENOENT;

bool IsMissingFileError(TSystemError error) { return error == ENOENT; }

std::string SystemErrorText(TSystemError error) { return std::strerror(error); }

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TFile::~TFile() {
  if (IsOpen()) ::close(Descriptor(Handle));
}

TFile::TFile(TFile&& other) noexcept : Handle(other.Handle), Error(other.Error), OpenedSize(other.OpenedSize) {
  other.Handle = Closed;
}

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::close(Descriptor(Handle));
    Handle = other.Handle;
    Error = other.Error;
    OpenedSize = other.OpenedSize;
    other.Handle = Closed;
  }
  return *this;
}

bool TFile::OpenForReading(const std::string& path) {
  // Non-blocking, so that opening a named pipe never waits for a writer; the file type is
  // then checked on the open descriptor itself. Only regular files are kept, which reads
  // never leave waiting, so the flag can stay.
  const int descriptor = RetryOnSignal([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (descriptor < 0) {
    Error = errno;
    return false;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    Error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(descriptor);
    return false;
  }
  Handle = descriptor;
  OpenedSize = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool TFile::Create(const std::string& path) {
  const int descriptor =
      RetryOnSignal([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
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

bool TFile::Close() {
  const int descriptor = Descriptor(Handle);
  Handle = Closed;
  // After EINTR the descriptor is closed all the same on Linux.
  if (::close(descriptor) == 0 || errno == EINTR) return true;
  Error = errno;
  return false;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  const std::string target = WrittenFile(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && ::access(target.c_str(), W_OK) != 0) return false;

  std::string temporary;
  const int descriptor = CreateTemporaryBeside(target, temporary);
  if (descriptor < 0) return false;
  const bool written = (!exists || ::fchmod(descriptor, existing.st_mode & 07777) == 0) &&
                       WriteAllTo(descriptor, contents) && ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

void DeleteFileIfPresent(const std::string& path) {
  // unlink, not remove: a folder of that name is left alone.
  ::unlink(path.c_str());
}

bool IsWritableFolder(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }
