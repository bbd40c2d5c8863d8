#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "FileReplacement_win.h"
#include "FileSystem.h"
#include "FolderListing.h"
#include "Paths.h"
#include "TemporaryFiles.h"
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

BOOL WINAPI RemoveTemporariesOnControl(DWORD) {
  RemoveTemporaryFilesNow();
  return FALSE; // and the default handler ends the process
}

TSystemError LastSystemError() { return static_cast<TSystemError>(GetLastError()); }

// "-", the only descriptor path here (see NamesOpenDescriptor).
HANDLE StandardOutputHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The path of the open file, links followed, as the wide functions take it; empty when the
// system cannot tell.
std::wstring FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (size == 0) return {};
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size);
  }
}

// Whether the drive of path ("Q:" in "Q:\o.csv") is there; "not found" alone would send the
// user looking for a folder.
bool DriveExists(const std::string& path) {
  const std::wstring full = WidePath(path);
  if (!full.starts_with(L"\\\\?\\") || full.size() < 7 || full[5] != L':') return true;
  return GetDriveTypeW(full.substr(4, 3).c_str()) != DRIVE_NO_ROOT_DIR;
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

bool QueryIsRegularFile(const std::string& path, bool& isRegular, TSystemError& error) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastSystemError();
    return false;
  }
  isRegular = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return true;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// WidePath leaves only devices in the device space ("\\.\NUL", "\\.\COM1").
bool IsSpecialFile(const std::string& path) {
  if (NamesOpenDescriptor(path)) return GetFileType(StandardOutputHandle()) != FILE_TYPE_DISK;
  return WidePath(path).starts_with(L"\\\\.\\");
}

bool NamesOpenDescriptor(const std::string& path) { return path == "-"; }

TFile::~TFile() {
  if (IsOpen()) CloseHandle(AsHandle(Handle));
}

// The file object serialises a synchronous handle's calls: a flush beside the writes would only
// hold them up.
bool TFile::StartWriteBehind() { return false; }

bool TFile::FinishWriteBehind() { return true; }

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

bool TFile::CreateNew(const std::string& path) {
  // Shared for deletion, so that an interrupted program can remove it.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Error = LastSystemError();
    return false;
  }
  Handle = reinterpret_cast<std::intptr_t>(file);
  return true;
}

bool TFile::OpenForWriting(const std::string& path) {
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Error = LastSystemError();
    return false;
  }
  Handle = reinterpret_cast<std::intptr_t>(file);
  return true;
}

bool TFile::OpenNamedDescriptor(const std::string& path) {
  const HANDLE named = NamesOpenDescriptor(path) ? StandardOutputHandle() : nullptr;
  HANDLE copy = nullptr;
  if (named == nullptr || named == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), named, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    Error = named == nullptr || named == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : LastSystemError();
    return false;
  }
  Handle = reinterpret_cast<std::intptr_t>(copy);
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

bool TFile::WriteThrough() {
  if (FlushFileBuffers(AsHandle(Handle))) return true;
  Error = LastSystemError();
  return false;
}

bool TFile::EndHere() {
  if (SetEndOfFile(AsHandle(Handle))) return true;
  Error = LastSystemError();
  return false;
}

bool TFile::Close() {
  const HANDLE file = AsHandle(Handle);
  Handle = Closed;
  if (CloseHandle(file)) return true;
  Error = static_cast<TSystemError>(GetLastError());
  return false;
}

bool IdentifyFile(const std::string& path, TFileIdentity& identity, TSystemError& error) {
  if (NamesOpenDescriptor(path)) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(StandardOutputHandle(), &information)) {
      error = LastSystemError();
      return false;
    }
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return true;
  }
  // No access asked: the identity of a file that others hold open can still be read.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = LastSystemError();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information);
  if (!known) error = LastSystemError();
  CloseHandle(file);
  if (known)
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  return known;
}

bool MoveFileOver(const std::string& from, const std::string& to, TSystemError& error) {
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  error = LastSystemError();
  return false;
}

std::uint64_t FileSizeOrZero(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool TFile::OpenForReading(const TFolder& folder, const std::string& name) {
  return OpenForReading(JoinPath(folder.Path(), name));
}

TFolder::TFolder(std::string path) : FolderPath(std::move(path)) {}

TFolder::~TFolder() = default;

std::uint64_t TFolder::FileSizeOrZero(const std::string& name) const {
  return ::FileSizeOrZero(JoinPath(FolderPath, name));
}

namespace {

// From 100 ns steps since 1601 to nanoseconds since 1970.
std::int64_t UnixNanoseconds(std::int64_t ticks) { return (ticks - 116'444'736'000'000'000) * 100; }

} // namespace

bool TFolder::ReadEntries(std::vector<std::string>* names, std::vector<std::pair<std::string, TFileStamp>>& stamps,
                          TSystemError& error) const {
  const HANDLE folder = CreateFileW(WidePath(FolderPath).c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    error = LastSystemError();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  bool read = GetFileInformationByHandle(folder, &information);
  std::vector<std::uint64_t> buffer(8192); // 64 kB, aligned as the entries need
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo; read; kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, kind, buffer.data(), static_cast<DWORD>(buffer.size() * 8))) {
      // The end; at once, an empty drive, which has not even "." to list.
      const DWORD last = GetLastError();
      read = last == ERROR_NO_MORE_FILES || (kind == FileIdBothDirectoryRestartInfo && last == ERROR_FILE_NOT_FOUND);
      break;
    }
    for (const char* at = reinterpret_cast<const char*>(buffer.data());;) {
      const auto& entry = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring_view wide(entry.FileName, entry.FileNameLength / sizeof(wchar_t));
      std::string name = WideToNative(wide);
      // A link is followed by StampFile's own look-up.
      constexpr DWORD NoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
      if ((entry.FileAttributes & NoFile) == 0)
        stamps.emplace_back(name, TFileStamp{static_cast<std::uint64_t>(entry.EndOfFile.QuadPart),
                                             UnixNanoseconds(entry.LastWriteTime.QuadPart),
                                             UnixNanoseconds(entry.ChangeTime.QuadPart),
                                             {information.dwVolumeSerialNumber,
                                              static_cast<std::uint64_t>(entry.FileId.QuadPart)}});
      if (names != nullptr && wide != L"." && wide != L"..") names->push_back(std::move(name));
      if (entry.NextEntryOffset == 0) break;
      at += entry.NextEntryOffset;
    }
  }
  if (!read) error = LastSystemError();
  CloseHandle(folder);
  std::sort(stamps.begin(), stamps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return read;
}

bool TFolder::List(std::vector<std::string>& names, TSystemError& error) const {
  names.clear();
  std::vector<std::pair<std::string, TFileStamp>> stamps;
  TSystemError readError = 0;
  if (ReadEntries(&names, stamps, readError)) {
    std::call_once(StampsListed, [&] { ListedStamps = std::move(stamps); });
    return true;
  }
  // A folder that cannot be opened so (or is not there) is listed as it always was.
  return ListFolder(FolderPath, names, error);
}

const TFileStamp* TFolder::ListedStamp(const std::string& name) const {
  std::call_once(StampsListed, [this] {
    TSystemError error = 0;
    if (!ReadEntries(nullptr, ListedStamps, error)) ListedStamps.clear(); // each file is then asked
  });
  const auto listed = std::lower_bound(ListedStamps.begin(), ListedStamps.end(), name,
                                       [](const auto& entry, const std::string& key) { return entry.first < key; });
  return listed != ListedStamps.end() && listed->first == name ? &listed->second : nullptr;
}

bool TFolder::StampFile(const std::string& name, TFileStamp& stamp, TSystemError& error) const {
  if (const TFileStamp* listed = ListedStamp(name)) {
    stamp = *listed;
    return true;
  }
  // Not listed as a file: a link, or a name spelt otherwise than the folder spells it.
  const HANDLE file = CreateFileW(WidePath(JoinPath(FolderPath, name)).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = LastSystemError();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  FILE_BASIC_INFO times;
  const bool known = GetFileInformationByHandle(file, &information) &&
                     GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times);
  error = known ? 0 : LastSystemError();
  CloseHandle(file);
  if (!known) return false;
  const TFileIdentity identity{information.dwVolumeSerialNumber,
                               (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    stamp = {.Identity = identity};
    return false;
  }
  stamp = {(std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow,
           UnixNanoseconds(times.LastWriteTime.QuadPart), UnixNanoseconds(times.ChangeTime.QuadPart), identity};
  return true;
}

bool IsAlreadyExistsError(TSystemError error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

decltype(&ReplaceFileW) ReplaceFileCall = ReplaceFileW;

bool FollowLinks(const std::string& path, std::string& target, TSystemError& error) {
  target = path;
  // Opened without access, a link is followed to the file it leads to; Wine shows no link as
  // one, so every existing file is asked where it lies.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_CANT_RESOLVE_FILENAME) return true; // nothing there yet, or not to be asked
    error = ERROR_CANT_RESOLVE_FILENAME;
    return false;
  }
  std::wstring final = FinalPath(file);
  CloseHandle(file);
  if (final.starts_with(L"\\\\?\\UNC\\")) final.replace(0, 8, L"\\\\");
  else if (final.starts_with(L"\\\\?\\")) final.erase(0, 4);
  if (!final.empty()) target = WideToNative(final);
  return true;
}

bool TFileReplacement::BeginFile(const std::string& path) {
  Target = path;
  if (IsSpecialFile(path)) return File.OpenForWriting(path) || DiscardAndFail();
  if (!FollowLinks(path, Target, Error)) return false;
  const std::wstring target = WidePath(Target);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  Exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (Exists) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      Error = ERROR_ACCESS_DENIED;
      return false;
    }
    Step = TStep::Write;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      Error = ERROR_ACCESS_DENIED;
      return false;
    }
    // A file that another program holds open against writers, as Excel does, could not be
    // replaced at the end: it is refused now, before the work. One that may be written but not
    // deleted is written in place.
    HANDLE probe = INVALID_HANDLE_VALUE;
    for (const DWORD access : {DWORD{GENERIC_WRITE | DELETE}, DWORD{GENERIC_WRITE}}) {
      probe = CreateFileW(target.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (probe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
      InPlace = true;
    }
    if (probe == INVALID_HANDLE_VALUE) {
      Error = LastSystemError();
      return false;
    }
    // A replacement would part the names of a file with several.
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(probe, &information) || information.nNumberOfLinks != 1) InPlace = true;
    CloseHandle(probe);
    FileAttributes = attributes;
    Step = TStep::Create;
  }
  if (!CreateTemporaryFor(Exists)) {
    if (IsMissingFileError(Error) && !DriveExists(Target)) Error = ERROR_INVALID_DRIVE;
    return false;
  }
  return true;
}

bool TFileReplacement::TakeOverAttributes() {
  // ReplaceFileW keeps the replaced file's attributes too, but not every implementation does.
  return SetFileAttributesW(WidePath(Temporary).c_str(), FileAttributes);
}

bool TFileReplacement::Commit() {
  if (Temporary.empty()) return File.Close() || DiscardAndFail();
  Step = TStep::Write;
  if (!File.WriteThrough() || !File.Close()) return DiscardAndFail();
  if (InPlace) return CopyOverTarget();
  Step = TStep::Rename;
  if (Exists) TakeOverAttributes();
  const std::wstring temporary = WidePath(Temporary), target = WidePath(Target);
  // The replaced file goes under this name first, so that it is known where to find it should
  // the replacement stop half-way.
  const std::wstring backup = WidePath(TemporaryName(Target.substr(0, FileNameStart(Target))));
  // ReplaceFileW keeps the replaced file's security and attributes; a new file only moves, and
  // so does one deleted since the start.
  const auto replace = [&] {
    return Exists && PathExists(target)
               ? ReplaceFileCall(target.c_str(), temporary.c_str(), backup.c_str(),
                                 REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
               : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  };
  // The target may be open for a moment (a virus scanner, another program replacing it): such
  // a refusal passes, a lasting one is the error.
  bool replaced = replace();
  for (int attempt = 0; !replaced && attempt < 20; ++attempt) {
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_UNABLE_TO_REMOVE_REPLACED)
      break;
    Sleep(50);
    replaced = replace();
  }
  if (!replaced) {
    Error = LastSystemError();
    // What the failure left is looked at, not guessed from its code: the old file may be gone,
    // or under the backup name, while the new one waits under its own.
    const bool targetThere = PathExists(target), temporaryThere = PathExists(temporary);
    if (!targetThere && temporaryThere)
      replaced = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    else if (targetThere && !temporaryThere)
      replaced = true; // the new file took its place before the failure
  }
  if (!replaced) {
    if (!PathExists(target) && PathExists(backup)) MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    // The new content is never dropped while no file stands in the target's place.
    if (!Exists || PathExists(target)) {
      Discard();
    } else {
      if (PathExists(temporary)) Kept = Temporary;
      ForgetTemporary();
    }
    return false;
  }
  if (PathExists(backup)) DeleteFileW(backup.c_str());
  ForgetTemporary();
  return true;
}

void RemoveTemporaryFilesOnInterrupt() { SetConsoleCtrlHandler(RemoveTemporariesOnControl, TRUE); }

void RemoveTemporaryFilesNow() {
  // The files were opened with FILE_SHARE_DELETE: each goes when its last handle closes, at the
  // latest when the process ends.
  RemoveArmedTemporaries([](const char* path) { DeleteFileW(WidePath(path).c_str()); });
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
