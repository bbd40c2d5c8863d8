#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "FileSystem.h"
#include "WideText_win.h"

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()); }

bool WriteAllTo(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

} // namespace

const TSystemError FileTooLargeError = ERROR_FILE_TOO_LARGE;
const TSystemError MissingFolderError = ERROR_PATH_NOT_FOUND;

bool IsMissingFileError(TSystemError error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::string SystemErrorText(TSystemError error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "error " + std::to_string(error);
  std::wstring_view message(text, length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.remove_suffix(1);
  std::string native = WideToNative(message);
  LocalFree(text);
  return native;
}

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TFile::~TFile() {
  if (IsOpen()) CloseHandle(AsHandle(Handle));
}

TFile::TFile(TFile&& other) noexcept : Handle(other.Handle), Error(other.Error), OpenedSize(other.OpenedSize) {
  other.Handle = Closed;
}

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseHandle(AsHandle(Handle));
    Handle = other.Handle;
    Error = other.Error;
    OpenedSize = other.OpenedSize;
    other.Handle = Closed;
  }
  return *this;
}

bool TFile::OpenForReading(const std::string& path) {
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Error = static_cast<TSystemError>(GetLastError());
    return false;
  }
  // Pipes and devices are no result files.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    Error = ERROR_INVALID_PARAMETER;
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) {
    Error = static_cast<TSystemError>(GetLastError());
    CloseHandle(file);
    return false;
  }
  Handle = reinterpret_cast<std::intptr_t>(file);
  OpenedSize = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

bool TFile::Create(const std::string& path) {
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Error = static_cast<TSystemError>(GetLastError());
    return false;
  }
  Handle = reinterpret_cast<std::intptr_t>(file);
  return true;
}

std::ptrdiff_t TFile::Read(char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(AsHandle(Handle), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &got, nullptr)) {
    Error = static_cast<TSystemError>(GetLastError());
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

bool TFile::WriteAll(std::string_view bytes) {
  if (WriteAllTo(AsHandle(Handle), bytes)) return true;
  Error = static_cast<TSystemError>(GetLastError());
  return false;
}

bool TFile::Close() {
  const HANDLE file = AsHandle(Handle);
  Handle = Closed;
  if (CloseHandle(file)) return true;
  Error = static_cast<TSystemError>(GetLastError());
  return false;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  const std::wstring target = WidePath(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;

  const std::wstring temporary = target + L".tmp" + std::to_wstring(GetCurrentProcessId());
  const HANDLE file =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAllTo(file, contents) && FlushFileBuffers(file);
  const bool closed = CloseHandle(file);
  if (!written || !closed || !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

void DeleteFileIfPresent(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }

bool IsWritableFolder(const std::string& folder) {
  // Whether a file can be made there is only known by making one.
  const std::wstring probe = WidePath(folder) + L"\\.brelm-unlock-probe" + std::to_wstring(GetCurrentProcessId());
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}
