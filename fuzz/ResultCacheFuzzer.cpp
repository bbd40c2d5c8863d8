// The cache reader: whatever a cache file holds, reading it never fails or reads out of bounds,
// it finds each entry by its file's name, from any other entry as well as from none, and an
// entry that decodes writes back to bytes that decode to the same entry. The first byte picks
// the input's part: the whole file, its entries under a valid header and checksum, or one entry.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "ResultCacheUnit.h"

namespace {

const std::string Header = CacheHeader("/results", {1, 2});

// The stored entry at a place that the index gives: its length, then its bytes.
std::string_view StoredEntry(std::string_view bytes, std::size_t at) {
  std::uint64_t size = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    size |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) break;
  }
  return bytes.substr(at, size);
}

std::string Reencoded(const TCachedFile& file) {
  return EncodeCachedFile(file.Name, file.Stamp, file.Records, file.Link);
}

void CheckEntry(std::string_view bytes) {
  TCachedFile file;
  if (!DecodeCachedFile(bytes, file)) return;
  const std::string again = Reencoded(file);
  TCachedFile back;
  Check(DecodeCachedFile(again, back), "a written entry does not read back");
  Check(Reencoded(back) == again, "an entry reads back as another");
}

void CheckCache(std::string_view bytes) {
  TCacheIndex index;
  if (!ParseCacheFile(bytes, Header, index)) return;
  std::size_t found = 0;
  std::uint32_t previous = 0; // another entry's place, to look up from
  for (const TCacheIndex::TSlot& slot : index.Slots) {
    if (slot.Place == 0) continue;
    ++found;
    const std::string_view entry = StoredEntry(bytes, slot.Place - 1);
    TCachedFile file;
    if (DecodeCachedFile(entry, file)) {
      Check(index.Find(file.Name) == entry, "an entry is not found by its name");
      for (const std::string& name : {file.Name, file.Name + "x"})
        Check(index.PlaceOf(name, previous) == index.PlaceOf(name), "a look-up from another entry finds another");
    }
    CheckEntry(entry);
    previous = slot.Place;
  }
  Check(found == index.Count, "the index lost an entry");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input = AsText(data + 1, size - 1);
  switch (data[0] % 3) {
  case 0: CheckCache(input); break;
  case 1: {
    std::string whole = Header + std::string(input);
    TCacheChecksum checksum;
    checksum.Add(whole);
    for (std::uint64_t value = checksum.Value(), i = 0; i < 8; ++i, value >>= 8)
      whole += static_cast<char>(value & 0xFF);
    CheckCache(whole);
    break;
  }
  default: CheckEntry(input); break;
  }
  return 0;
}
