// What TFileReplacement does alike on both systems; BeginFile and Commit are each system's own.
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "FileSystem.h"
#include "Paths.h"
#include "TemporaryFiles.h"

namespace {

struct TCleanupSlot {
  std::atomic<bool> Taken{false};
  std::atomic<bool> Armed{false};
  char Path[1 << 15]; // native; a Windows path of 32,767 characters may take more, and is not listed
};
TCleanupSlot CleanupSlots[8];

// Writing a large file through at the end would wait for most of it, as the system writes back
// late and the disk's own cache is emptied only by a write-through. So every so many bytes one
// starts beside the writes; a small file has too little to wait for to need it.
constexpr std::uint64_t WriteBehindStep = 8u << 20;

} // namespace

std::string TemporaryName(const std::string& folder) {
  static thread_local std::mt19937_64 random(std::random_device{}() ^
                                             static_cast<std::uint64_t>(
                                                 std::chrono::steady_clock::now().time_since_epoch().count()));
  constexpr char Digits[] = "0123456789abcdef";
  std::string name = ".brelm-unlock-";
  for (std::uint64_t bits = random(), i = 0; i < 12; ++i, bits >>= 4) name += Digits[bits & 15];
  return folder + name + ".tmp";
}

int ArmCleanup(const std::string& path) {
  if (path.size() >= sizeof CleanupSlots[0].Path) return -1;
  for (int i = 0; i < static_cast<int>(std::size(CleanupSlots)); ++i) {
    bool taken = false;
    if (!CleanupSlots[i].Taken.compare_exchange_strong(taken, true)) continue;
    std::memcpy(CleanupSlots[i].Path, path.c_str(), path.size() + 1);
    CleanupSlots[i].Armed = true;
    return i;
  }
  return -1;
}

void DisarmCleanup(int slot) {
  if (slot < 0) return;
  CleanupSlots[slot].Armed = false;
  CleanupSlots[slot].Taken = false;
}

void RemoveArmedTemporaries(void (*remove)(const char* path)) {
  for (const TCleanupSlot& slot : CleanupSlots)
    if (slot.Armed) remove(slot.Path);
}

TFileReplacement::~TFileReplacement() { Discard(); }

bool TFileReplacement::Begin(const std::string& path) {
  Step = TStep::Create;
  RefusingFolder.clear();
  Kept.clear();
  InPlace = false;
  // Opened again, the descriptor's file would be emptied, or written from its start.
  if (NamesOpenDescriptor(path)) return File.OpenNamedDescriptor(path) || DiscardAndFail();
  return BeginFile(path);
}

bool TFileReplacement::DiscardAndFail() {
  Error = File.LastError();
  Discard();
  return false;
}

bool TFileReplacement::CreateTemporaryFor(bool targetExists) {
  const std::string folder = Target.substr(0, FileNameStart(Target));
  if (CreateTemporaryIn(folder)) return true;
  const TSystemError refusal = Error;
  // A missing folder is told by the system's words alone.
  if (!IsMissingFileError(refusal)) RefusingFolder = folder.empty() ? std::string(".") : folder;
  if (!targetExists) return false;
  // The file itself can be written: the new content waits in the cache folder, then goes over it.
  const std::string cache = UserCacheFolder();
  if (cache.empty() || !CreateTemporaryIn(JoinPath(cache, ""))) {
    Error = refusal;
    return false;
  }
  RefusingFolder.clear();
  InPlace = true;
  return true;
}

bool TFileReplacement::CopyOverTarget() {
  Step = TStep::CopyInPlace;
  // From here the temporary file may be the only whole copy: an interruption leaves it.
  DisarmCleanup(CleanupSlot);
  CleanupSlot = -1;
  TFile source, target;
  bool copied = source.OpenForReading(Temporary);
  if (!copied) Error = source.LastError();
  // A target deleted since the start is made anew.
  else if (!target.OpenForWriting(Target) && !(IsMissingFileError(target.LastError()) && target.CreateNew(Target))) {
    Error = target.LastError();
    copied = false;
  }
  std::vector<char> buffer(copied ? 1u << 20 : 0);
  for (std::ptrdiff_t got; copied && (got = source.Read(buffer.data(), buffer.size())) != 0;) {
    if (got < 0) Error = source.LastError();
    else if (!target.WriteAll(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) Error = target.LastError();
    else continue;
    copied = false;
  }
  if (copied && !(target.EndHere() && target.WriteThrough() && target.Close())) {
    Error = target.LastError();
    copied = false;
  }
  source = TFile();
  if (copied) {
    DeleteFileIfPresent(Temporary);
  } else {
    // The target may hold part of the new content: the whole of it is kept for the user.
    Kept = Temporary;
  }
  ForgetTemporary();
  return copied;
}

bool TFileReplacement::CreateTemporaryIn(const std::string& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName(folder);
    if (File.CreateNew(name)) {
      Temporary = name;
      CleanupSlot = ArmCleanup(name);
      return true;
    }
    if (!IsAlreadyExistsError(File.LastError())) break;
  }
  Error = File.LastError();
  return false;
}

bool TFileReplacement::Write(std::string_view bytes) {
  Step = TStep::Write;
  if (!File.WriteAll(bytes)) return DiscardAndFail();
  WrittenSinceWriteBehind += bytes.size();
  if (!Temporary.empty() && WrittenSinceWriteBehind >= WriteBehindStep && File.StartWriteBehind())
    WrittenSinceWriteBehind = 0;
  return true;
}

void TFileReplacement::Discard() {
  if (File.IsOpen()) File.Close();
  if (!Temporary.empty()) DeleteFileIfPresent(Temporary);
  ForgetTemporary();
}

void TFileReplacement::ForgetTemporary() {
  Temporary.clear();
  DisarmCleanup(CleanupSlot);
  CleanupSlot = -1;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents, TFileReplacement& replacement) {
  return replacement.Begin(path) && replacement.Write(contents) && replacement.Commit();
}
