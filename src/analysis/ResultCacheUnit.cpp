/*
 * Keeps what was read from the files of a result folder in one cache file, so that an entry can be
 * reused while its file's name and stamp stay the same. The file holds a header, the entries each
 * after its length, a zero length and an eight-byte checksum. ParseCacheFile checks all of it and
 * builds a hash table of places in the bytes, which must outlive the index. TResultCache finds
 * entries with Unchanged, takes those of the run in order through Keep and finishes in Save. While
 * the kept entries repeat the old cache from its start, nothing is written; the first difference
 * starts a temporary file that Save moves into place.
 */
#include "ResultCacheUnit.h"

#include <cstring>

#include "FolderListing.h"
#include "Paths.h"
#include "TemporaryFiles.h"

namespace {

// The first bytes of the header. A cache that starts otherwise is refused, so a change to the
// entry layout needs another value here or another BRELM_VERSION.
constexpr std::string_view Magic = "BRLMCAC2";
// Entries go to the file in pieces of at most this size, or one entry that is larger.
constexpr std::size_t WriteChunk = 256u << 10;

// Integers as LEB128, signed ones zigzagged first: most values are small.
void AddUnsigned(std::string& out, std::uint64_t value) {
  // Seven bits a byte, lowest first, with the top bit set on every byte but the last: 300 becomes
  // AC 02.
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

void AddSigned(std::string& out, std::int64_t value) {
  // The sign moves to the lowest bit, so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3.
  AddUnsigned(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

void AddText(std::string& out, std::string_view text) {
  AddUnsigned(out, text.size());
  out += text;
}

void AddStamp(std::string& out, const TFileStamp& stamp) {
  AddUnsigned(out, stamp.Size);
  AddSigned(out, stamp.Modified);
  AddSigned(out, stamp.Changed);
  AddUnsigned(out, stamp.Identity.Volume);
  AddUnsigned(out, stamp.Identity.Index);
}

// The number of bytes AddUnsigned writes for value: 1 for 127, 2 for 128. Keep uses it to step
// over an entry's length.
std::size_t UnsignedSize(std::uint64_t value) {
  std::size_t size = 1;
  for (; value >= 0x80; value >>= 7) ++size;
  return size;
}

// Reads what the Add functions wrote; once anything is short or out of range, every read
// fails and Ok stays false.
class TEntryReader {
public:
  // The reader owns nothing: the bytes must outlive it and every view that Text returns.
  explicit TEntryReader(std::string_view bytes) : Rest(bytes) {}

  bool Ok() const { return Good; }
  bool AtEnd() const { return Rest.empty(); }
  std::size_t Left() const { return Rest.size(); }

  std::uint64_t Unsigned() {
    std::uint64_t value = 0;
    for (int shift = 0; Good; shift += 7) {
      if (Rest.empty() || shift > 63) return Fail();
      const auto byte = static_cast<unsigned char>(Rest.front());
      Rest.remove_prefix(1);
      // Nine bytes have filled 63 bits, so the tenth may add only one; a larger byte would
      // overflow or ask for an eleventh.
      if (shift == 63 && byte > 1) return Fail();
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if (byte < 0x80) return value;
    }
    return 0;
  }
  std::int64_t Signed() {
    const std::uint64_t value = Unsigned();
    // Undoes the zigzag: 3 gives 1 with all bits flipped, which is -2.
    return static_cast<std::int64_t>((value >> 1) ^ (0 - (value & 1)));
  }
  std::int32_t Int32() {
    const std::int64_t value = Signed();
    if (value < INT32_MIN || value > INT32_MAX) return static_cast<std::int32_t>(Fail());
    return static_cast<std::int32_t>(value);
  }
  bool Flag() {
    const std::uint64_t value = Unsigned();
    if (value > 1) Fail();
    return value == 1;
  }
  std::string_view Text() {
    const std::uint64_t size = Unsigned();
    if (!Good || size > Rest.size()) {
      Fail();
      return {};
    }
    const std::string_view text = Rest.substr(0, size);
    Rest.remove_prefix(size);
    return text;
  }
  void Stamp(TFileStamp& stamp) {
    stamp.Size = Unsigned();
    stamp.Modified = Signed();
    stamp.Changed = Signed();
    stamp.Identity.Volume = Unsigned();
    stamp.Identity.Index = Unsigned();
  }

private:
  // Emptying Rest makes all later reads fail, but it also makes AtEnd true: a caller must ask Ok
  // as well before it takes the end as reached.
  std::uint64_t Fail() {
    Good = false;
    Rest = {};
    return 0;
  }
  std::string_view Rest;
  bool Good = true;
};

// bits must lie between 1 and 63, as a shift by 64 is undefined.
std::uint64_t Rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t LittleEndian(const char* bytes) {
  std::uint64_t value = 0;
  // Built byte by byte, so the result does not depend on the machine's byte order; the cast keeps
  // bytes from 0x80 up from being sign-extended.
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

std::uint64_t MixWord(std::uint64_t state, std::uint64_t word) {
  return Rotate(state ^ word, 31) * 0x9E3779B97F4A7C15;
}

std::string LittleEndianBytes(std::uint64_t value) {
  std::string bytes(8, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
  return bytes;
}

// The upper 32 bits serve as the tag in the table and all 64 name the cache file: with another
// hash, the existing caches would no longer be found under their names.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325; // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3;
  return hash ^ (hash >> 29);
}

// The entry stored at a place that ParseCacheFile checked, and its file's name.
std::string_view StoredEntryAt(std::string_view bytes, std::size_t at) {
  TEntryReader in(bytes.substr(at));
  return in.Text();
}

// The name is the first field of an entry, so it can be read without decoding the rest.
std::string_view EntryName(std::string_view bytes, std::size_t at) {
  TEntryReader in(StoredEntryAt(bytes, at));
  return in.Text();
}

// With known false the header is empty and must not be used. The identity stands beside the path,
// so that another folder put at the same path does not match the old cache.
std::string CacheHeaderOf(const std::string& resultDir, bool& known) {
  TFileIdentity identity;
  TSystemError error = 0;
  known = IdentifyFile(resultDir, identity, error);
  return known ? CacheHeader(FullFolderPath(resultDir), identity) : std::string();
}

} // namespace

bool TFileBytes::Read(const std::string& path) {
  Clear();
  TFile file;
  if (!file.OpenForReading(path)) return false;
  // One byte more than the file, so that its end is read without growing the buffer.
  std::size_t capacity = static_cast<std::size_t>(file.SizeWhenOpened()) + 1;
  Bytes = std::make_unique_for_overwrite<char[]>(capacity);
  while (true) {
    // There must be room before each read: a read of no bytes would return 0 and pass for the end
    // of the file.
    if (Size == capacity) { // it grew since
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(larger.get(), Bytes.get(), Size);
      Bytes = std::move(larger);
      capacity *= 2;
    }
    // A read may return less than was asked for, so only 0 counts as the end.
    const std::ptrdiff_t read = file.Read(Bytes.get() + Size, capacity - Size);
    if (read < 0) {
      Clear();
      return false;
    }
    if (read == 0) return true;
    Size += static_cast<std::size_t>(read);
  }
}

void TCacheChecksum::MixStride(const char* bytes) {
  for (std::size_t lane = 0; lane < Lanes; ++lane) State[lane] = MixWord(State[lane], LittleEndian(bytes + 8 * lane));
}

// The sum is the same however the bytes are split over calls, because an unfinished stride waits
// in Pending. Writing in pieces and checking in blocks depend on this.
void TCacheChecksum::Add(std::string_view bytes) {
  Length += bytes.size();
  if (PendingSize > 0) {
    const std::size_t taken = std::min(bytes.size(), Stride - PendingSize);
    std::memcpy(Pending + PendingSize, bytes.data(), taken);
    PendingSize += taken;
    bytes.remove_prefix(taken);
    if (PendingSize < Stride) return;
    MixStride(Pending);
    PendingSize = 0;
  }
  for (; bytes.size() >= Stride; bytes.remove_prefix(Stride)) MixStride(bytes.data());
  std::memcpy(Pending, bytes.data(), bytes.size());
  PendingSize = bytes.size();
}

std::uint64_t TCacheChecksum::Value() const {
  // Works on a copy, so that more bytes can be added after the value is taken.
  TCacheChecksum last = *this;
  char tail[Stride] = {};
  std::memcpy(tail, Pending, PendingSize);
  last.MixStride(tail);
  // The tail is padded with zeros; the length tells data that ends in zero bytes from data that is
  // shorter.
  std::uint64_t value = MixWord(0, Length);
  for (const std::uint64_t lane : last.State) value = MixWord(value, lane);
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCD;
  value ^= value >> 33;
  return value;
}

// The order of the fields is the file format, and DecodeCachedFile must read the same order. Name
// and stamp come first because Unchanged reads just these two.
std::string EncodeCachedFile(std::string_view name, const TFileStamp& stamp, const TUnlockAnalysisList& records,
                             const TCachedLink& link) {
  std::string out;
  AddText(out, name);
  AddStamp(out, stamp);
  AddUnsigned(out, records.size());
  for (const TUnlockAnalysis& r : records) {
    AddText(out, r.CharaName);
    AddSigned(out, r.BoxLevel);
    AddText(out, r.TrapType);
    AddSigned(out, r.Probability);
    AddUnsigned(out, r.Unlocked ? 1 : 0);
    AddText(out, r.Contents);
    AddSigned(out, r.Year);
    AddSigned(out, r.Month);
    AddSigned(out, r.ENo);
    AddSigned(out, r.Level);
    AddSigned(out, r.TrapLevel);
    AddSigned(out, r.Dexterity);
    AddText(out, r.LinkFile);
  }
  // The state is stored as its number, so reordering the enumerators would change the meaning of
  // caches already written.
  AddUnsigned(out, static_cast<std::uint8_t>(link.State));
  if (link.State == TCachedLink::TState::Stamped) AddStamp(out, link.Stamp);
  if (link.State != TCachedLink::TState::None) {
    AddUnsigned(out, link.Found ? 1 : 0);
    if (link.Found) {
      AddSigned(out, link.Status.ENo);
      AddText(out, link.Status.Name);
      AddSigned(out, link.Status.TrapLevel);
      AddSigned(out, link.Status.Dexterity);
      AddSigned(out, link.Status.Level);
    }
  }
  return out;
}

// On false, file may be partly filled and must not be used.
bool DecodeCachedFile(std::string_view bytes, TCachedFile& file) {
  TEntryReader in(bytes);
  file.Name = in.Text();
  in.Stamp(file.Stamp);
  const std::uint64_t count = in.Unsigned();
  // Every record takes at least 13 bytes: no count can make the list outgrow the bytes.
  if (count > in.Left() / 13) return false;
  file.Records.resize(static_cast<std::size_t>(count));
  // No check is needed for each field: after a failure the reader gives zeros and empty texts, and
  // the last line refuses the entry.
  for (TUnlockAnalysis& r : file.Records) {
    r.CharaName = in.Text();
    r.BoxLevel = in.Int32();
    r.TrapType = in.Text();
    r.Probability = in.Int32();
    r.Unlocked = in.Flag();
    r.Contents = in.Text();
    r.Year = in.Int32();
    r.Month = in.Int32();
    r.ENo = in.Int32();
    r.Level = in.Int32();
    r.TrapLevel = in.Int32();
    r.Dexterity = in.Int32();
    r.LinkFile = in.Text();
  }
  TCachedLink& link = file.Link;
  // Reset first, since the fields below are set only for some states and file may hold an earlier
  // entry.
  link = TCachedLink();
  const std::uint64_t state = in.Unsigned();
  // Checked before the cast, so that no number beyond the enumerators gets in; this relies on
  // Stamped being the last of them.
  if (state > static_cast<std::uint8_t>(TCachedLink::TState::Stamped)) return false;
  link.State = static_cast<TCachedLink::TState>(state);
  if (link.State == TCachedLink::TState::Stamped) in.Stamp(link.Stamp);
  if (link.State != TCachedLink::TState::None) {
    link.Found = in.Flag();
    if (link.Found) {
      link.Status.ENo = in.Int32();
      link.Status.Name = in.Text();
      link.Status.TrapLevel = in.Int32();
      link.Status.Dexterity = in.Int32();
      link.Status.Level = in.Int32();
    }
  }
  // Bytes left over mean that the entry is not what EncodeCachedFile writes, so they are refused
  // like missing ones.
  return in.Ok() && in.AtEnd();
}

// Stamps count only in the Stamped state; in the others, equal states are enough.
bool LinkStillHolds(const TCachedLink& stored, const TCachedLink& now) {
  return stored.State == now.State && (now.State != TCachedLink::TState::Stamped || stored.Stamp == now.Stamp);
}

std::string CacheHeader(const std::string& fullFolderPath, const TFileIdentity& folder) {
  std::string header(Magic);
  // With the version in the header, a cache written by another version is not accepted.
  AddText(header, "brelm-unlock " BRELM_VERSION);
  AddText(header, fullFolderPath);
  AddUnsigned(header, folder.Volume);
  AddUnsigned(header, folder.Index);
  return header;
}

namespace {

// A slot's first place to look follows from its name's tag alone, so that the table doubles
// without reading a name again.
std::size_t FirstSlot(std::uint32_t tag, std::size_t tableSize) { return tag & (tableSize - 1); }

// Puts the entry whose length starts at place at, named name, into the table; false when an entry
// of that name is there already.
bool AddEntry(std::vector<TCacheIndex::TSlot>& slots, std::string_view bytes, std::uint32_t at, std::string_view name) {
  // The tag is compared before the name, which spares most reads of the entries. The number of
  // slots must be a power of two for the mask, and one slot must be free for the search to end.
  const auto tag = static_cast<std::uint32_t>(NameHash(name) >> 32);
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = FirstSlot(tag, slots.size());
  for (; slots[slot].Place != 0; slot = (slot + 1) & mask)
    if (slots[slot].Tag == tag && EntryName(bytes, slots[slot].Place - 1) == name) return false;
  // Places are stored one higher, so that 0 can mark a free slot: an entry at 60 is kept as 61.
  slots[slot] = {at + 1, tag};
  return true;
}

// The entries are already known to differ, so only free slots are sought. Tag 53 starts at slot 5
// of 16 and at slot 21 of 32.
void DoubleTable(std::vector<TCacheIndex::TSlot>& slots) {
  std::vector<TCacheIndex::TSlot> larger(slots.size() * 2);
  const std::size_t mask = larger.size() - 1;
  for (const TCacheIndex::TSlot& entry : slots) {
    if (entry.Place == 0) continue;
    std::size_t slot = FirstSlot(entry.Tag, larger.size());
    while (larger[slot].Place != 0) slot = (slot + 1) & mask;
    larger[slot] = entry;
  }
  slots.swap(larger);
}

// The table is sized for entries of this size, a result file's of a few events, and doubles when
// they are smaller: no list of the entries is kept beside it, which on a folder of 100,000 files
// would take more memory than the table.
constexpr std::size_t TypicalEntryBytes = 256;

} // namespace

// On false, index may be half filled and the caller must reset it. On true, it points into bytes,
// which must stay where they are.
bool ParseCacheFile(std::string_view bytes, std::string_view header, TCacheIndex& index) {
  index = TCacheIndex();
  // Places are kept in 32 bits.
  if (bytes.size() < header.size() + 1 + 8 || bytes.size() > UINT32_MAX || bytes.substr(0, header.size()) != header)
    return false;
  // The last eight bytes are the checksum; it covers everything before them, the header included.
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  // At most four in five slots taken: short probes in a small table.
  std::size_t size = 16;
  while (size * 4 < body.size() / TypicalEntryBytes * 5) size *= 2;
  // A body of 1 MiB counts as 4096 typical entries and gets 8192 slots, as 4096 slots would all be
  // taken.
  index.Slots.assign(size, {});
  // The entries are walked as the checksum goes over them, a block at a time, while the block is
  // still in the processor's cache: the walk from one entry to the next cannot be fetched ahead.
  constexpr std::size_t Block = 64u << 10;
  TCacheChecksum checksum;
  std::size_t summed = 0;
  TEntryReader in(body.substr(header.size()));
  while (true) {
    const std::size_t at = body.size() - in.Left();
    // The sum runs ahead of the walk: once less than a block is summed beyond at, it is taken on
    // to two blocks beyond. The walk thus reads bytes whose checksum is not yet compared, so each
    // length must be checked against what is left.
    if (summed < body.size() && summed < at + Block) {
      const std::size_t to = std::min(body.size(), at + 2 * Block);
      checksum.Add(body.substr(summed, to - summed));
      summed = to;
    }
    const std::string_view entry = in.Text();
    if (!in.Ok()) return false;
    // An entry holds at least its name's length byte, so a zero length can only be the end mark.
    // Save compares its place with how far the old cache was kept.
    if (entry.empty()) {
      index.EntriesEnd = at;
      if (!in.AtEnd()) return false;
      break;
    }
    TEntryReader name(entry);
    const std::string_view text = name.Text();
    if (!name.Ok()) return false;
    // With 16 slots, the thirteenth entry doubles the table: 13 * 5 = 65 is more than 16 * 4 = 64.
    if ((index.Count + 1) * 5 > index.Slots.size() * 4) DoubleTable(index.Slots);
    if (!AddEntry(index.Slots, bytes, static_cast<std::uint32_t>(at), text)) return false; // one name, two entries
    ++index.Count;
  }
  // The walk can end before the sum does; this adds the rest, or nothing.
  checksum.Add(body.substr(summed));
  if (checksum.Value() != LittleEndian(bytes.data() + body.size())) return false;
  index.Bytes = bytes;
  index.EntriesStart = header.size();
  return true;
}

std::uint32_t TCacheIndex::PlaceOf(std::string_view name, std::uint32_t previous) const {
  if (Slots.empty()) return 0;
  // previous is 0 or the place of an entry of this index. When names are asked for in stored
  // order, the wanted entry is the next one, and the table is not searched.
  if (previous != 0) {
    const std::string_view entry = StoredEntryAt(Bytes, previous - 1);
    const std::size_t next = static_cast<std::size_t>(entry.data() + entry.size() - Bytes.data());
    // The bound keeps the end mark from being read as an entry.
    if (next < EntriesEnd && EntryName(Bytes, next) == name) return static_cast<std::uint32_t>(next + 1);
  }
  const std::size_t mask = Slots.size() - 1;
  const auto tag = static_cast<std::uint32_t>(NameHash(name) >> 32);
  for (std::size_t slot = FirstSlot(tag, Slots.size()); Slots[slot].Place != 0; slot = (slot + 1) & mask)
    if (Slots[slot].Tag == tag && EntryName(Bytes, Slots[slot].Place - 1) == name) return Slots[slot].Place;
  return 0;
}

// An empty result means that the name is not there, as no stored entry is empty.
std::string_view TCacheIndex::Find(std::string_view name) const {
  const std::uint32_t place = PlaceOf(name);
  return place == 0 ? std::string_view() : StoredEntryAt(Bytes, place - 1);
}

std::string ResultCachePath(const std::string& cacheFolder, const std::string& resultDir) {
  // The path itself, in the header, tells two folders of one hash apart.
  const std::uint64_t hash = NameHash(FullFolderPath(resultDir));
  constexpr char Digits[] = "0123456789abcdef";
  std::string name = "folder-";
  for (int shift = 60; shift >= 0; shift -= 4) name += Digits[(hash >> shift) & 15];
  return JoinPath(cacheFolder, name + ".cache");
}

TResultCache::TResultCache(const std::string& cacheFolder, const std::string& resultDir, std::int64_t runStart)
    : RunStart(runStart) {
  bool known = false;
  Header = CacheHeaderOf(resultDir, known);
  // An empty Path turns the cache off: Keep and Save then return at once.
  if (!known) return; // no folder, nothing to keep
  Path = ResultCachePath(cacheFolder, resultDir);
  if (Old.Read(Path) && ParseCacheFile(Old.View(), Header, Index)) {
    OldCursor = Old.View().data() + Index.EntriesStart;
  } else {
    // A refused cache must leave no views behind, and ParseCacheFile may have filled part of the
    // index.
    Old.Clear();
    Index = TCacheIndex();
  }
}

TResultCache::~TResultCache() { Abandon(); }

// Returns the entry's place, or 0 when the name is not there or the stamp differs. The place can
// be handed in as previous for the next name.
std::uint32_t TResultCache::Unchanged(std::string_view name, const TFileStamp& stamp, std::uint32_t previous) const {
  const std::uint32_t place = Index.PlaceOf(name, previous);
  if (place == 0) return 0;
  TEntryReader in(EntryAt(place));
  in.Text(); // the name, which PlaceOf compared
  TFileStamp stored;
  in.Stamp(stored);
  return in.Ok() && stored == stamp ? place : 0;
}

std::string_view TResultCache::EntryAt(std::uint32_t place) const { return StoredEntryAt(Index.Bytes, place - 1); }

bool TResultCache::IsRecent(const TFileStamp& stamp) const {
  constexpr std::int64_t Second = 1'000'000'000;
  // Times that both fall on whole seconds are taken as a sign of a file system that keeps no finer
  // ones, so another margin before the run's start applies.
  const bool wholeSeconds = stamp.Modified % Second == 0 && stamp.Changed % Second == 0;
  const std::int64_t since = RunStart - (wholeSeconds ? WholeSecondsResolutionNs : FineResolutionNs);
  return stamp.Modified > since || stamp.Changed > since;
}

void TResultCache::Keep(std::string_view entry) {
  if (Path.empty() || Failed) return;
  // Compares addresses, not contents: the entry must be the very view into the old cache that
  // comes next. One of 300 bytes has a length of two bytes, so it must begin at OldCursor + 2.
  if (!Diverged && OldCursor != nullptr && OldCursor + UnsignedSize(entry.size()) == entry.data()) {
    OldCursor = entry.data() + entry.size(); // the old cache's next entry: nothing to write yet
    return;
  }
  if (!Diverged) Diverge();
  // The length goes into the buffer ahead of its entry; when the entry is too large to be
  // buffered, Append flushes first, which keeps the two in order.
  AddUnsigned(Buffer, entry.size());
  Append(entry);
}

void TResultCache::Diverge() {
  Diverged = true;
  // Beside the cache file, so that the rename stays on one file system.
  TemporaryPath = TemporaryName(Path.substr(0, FileNameStart(Path)));
  if (!Temporary.CreateNew(TemporaryPath)) {
    // An empty path tells Abandon that there is no file to remove.
    TemporaryPath.clear();
    Failed = true;
    return;
  }
  CleanupSlot = ArmCleanup(TemporaryPath);
  Append(Header);
  // The entries kept so far are exactly the old bytes up to OldCursor, lengths included, so they
  // are copied in one piece.
  if (OldCursor != nullptr) {
    const char* const entries = Old.View().data() + Index.EntriesStart;
    Append(std::string_view(entries, static_cast<std::size_t>(OldCursor - entries)));
  }
}

void TResultCache::Append(std::string_view bytes) {
  if (Failed) return;
  // The buffer never outgrows a piece: a re-run holds the old cache as well.
  if (Buffer.size() + bytes.size() > WriteChunk) Flush();
  if (bytes.size() >= WriteChunk) {
    // Pieces that pass the buffer by must be summed here, in the order in which they are written,
    // as Flush does for the others.
    Checksum.Add(bytes);
    if (!Temporary.WriteAll(bytes)) Failed = true;
    return;
  }
  if (Buffer.capacity() < WriteChunk) Buffer.reserve(WriteChunk);
  Buffer += bytes;
}

void TResultCache::Flush() {
  if (Failed) return;
  Checksum.Add(Buffer);
  if (!Temporary.WriteAll(Buffer)) Failed = true;
  Buffer.clear();
}

void TResultCache::Save() {
  if (Path.empty() || Failed) return;
  if (!Diverged) {
    // Only when every old entry was kept is the old file still right. If the last ones were not,
    // the cursor stops short and a shorter cache is written.
    if (OldCursor != nullptr && OldCursor == Old.View().data() + Index.EntriesEnd) return; // the same cache
    Diverge();
  }
  AddUnsigned(Buffer, 0);
  Flush();
  // The checksum does not cover itself, so it is taken after the last Flush and written directly.
  if (!Failed) Failed = !Temporary.WriteAll(LittleEndianBytes(Checksum.Value()));
  // Closed before the move, and also after a failure; an error reported only on closing still
  // keeps the file from being put in place.
  if (!Temporary.Close()) Failed = true;
  TSystemError error = 0;
  if (!Failed && MoveFileOver(TemporaryPath, Path, error)) {
    DisarmCleanup(CleanupSlot);
    CleanupSlot = -1;
    // The file now bears its final name; clearing the path keeps Abandon from deleting anything.
    TemporaryPath.clear();
  }
  Abandon();
}

// Also ends a successful Save: with Failed set, later calls of Keep and Save do nothing. It can be
// called again, since the path is cleared.
void TResultCache::Abandon() {
  Failed = true;
  if (TemporaryPath.empty()) return;
  Temporary.Close();
  DeleteFileIfPresent(TemporaryPath);
  DisarmCleanup(CleanupSlot);
  CleanupSlot = -1;
  TemporaryPath.clear();
}

// Removes the caches that a run on their folder would not accept: the folder cannot be identified,
// or the header, the name or the checksum does not fit. Other files, and caches that cannot be
// read, are left alone.
std::size_t ForgetResultCaches(const std::string& cacheFolder) {
  std::vector<std::string> names;
  TSystemError error = 0;
  if (!ListFolder(cacheFolder, names, error)) return 0;
  std::size_t removed = 0;
  for (const std::string& name : names) {
    if (!name.starts_with("folder-") || !name.ends_with(".cache")) continue;
    const std::string path = JoinPath(cacheFolder, name);
    TFileBytes file;
    if (!file.Read(path)) continue;
    const std::string_view bytes = file.View();
    // The folder named in the header, as the cache of that folder would be read.
    TEntryReader in(bytes.substr(std::min(bytes.size(), Magic.size())));
    // Skips the program's name and version; the folder's path follows.
    in.Text();
    const std::string folder(in.Text());
    bool known = false;
    const std::string header = in.Ok() ? CacheHeaderOf(folder, known) : std::string();
    TCacheIndex index;
    // The path is compared too: a valid cache under another name would not be found for its
    // folder.
    if (known && ResultCachePath(cacheFolder, folder) == path && ParseCacheFile(bytes, header, index)) continue;
    DeleteFileIfPresent(path);
    ++removed;
  }
  return removed;
}
