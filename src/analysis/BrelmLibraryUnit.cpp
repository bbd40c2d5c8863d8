#include "BrelmLibraryUnit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "BrelmErrors.h"
#include "Cp932Text.h"
#include "HTML_Unit.h"
#include "LineReader.h"
#include "Morvik_Function_Unit.h"
#include "ShiftJisScan.h"

using sjis::npos;

namespace {

// A text that the parsers consume from the front. Instead of erasing what has been read at
// every step (a copy of the rest each time), the cursor moves and the consumed bytes are
// erased once, when the cursor goes out of scope, also when a conversion error leaves.
class TCursor {
public:
  explicit TCursor(std::string& text) : Text(text) {}
  ~TCursor() { Text.erase(0, Pos); }
  TCursor(const TCursor&) = delete;
  TCursor& operator=(const TCursor&) = delete;

  std::string_view Whole() const { return Text; }
  std::string_view Rest() const { return std::string_view(Text).substr(Pos); }
  std::size_t Position() const { return Pos; }
  void Skip(std::size_t count) { Pos += std::min(count, Text.size() - Pos); }

  // The text from the cursor up to the marker's first occurrence at or after the cursor
  // (absolute position found), or the empty text when there is none.
  std::string_view Before(std::size_t found) const {
    return found == npos ? std::string_view() : Rest().substr(0, found - Pos);
  }

  // Deletes through the end of the marker at found. A missing marker has position 0, as a
  // search that finds nothing reports it, so the cut through position + length - 1 takes
  // length - 1 bytes.
  void DeleteThroughEnd(std::size_t found, std::size_t markerLength, std::size_t extra = 0) {
    Skip((found == npos ? markerLength - 1 : found - Pos + markerLength) + extra);
  }

  // DeleteThrough: nothing is deleted when the marker is missing.
  void DeleteThrough(std::size_t found, std::size_t markerLength) {
    if (found != npos) Skip(found - Pos + markerLength);
  }

private:
  std::string& Text;
  std::size_t Pos = 0;
};

// The number before its end marker at end; a line without the marker ends inside the number,
// which the error says, for the text before a missing marker is empty.
std::int32_t NumberBefore(const TCursor& cursor, std::size_t end) {
  if (end == npos) throw EConvertError("", cp932::LineEndsInNumber);
  return StrToInt(cursor.Before(end));
}

// The first occurrence of a marker at or after the cursor. The cursor only moves forward, so
// an answer stays right until the cursor passes it; remembering it keeps a line of many events
// from being searched to its end once per event. Each marker has a search of its own.
template <const std::string_view& Marker>
class TMarkerFinder {
public:
  std::size_t Find(const TCursor& cursor) {
    const std::size_t from = cursor.Position();
    if (!Searched || from < SearchedFrom || (Found != npos && Found < from)) {
      Found = sjis::FindBytesOf<Marker>(cursor.Whole(), from);
      SearchedFrom = from;
      Searched = true;
    }
    return Found;
  }

  std::size_t size() const { return Marker.size(); }

  // Takes an answer found otherwise: found is the first occurrence at or after from.
  void Remember(std::size_t from, std::size_t found) {
    Searched = true;
    SearchedFrom = from;
    Found = found;
  }

private:
  bool Searched = false;
  std::size_t SearchedFrom = 0;
  std::size_t Found = npos;
};

// The case-insensitive character search for the next chest-opening sentence, counted from the
// cursor. Character boundaries depend on where the text starts, so a remembered answer is
// reused only while no match rejected for its alignment lies ahead of the cursor and the
// answer's own alignment does not depend on the cursor. The sentence holds no single-byte
// letter, so the search blind to letter case is a byte search that checks alignment.
class TChestSentenceFinder {
  static_assert(sjis::NextFoldedLetter(cp932::ChestOpened) == npos);

public:
  std::size_t Find(const TCursor& cursor) {
    const std::size_t from = cursor.Position();
    const bool reusable = Searched && from >= SearchedFrom && (LastRejected == npos || from > LastRejected) &&
                          (Found == npos || (from <= Found && from <= RunStart));
    if (reusable) return Found;

    Searched = true;
    SearchedFrom = from;
    LastRejected = npos;
    Found = npos;
    const std::string_view whole = cursor.Whole();
    for (std::size_t at = sjis::FindBytesOf<cp932::ChestOpened>(whole, from); at != npos;
         at = sjis::FindBytesOf<cp932::ChestOpened>(whole, at + 1)) {
      std::size_t run = at;
      while (run > from && sjis::IsLeadByte(static_cast<unsigned char>(whole[run - 1]))) --run;
      if ((at - run) % 2 == 0) {
        Found = at;
        RunStart = run;
        break;
      }
      LastRejected = at;
    }
    return Found;
  }

  // True when the last answer is also the first occurrence of the sentence's bytes at or after
  // the place searched from: no occurrence was rejected for its alignment on the way.
  bool FoundFirst() const { return Searched && LastRejected == npos; }

private:
  bool Searched = false;
  std::size_t SearchedFrom = 0;
  std::size_t Found = npos;
  std::size_t RunStart = 0;
  std::size_t LastRejected = npos;
};

// The places of one tag in a text, in ascending order, for a cursor that only moves forward:
// a look-up instead of a search of the text after every event. The list is the caller's, kept
// from one text to the next, and emptied here.
class TTagPlaces {
public:
  TTagPlaces(std::string_view tag, std::vector<std::size_t>& places) : Tag(tag), Places(places) { Places.clear(); }

  void Add(std::size_t at) { Places.push_back(at); }

  std::size_t Find(const TCursor& cursor) {
    // The last place is npos (see Close): every search stops at a place.
    while (Places[Next] < cursor.Position()) ++Next;
    return Places[Next];
  }

  // Ends the list; Find needs it.
  void Close() { Places.push_back(npos); }

  std::size_t size() const { return Tag.size(); }

private:
  std::string_view Tag;
  std::vector<std::size_t>& Places;
  std::size_t Next = 0;
};

// NormalizeCase with "<P>", then "<BR>", then "<FONT", in one visit of each "<" instead of three
// passes. Each tag holds one "<", at its start, so matches never overlap, and a rewrite changes
// only letter case, which makes or breaks no match of another tag: the result is the same.
// No byte of a tag's spelling after its "<" is a "<", so a tag spelt exactly once its own "<"
// has been visited stays so, and those places are where a byte search would find it.
void NormalizeTags(std::string& text, TTagPlaces& paragraphs, TTagPlaces& lineBreaks) {
  static const sjis::TCaselessPattern paragraph(cp932::Paragraph), lineBreak(cp932::LineBreak),
      fontStart(cp932::FontStart);
  sjis::ForEachByte(text, '<', [&](std::size_t at) {
    // The letter after "<" tells which tag can match; most tags of a line are none of these.
    const char letter = at + 1 < text.size() ? sjis::AsciiUpper(text[at + 1]) : '\0';
    const sjis::TCaselessPattern* pattern;
    std::string_view spelling;
    TTagPlaces* places = nullptr;
    switch (letter) {
    case 'P': pattern = &paragraph, spelling = cp932::Paragraph, places = &paragraphs; break;
    case 'B': pattern = &lineBreak, spelling = cp932::LineBreak, places = &lineBreaks; break;
    case 'F': pattern = &fontStart, spelling = cp932::FontStart; break;
    default: return;
    }
    // A tag already spelt so would be rewritten as itself; most are.
    bool spelt = sjis::SpeltAt(text, at, spelling);
    if (!spelt && pattern->MatchesAt(text, at) && sjis::IsCharBoundary(text, at)) {
      spelling.copy(text.data() + at, spelling.size());
      spelt = true;
    }
    if (spelt && places != nullptr) places->Add(at);
  });
  paragraphs.Close();
  lineBreaks.Close();
}

std::int32_t WrappingDate(std::int32_t year, std::int32_t month) {
  // The date column is a 32-bit integer: a year too large for it wraps instead of overflowing.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(year) * 100u + static_cast<std::uint32_t>(month));
}

} // namespace

void ClearUnlockBoxList(TBrelmUnlockBoxList* list) {
  if (list != nullptr) list->clear();
}

void ClearCharaList(TBrelmCharaList* list) {
  if (list != nullptr) list->clear();
}

bool ParseUnlockBoxes(std::string& text, TBrelmUnlockBoxList& boxes) { return TUnlockBoxParser().Parse(text, boxes); }

bool TUnlockBoxParser::Parse(std::string& text, TBrelmUnlockBoxList& boxes) {
  ClearUnlockBoxList(&boxes);
  return Parse(text, [&boxes]() -> TBrelmUnlockBox& { return boxes.emplace_back(); });
}

bool TUnlockBoxParser::Parse(std::string& text, const std::function<TBrelmUnlockBox&()>& newBox) {
  TTagPlaces paragraph(cp932::Paragraph, ParagraphPlaces), lineBreak(cp932::LineBreak, LineBreakPlaces);
  NormalizeTags(text, paragraph, lineBreak);

  TCursor cursor(text);
  // The first event must open the line's first paragraph, with no font tag before it.
  const std::size_t first = sjis::FindBytes(text, cp932::ChestOpened);
  const std::string_view beforeFirst = std::string_view(text).substr(0, first == npos ? 0 : first);
  const std::size_t firstParagraph = paragraph.Find(cursor);
  if ((firstParagraph != npos && firstParagraph + paragraph.size() <= beforeFirst.size()) ||
      sjis::FindBytes(beforeFirst, cp932::FontStart) != npos)
    return false;

  TMarkerFinder<cp932::TrapLevelTooLow> tooLow;
  TMarkerFinder<cp932::ChestOpened> chestOpened;
  TMarkerFinder<cp932::LevelMark> levelMark;
  TMarkerFinder<cp932::Chest> chest;
  TMarkerFinder<cp932::TrapEnd> trapEnd;
  TMarkerFinder<cp932::DisarmChance> chance;
  TMarkerFinder<cp932::ItemObtained> itemObtained;
  TChestSentenceFinder nextEvent;
  std::size_t lastCloseFrom = npos, lastCloseItem = npos, lastClose = npos;
  const std::size_t textLimit = 2 * text.size() + RecordTextSlack;
  std::size_t textBytes = 0;

  // The search for the next event answers the search that starts the next round, most times.
  const auto moreEvents = [&] {
    const std::size_t next = nextEvent.Find(cursor);
    if (nextEvent.FoundFirst()) chestOpened.Remember(cursor.Position(), next);
    return next != npos;
  };

  bool appended = false;
  do {
    const std::size_t skipped = tooLow.Find(cursor);
    const std::size_t opened = chestOpened.Find(cursor);
    if (skipped != npos && opened != npos && skipped < opened) {
      cursor.DeleteThroughEnd(skipped, tooLow.size(), 3);
      continue;
    }

    TBrelmUnlockBox& box = newBox();
    appended = true;

    const std::size_t level = levelMark.Find(cursor);
    box.CharaName = cursor.Before(level);
    cursor.DeleteThroughEnd(level, levelMark.size());

    const std::size_t chestAt = chest.Find(cursor);
    box.BoxLevel = NumberBefore(cursor, chestAt);
    cursor.DeleteThroughEnd(chestAt, chest.size());
    cursor.DeleteThrough(paragraph.Find(cursor), paragraph.size());

    const std::size_t trap = trapEnd.Find(cursor);
    box.TrapType = cursor.Before(trap);
    cursor.DeleteThroughEnd(trap, trapEnd.size(), cp932::Paragraph.size());

    if (cursor.Rest().starts_with(cp932::PredictionHit)) {
      box.Probability = PredictionHitProbability;
    } else {
      cursor.DeleteThrough(chance.Find(cursor), chance.size());
      box.Probability = NumberBefore(cursor, lineBreak.Find(cursor));
    }

    cursor.DeleteThrough(paragraph.Find(cursor), paragraph.size());
    box.Unlocked = cursor.Before(paragraph.Find(cursor)) != cp932::DisarmFailed;

    // The item sentence follows the markup that ends with the last ">" before it, then the
    // opener's name and one double-byte character.
    const std::size_t item = itemObtained.Find(cursor);
    if (item != npos) {
      if (item != lastCloseItem || cursor.Position() < lastCloseFrom) {
        const std::string_view span = cursor.Whole().substr(cursor.Position(), item - cursor.Position());
        const std::size_t close = sjis::FindLastByte(span, '>');
        lastClose = close != npos ? cursor.Position() + close : npos;
        lastCloseFrom = cursor.Position();
        lastCloseItem = item;
      }
      if (lastClose != npos && lastClose >= cursor.Position()) cursor.Skip(lastClose - cursor.Position() + 1);
    }
    cursor.Skip(box.CharaName.size() + 2);
    box.Contents = cursor.Before(itemObtained.Find(cursor));
    cursor.DeleteThrough(paragraph.Find(cursor), paragraph.size());
    textBytes += box.CharaName.size() + box.TrapType.size() + box.Contents.size();
    if (textBytes > textLimit) throw std::length_error("chest-opening records overlap beyond the line's length");
  } while (moreEvents());

  return appended;
}

std::int32_t ParseCalendarDate(std::string& text) {
  if (!DeleteThrough(text, cp932::CalendarMark)) return 0;
  const std::size_t yearEnd = sjis::FindBytes(text, cp932::YearMark);
  std::int32_t year = 0;
  if (!TryParseInt(yearEnd == npos ? std::string_view() : std::string_view(text).substr(0, yearEnd), year)) return 0;
  DeleteThrough(text, cp932::IdeographicSpace);
  const std::size_t monthEnd = sjis::FindBytes(text, cp932::MonthMark);
  std::int32_t month = 0;
  if (!TryParseInt(monthEnd == npos ? std::string_view() : std::string_view(text).substr(0, monthEnd), month))
    return 0;
  return WrappingDate(year, month);
}

bool ParseCharaStatus(std::string& tableText, TBrelmChara& chara) {
  NormalizeCase(tableText, "<TD", false);
  NormalizeCase(tableText, "</TD", false);
  RemoveTag(tableText, "font");
  sjis::RemoveCaseless(tableText, "(Master)");

  const std::size_t nameStart = sjis::FindBytesUpper(tableText, "<B>");
  if (nameStart != npos) {
    const std::size_t nameEnd = sjis::FindBytesUpper(tableText, "</B>");
    chara.Name = nameEnd != npos && nameEnd >= nameStart + 3 ? tableText.substr(nameStart + 3, nameEnd - nameStart - 3)
                                                             : std::string();
  }

  struct TRow {
    std::string_view Marker;
    std::int32_t TBrelmChara::*Field;
  };
  static constexpr TRow Rows[] = {{cp932::ENoMarker, &TBrelmChara::ENo},
                                  {cp932::LevelMarker, &TBrelmChara::Level},
                                  {cp932::TrapLevelMarker, &TBrelmChara::TrapLevel},
                                  {cp932::DexterityMarker, &TBrelmChara::Dexterity}};
  TCursor cursor(tableText);
  bool complete = true;
  for (const TRow& row : Rows) {
    const std::size_t marker = sjis::FindBytes(cursor.Whole(), row.Marker, cursor.Position());
    if (marker == npos) {
      complete = false;
      continue;
    }
    cursor.DeleteThrough(marker, row.Marker.size());
    chara.*row.Field = NumberBefore(cursor, sjis::FindBytes(cursor.Whole(), "</TD", cursor.Position()));
  }
  return complete;
}

void TGatheredTable::Begin(const std::string& line, int lineNumber) {
  Text = line;
  LineStarts.assign(1, 0);
  FirstLine = lineNumber;
}

void TGatheredTable::Append(const std::string& line) {
  LineStarts.push_back(Text.size());
  AppendText(Text, line);
}

namespace {

bool FailsWith(std::string_view tableText, std::string_view message) {
  std::string text(tableText);
  TBrelmChara scratch;
  try {
    ParseCharaStatus(text, scratch);
  } catch (const EConvertError& error) {
    return message == error.what();
  }
  return false;
}

} // namespace

bool ParseGatheredStatus(const TGatheredTable& table, const std::string& fileName, TBrelmChara& chara) {
  std::string text = table.Text;
  try {
    return ParseCharaStatus(text, chara);
  } catch (EConvertError& error) {
    // The offending value stands on the first line through which the table fails the same way.
    std::size_t low = 0, high = table.LineStarts.size() - 1;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (FailsWith(std::string_view(table.Text).substr(0, table.LineStarts[mid + 1]), error.what())) high = mid;
      else low = mid + 1;
    }
    error.SetLocation(fileName, table.FirstLine + static_cast<int>(low));
    throw;
  }
}

namespace {

bool HasTableEnd(std::string_view line) { return sjis::FindBytesUpper(line, "</TABLE>") != npos; }

} // namespace

std::string SectionKind(std::string_view line) {
  const std::size_t at = sjis::FindBytesUpper(line, SectionAnchorMarker);
  if (at == npos) return {};
  return sjis::AsciiUpper(line.substr(std::min(at + SectionAnchorMarker.size() + 1, line.size()), 3));
}

bool GatherStatusSection(TLineReader& reader, std::string& line, TGatheredTable& table,
                         const std::function<bool(const std::string&)>& introducesName) {
  static const sjis::TCaselessPattern tableStart("<TABLE");
  table.Begin(line, reader.LineNumber());
  bool nameSeen = false, accepted = false;
  bool lastHasEnd = HasTableEnd(line);
  while (!lastHasEnd && reader.ReadLine(line)) {
    table.Append(line);
    lastHasEnd = HasTableEnd(line);
    if (accepted) continue;
    nameSeen = nameSeen || introducesName(line);
    if (tableStart.FindIn(line) == npos) continue;
    if (nameSeen) {
      accepted = true;
      continue;
    }
    while (!lastHasEnd && reader.ReadLine(line)) lastHasEnd = HasTableEnd(line);
    table.Text.clear();
    return false;
  }
  return true;
}

bool ReadCharaStatus(const std::string& fileName, TBrelmCharaList* list, const std::string& wantedName,
                     bool allSections) {
  ClearCharaList(list);
  if (list == nullptr || !IsRegularFile(fileName)) return false;

  const std::string nameTag = "<B>" + wantedName + "</B>";
  std::string normalized;
  const auto introducesName = [&](const std::string& line) {
    if (wantedName.empty()) return true;
    normalized = line;
    NormalizeCase(normalized, "<B>", false);
    NormalizeCase(normalized, "</B>", false);
    return sjis::FindChar(normalized, nameTag) != npos;
  };

  TLineReader reader(fileName);
  try {
    TBrelmChara working;
    TGatheredTable table;
    std::string line, kind;
    for (;;) {
      do
        if (!reader.ReadLine(line)) return !list->empty();
      while ((kind = SectionKind(line)).empty());
      if (kind == "STA" && !allSections) return !list->empty();
      if (kind != "END" && kind != "STA") continue;
      if (GatherStatusSection(reader, line, table, introducesName) && ParseGatheredStatus(table, fileName, working))
        list->push_back(working);
    }
  } catch (EBrelmError& error) {
    error.SetLocation(fileName, reader.LineNumber());
    throw;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(fileName, reader.LineNumber());
  }
}
