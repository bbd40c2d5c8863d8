// Slow, literal forms of the engine's text operations for the fuzz targets to compare against:
// every step erases what it has read and every search starts again from the front, with no
// cursor, no remembered search and no seam handling. Quadratic, so fed only small inputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "Cp932Text.h"
#include "Morvik_Function_Unit.h"

namespace reference {

inline bool IsLead(char c) {
  // char may be signed, so without the cast a byte such as 0x81 would compare as negative and
  // match neither range.
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Goes byte by byte, so the second byte of a double-byte character is raised too if it lies
// between a and z. The length stays the same, and a position found in the result fits the original
// text.
inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// Where characters start, walking from the first byte: a lead byte takes the byte after it.
inline std::vector<bool> CharStarts(std::string_view text) {
  // One entry more than the text has bytes, so that the end of the text can be marked as a start
  // as well.
  std::vector<bool> starts(text.size() + 1, false);
  std::size_t i = 0;
  while (i < text.size()) {
    starts[i] = true;
    // A lead byte at the very end has no partner and counts as one character. The bytes 83 61 41
    // give starts at 0, 2 and 3.
    i += IsLead(text[i]) && i + 1 < text.size() ? 2 : 1;
  }
  starts[i] = true;
  return starts;
}

// The pattern at text[at], single-byte letters of the pattern compared without regard to case.
inline bool CaselessAt(std::string_view text, std::size_t at, std::string_view pattern) {
  if (pattern.empty() || at + pattern.size() > text.size()) return false;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    // A double-byte character must match exactly, since its second byte may look like a letter: 83
    // 61 and 83 41 are different characters.
    if (IsLead(pattern[k]) && k + 1 < pattern.size()) {
      if (text[at + k] != pattern[k] || text[at + k + 1] != pattern[k + 1]) return false;
      ++k;
    } else if (Upper(text[at + k]) != Upper(pattern[k])) {
      return false;
    }
  }
  return true;
}

inline std::size_t FindCaseless(std::string_view text, std::string_view pattern) {
  const std::vector<bool> starts = CharStarts(text);
  for (std::size_t at = 0; at < text.size(); ++at)
    if (starts[at] && CaselessAt(text, at, pattern)) return at;
  return std::string::npos;
}

inline std::optional<std::int32_t> ParseInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view digits = text.substr(i);
  bool hex = false;
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (digits.starts_with(prefix)) {
      digits.remove_prefix(prefix.size());
      hex = true;
      break;
    }
  }
  // A sign or a prefix with nothing after it is no number.
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    const bool ok = hex ? std::string_view("0123456789abcdefABCDEF").find(c) != std::string_view::npos
                        : c >= '0' && c <= '9';
    if (!ok) return std::nullopt;
  }
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  // With the leading zeros gone the length counts significant digits, so 000000000012 passes as
  // 12. The limit also keeps stoull in range: ten decimal digits fit in 64 bits.
  if (digits.size() > (hex ? 8u : 10u)) return std::nullopt;
  const std::uint64_t magnitude = std::stoull(std::string(digits), nullptr, hex ? 16 : 10);
  // Eight hex digits fill all 32 bits, so $FFFFFFFF gives -1.
  if (hex) return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  // The negative side reaches one further: -2147483648 is valid, 2147483648 is not. The negation
  // below is done in 64 bits because that magnitude does not fit in a signed 32-bit integer.
  if (magnitude > (negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude));
}

inline void NormalizeCase(std::string& text, std::string_view pattern, bool upperPattern) {
  if (pattern.empty()) return;
  const std::string replacement = upperPattern ? Upper(pattern) : std::string(pattern);
  // Computed once, because a replacement is as long as what it replaces and moves no character
  // start.
  const std::vector<bool> starts = CharStarts(text);
  for (std::size_t at = 0; at < text.size();) {
    if (starts[at] && CaselessAt(text, at, pattern)) {
      text.replace(at, replacement.size(), replacement);
      at += pattern.size();
    } else {
      ++at;
    }
  }
}

inline void RemoveCaseless(std::string& text, std::string_view pattern) {
  // Character starts come from the text as given and the result is gathered apart, so a match
  // formed by a removal stays: (Mas(Master)ter) without (Master) becomes (Master).
  const std::vector<bool> starts = CharStarts(text);
  std::string kept;
  for (std::size_t at = 0; at < text.size();) {
    if (starts[at] && CaselessAt(text, at, pattern)) {
      at += pattern.size();
    } else {
      kept += text[at++];
    }
  }
  text = kept;
}

inline void RemoveTag(std::string& text, std::string_view tagName) {
  // The opener has no end mark, so the name matches as a prefix: b also takes the opening tag br.
  const std::string opener = "<" + Upper(tagName);
  std::string upper = Upper(text);
  // Each round searches from the front again, so a tag that closes up when another is cut out of
  // its middle goes too. An opener with no ">" after it ends the loop.
  for (;;) {
    const std::size_t open = upper.find(opener);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('>', open);
    if (close == std::string::npos) break;
    text.erase(open, close - open + 1);
    // Cut exactly as text was, so that a position found in upper stays a position in text.
    upper.erase(open, close - open + 1);
  }
  RemoveCaseless(text, "</" + std::string(tagName) + ">");
}

inline bool DeleteThrough(std::string& text, std::string_view marker) {
  // An empty marker counts as missing, where find would report it at position 0.
  const std::size_t at = marker.empty() ? std::string::npos : text.find(marker);
  if (at == std::string::npos) return false;
  text.erase(0, at + marker.size());
  return true;
}

inline std::string Before(const std::string& text, std::string_view marker) {
  // A missing marker and a marker at the very front both give an empty text.
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(0, at);
}

// The number before marker; a text without the marker ends inside the number.
inline std::int32_t NumberBefore(const std::string& text, std::string_view marker) {
  if (text.find(marker) == std::string::npos) throw EConvertError("", cp932::LineEndsInNumber);
  return StrToInt(Before(text, marker));
}

// Deletes through the end of marker and extra bytes more; a missing marker counts as found at
// position 0 (1-based), so its length - 1 bytes go.
inline void DeleteThroughEnd(std::string& text, std::string_view marker, std::size_t extra = 0) {
  const std::size_t at = text.find(marker);
  // For a marker of 4 bytes and an extra of 3: found at position 10, 10 + 4 + 3 = 17 bytes go;
  // missing, 3 + 3 = 6 bytes go.
  const std::size_t count = (at == std::string::npos ? marker.size() - 1 : at + marker.size()) + extra;
  text.erase(0, std::min(count, text.size()));
}

inline bool ParseUnlockBoxes(std::string& text, TBrelmUnlockBoxList& boxes) {
  // The plain searches below respect case, so these markers have to be brought to one form first.
  NormalizeCase(text, cp932::Paragraph, false);
  NormalizeCase(text, cp932::LineBreak, false);
  NormalizeCase(text, cp932::FontStart, false);
  boxes.clear();
  // A text without ChestOpened gives an empty part here, so it passes the test and still goes
  // through the loop once.
  const std::string beforeFirst = Before(text, cp932::ChestOpened);
  if (beforeFirst.find(cp932::Paragraph) != std::string::npos || beforeFirst.find(cp932::FontStart) != std::string::npos)
    return false;

  bool appended = false;
  do {
    const std::size_t skipped = text.find(cp932::TrapLevelTooLow);
    const std::size_t opened = text.find(cp932::ChestOpened);
    // continue goes on to the loop's condition, so a skipped event with no further ChestOpened
    // behind it ends the loop without adding a box.
    if (skipped != std::string::npos && opened != std::string::npos && skipped < opened) {
      DeleteThroughEnd(text, cp932::TrapLevelTooLow, 3);
      continue;
    }
    // The box joins the list before its fields are read, so a conversion error further down leaves
    // it there partly filled.
    TBrelmUnlockBox& box = boxes.emplace_back();
    appended = true;
    box.CharaName = Before(text, cp932::LevelMark);
    DeleteThroughEnd(text, cp932::LevelMark);
    box.BoxLevel = NumberBefore(text, cp932::Chest);
    DeleteThroughEnd(text, cp932::Chest);
    DeleteThrough(text, cp932::Paragraph);
    box.TrapType = Before(text, cp932::TrapEnd);
    DeleteThroughEnd(text, cp932::TrapEnd, cp932::Paragraph.size());
    if (text.starts_with(cp932::PredictionHit)) {
      box.Probability = PredictionHitProbability;
    } else {
      DeleteThrough(text, cp932::DisarmChance);
      box.Probability = NumberBefore(text, cp932::LineBreak);
    }
    DeleteThrough(text, cp932::Paragraph);
    // Only the exact text DisarmFailed counts as a failure; any other text before the paragraph
    // mark means unlocked.
    box.Unlocked = Before(text, cp932::Paragraph) != cp932::DisarmFailed;
    const std::size_t item = text.find(cp932::ItemObtained);
    // Position 0 is left out because item - 1 would wrap round to the largest size_t and rfind
    // would search the whole text.
    const std::size_t close = item == std::string::npos || item == 0 ? std::string::npos : text.rfind('>', item - 1);
    if (close != std::string::npos) text.erase(0, close + 1);
    text.erase(0, std::min(box.CharaName.size() + 2, text.size()));
    box.Contents = Before(text, cp932::ItemObtained);
    DeleteThrough(text, cp932::Paragraph);
  } while (FindCaseless(text, cp932::ChestOpened) != std::string::npos);
  return appended;
}

inline std::int32_t ParseCalendarDate(std::string& text) {
  if (!DeleteThrough(text, cp932::CalendarMark)) return 0;
  const std::optional<std::int32_t> year = ParseInt(Before(text, cp932::YearMark));
  if (!year) return 0;
  DeleteThrough(text, cp932::IdeographicSpace);
  const std::optional<std::int32_t> month = ParseInt(Before(text, cp932::MonthMark));
  if (!month) return 0;
  // Year 12 and month 3 give 1203. The unsigned arithmetic wraps for a huge year, where signed
  // overflow would be undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*year) * 100u + static_cast<std::uint32_t>(*month));
}

inline bool ParseCharaStatus(std::string& text, TBrelmChara& chara) {
  NormalizeCase(text, "<TD", false);
  NormalizeCase(text, "</TD", false);
  RemoveTag(text, "font");
  RemoveCaseless(text, "(Master)");
  // Taken after the removals above, so that positions in upper fit text.
  const std::string upper = Upper(text);
  const std::size_t nameStart = upper.find("<B>");
  if (nameStart != std::string::npos) {
    const std::size_t nameEnd = upper.find("</B>");
    // nameEnd is the first closing mark of the whole text. If it is missing or stands before the
    // name, the name becomes empty; without an opening mark the old name stays.
    chara.Name = nameEnd != std::string::npos && nameEnd >= nameStart + 3
                     ? text.substr(nameStart + 3, nameEnd - nameStart - 3)
                     : std::string();
  }
  // Each row cuts the text through its marker, so the next marker is sought only behind it. The
  // order of the rows therefore has to be their order in the table.
  const std::pair<std::string_view, std::int32_t TBrelmChara::*> rows[] = {
      {cp932::ENoMarker, &TBrelmChara::ENo},
      {cp932::LevelMarker, &TBrelmChara::Level},
      {cp932::TrapLevelMarker, &TBrelmChara::TrapLevel},
      {cp932::DexterityMarker, &TBrelmChara::Dexterity}};
  bool complete = true;
  for (const auto& [marker, field] : rows) {
    if (!DeleteThrough(text, marker)) {
      // The field keeps its earlier value, and the rows after it are still read.
      complete = false;
      continue;
    }
    chara.*field = NumberBefore(text, "</TD");
  }
  return complete;
}

} // namespace reference
