// What a run learned from each result file of a folder, kept between runs so that the next run
// over the folder reads again only the files that changed. One cache file per result folder, in
// the user's cache folder: the events of each file, its linked status and the stamps that tell
// whether the file, or the file it linked to, is still the same. A cache can never change an
// output byte: one that is missing, not whole, of another version or of another folder is
// ignored, and an entry is used only while its stamps are those of the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BrelmLibraryUnit.h"
#include "FileSystem.h"
#include "UnlockAnalysisUnit.h"

// The status that a file's first event looked up in another result file.
struct TCachedLink {
  enum class TState : std::uint8_t {
    None,    // no lookup: no event without its status, or a name that is no bare file name
    Missing, // the linked file did not exist
    Stamped  // the linked file had Stamp
  };
  TState State = TState::None;
  TFileStamp Stamp;
  bool Found = false; // the status was found; Status holds it
  TBrelmChara Status;
};

// One result file as the cache keeps it.
struct TCachedFile {
  std::string Name; // native file name
  TFileStamp Stamp;
  TUnlockAnalysisList Records;
  TCachedLink Link;
};

// The checksum that ends a cache file, of every byte before it; bytes fed in pieces of any
// size give the checksum of the whole. Each of four lanes takes every fourth word: one chain of
// multiplications would hold a re-run back, four keep up with the memory.
class TCacheChecksum {
public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

private:
  static constexpr std::size_t Lanes = 4, Stride = 8 * Lanes;
  void MixStride(const char* bytes);
  std::uint64_t State[Lanes] = {0x243F6A8885A308D3, 0x13198A2E03707344, 0xA4093822299F31D0, 0x082EFA98EC4E6C89};
  std::uint64_t Length = 0;
  char Pending[Stride] = {};
  std::size_t PendingSize = 0;
};

// The bytes of one entry, and the entry they hold: false for bytes that are not one whole entry.
std::string EncodeCachedFile(std::string_view name, const TFileStamp& stamp, const TUnlockAnalysisList& records,
                             const TCachedLink& link);
bool DecodeCachedFile(std::string_view bytes, TCachedFile& file);

// True when a lookup that found link would find it again: the linked file is as it was.
bool LinkStillHolds(const TCachedLink& stored, const TCachedLink& now);

// The opening of a cache file: this version of the program, the result folder's full path and
// its identity.
std::string CacheHeader(const std::string& fullFolderPath, const TFileIdentity& folder);

// Where a cache file's entries lie, found by their file's name: an open-addressing table of
// places in the file, a few bytes an entry, since a folder may hold 100,000 files.
struct TCacheIndex {
  std::string_view Bytes;            // the whole cache file
  // Where an entry's length starts, plus 1 (0: a free slot), and the high half of its name's
  // hash, which spares a look at the entries of other names (each look is a miss of the cache)
  // and tells the slot where the look-up of the name starts.
  struct TSlot {
    std::uint32_t Place = 0;
    std::uint32_t Tag = 0;
  };
  std::vector<TSlot> Slots;
  std::size_t Count = 0;
  std::size_t EntriesStart = 0, EntriesEnd = 0; // the stored entries, with their lengths

  // The place of name's entry as a slot holds it, or 0. A run asks in the order the entries were
  // stored, so the entry after previous, a place this gave for the name before, is looked at
  // first: it lies next in memory, where the table's slot and the entry it leads to are each a
  // miss of the cache.
  std::uint32_t PlaceOf(std::string_view name, std::uint32_t previous = 0) const;
  // The stored bytes of name's entry, or empty.
  std::string_view Find(std::string_view name) const;
};

// Reads the entries of a whole cache file that opens with header; false for bytes that are not
// one whole cache of that header (index is then of no use). The views point into bytes.
bool ParseCacheFile(std::string_view bytes, std::string_view header, TCacheIndex& index);

// A file whose stamp is this close to the run's start may change again within the same tick of
// the clock that stamps it, and keep its stamp: its entry is not kept. Times in whole seconds
// are FAT's, which keeps them to 2 s; finer ones come from a system clock that ticks at least
// every 16 ms.
inline constexpr std::int64_t WholeSecondsResolutionNs = 2'000'000'000;
inline constexpr std::int64_t FineResolutionNs = 100'000'000;

// The cache file that keeps resultDir's entries in cacheFolder: named after the folder's full path.
std::string ResultCachePath(const std::string& cacheFolder, const std::string& resultDir);

// A whole file's bytes, read without first filling the memory they take.
class TFileBytes {
public:
  // False when path is no regular file that can be read whole.
  bool Read(const std::string& path);
  std::string_view View() const { return {Bytes.get(), Size}; }
  void Clear() { *this = TFileBytes(); }

private:
  std::unique_ptr<char[]> Bytes;
  std::size_t Size = 0;
};

// The cache of one result folder during one run. Loaded when made; the run asks it for each
// file (Unchanged, from any thread), hands it each file's entry in run order (Keep, on one
// thread), and saves it once the run's outputs are in place. The new cache is written aside
// from the first entry that differs from the old one, and renamed over it on Save; a run that
// changes nothing writes nothing.
class TResultCache {
public:
  // runStart: the wall clock when the run began, in nanoseconds since 1970.
  TResultCache(const std::string& cacheFolder, const std::string& resultDir, std::int64_t runStart);
  ~TResultCache();
  TResultCache(const TResultCache&) = delete;
  TResultCache& operator=(const TResultCache&) = delete;

  bool HasEntries() const { return Index.Count != 0; }
  // Where the stored entry of the result file name lies, when it was stored with stamp; 0
  // otherwise. Four bytes, for a run that keeps one for each of 100,000 files. previous: what
  // this gave for the file before in run order, if anything (see TCacheIndex::PlaceOf).
  std::uint32_t Unchanged(std::string_view name, const TFileStamp& stamp, std::uint32_t previous = 0) const;
  // The stored entry at a place Unchanged gave, for DecodeCachedFile and Keep.
  std::string_view EntryAt(std::uint32_t place) const;

  // True when a stamp this fresh may hide a change (see FineResolutionNs): its entry is not kept.
  bool IsRecent(const TFileStamp& stamp) const;

  // The next file's entry, in run order: bytes from EncodeCachedFile, or a found entry's Stored ones. A file
  // whose entry is not kept has none in the new cache.
  void Keep(std::string_view entry);
  // Puts the new cache in place of the old one, if it differs; a failure only loses the cache.
  void Save();

private:
  void Diverge();
  void Append(std::string_view bytes);
  void Flush();
  void Abandon();

  std::string Path;
  std::string Header; // the new cache's header: this version, this folder
  std::int64_t RunStart = 0;
  TFileBytes Old; // the whole old cache, when it was valid
  TCacheIndex Index;  // into Old
  // Writing: until the first entry that differs, only a place in Old.
  const char* OldCursor = nullptr;
  bool Diverged = false;
  bool Failed = false;
  TFile Temporary;
  std::string TemporaryPath;
  int CleanupSlot = -1;
  std::string Buffer;
  TCacheChecksum Checksum;
};

// Removes the caches in cacheFolder of result folders that no longer exist, or that are another
// folder under the same path now, and the files there that are no whole cache. Gives their number.
std::size_t ForgetResultCaches(const std::string& cacheFolder);
