#include "HTML_Unit.h"

#include <cstring>

#include "ShiftJis.h"

void RemoveTag(std::string& text, std::string_view tagName) {
  const std::string opener = '<' + sjis::AsciiUpper(tagName);
  const std::size_t overlap = opener.size() - 1;

  // kept holds the text before `in` with the tags removed so far. It never contains a whole
  // opener, but a removal can bring one together across its end and the unread text; such an
  // opener comes before any opener further on, so it is looked for first.
  std::string kept;
  kept.reserve(text.size());
  std::size_t in = 0;
  for (;;) {
    const std::size_t tailStart = kept.size() > overlap ? kept.size() - overlap : 0;
    const std::string seam = kept.substr(tailStart) + text.substr(in, overlap);
    const std::size_t seamHit = sjis::FindBytesUpper(seam, opener);
    if (seamHit != sjis::npos && seamHit < kept.size() - tailStart) {
      // The kept part of this opener holds no ">", so the tag ends in the unread text.
      const std::size_t start = tailStart + seamHit;
      const std::size_t close = text.find('>', in);
      if (close == std::string::npos) break;
      kept.resize(start);
      in = close + 1;
      continue;
    }
    const std::size_t hit = sjis::FindBytesUpper(text, opener, in);
    if (hit == sjis::npos) break;
    const std::size_t close = text.find('>', hit);
    if (close == std::string::npos) break;
    kept.append(text, in, hit - in);
    in = close + 1;
  }
  if (in > 0) {
    kept.append(text, in);
    text.swap(kept);
  }
  sjis::RemoveCaseless(text, "</" + std::string(tagName) + ">");
}
