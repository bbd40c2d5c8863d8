// The game library: the records of a chest-opening event and of a character's status, the
// parsers of the chest-opening narrative and the calendar date, and the status reader. Lists
// own their records by value; the Clear functions empty them (a null list does nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "LineReader.h"

struct TBrelmUnlockBox {
  // Member by member: a record is made for every event, and one value-initialised as a whole
  // would be filled with zeros first.
  TBrelmUnlockBox() {}
  std::string CharaName;
  std::int32_t BoxLevel = 0;
  std::string TrapType;
  std::int32_t Probability = 0; // PredictionHitProbability for "予測的中！"
  bool Unlocked = false;
  std::string Contents;
};

struct TBrelmChara {
  std::int32_t ENo = 0;
  std::string Name;
  std::int32_t TrapLevel = 0;
  std::int32_t Dexterity = 0;
  std::int32_t Level = 0;
};

using TBrelmUnlockBoxList = std::vector<TBrelmUnlockBox>;
using TBrelmCharaList = std::vector<TBrelmChara>;

inline constexpr std::int32_t PredictionHitProbability = 101;

void ClearUnlockBoxList(TBrelmUnlockBoxList* list);
void ClearCharaList(TBrelmCharaList* list);

// Each event's item runs up to the next item sentence, so a line of many events and a single
// item sentence at its end would give records whose texts overlap, quadratic in the line's
// length. Records are refused once their texts exceed twice the text they came from plus this;
// the records of real files never overlap and stay below the text they came from.
inline constexpr std::size_t RecordTextSlack = std::size_t{16} << 20;

// Reads every chest-opening event of one line into boxes (emptied first) and leaves in text
// what follows the last event read. True when at least one record was appended. A chest level
// or probability that is not an integer raises EConvertError; the records appended so far
// stay, the last one partly filled. Records whose texts grow beyond twice the line's length
// plus RecordTextSlack raise std::length_error.
bool ParseUnlockBoxes(std::string& text, TBrelmUnlockBoxList& boxes);

// ParseUnlockBoxes for the lines of a file, one after another: the lists of tag places that a
// line needs are kept for the next line instead of being made anew.
class TUnlockBoxParser {
public:
  bool Parse(std::string& text, TBrelmUnlockBoxList& boxes);
  // Reads each event into the record that newBox appends to a list of the caller's, such as
  // records that extend TBrelmUnlockBox; nothing is emptied first.
  bool Parse(std::string& text, const std::function<TBrelmUnlockBox&()>& newBox);

private:
  std::vector<std::size_t> ParagraphPlaces, LineBreakPlaces;
};

// year * 100 + month of a "アストローナ暦" date, or 0 when none can be read.
std::int32_t ParseCalendarDate(std::string& text);

// Parses one gathered status table into chara; true when all four status rows were found.
// Fields of rows found are written even when the result is false. tableText is left changed.
bool ParseCharaStatus(std::string& tableText, TBrelmChara& chara);

// A status table gathered line by line from a file, with where each line begins in Text, so
// that a conversion error can name the line that holds the offending value.
struct TGatheredTable {
  std::string Text;
  std::vector<std::size_t> LineStarts;
  int FirstLine = 0; // 1-based number of the line gathered first

  void Begin(const std::string& line, int lineNumber);
  void Append(const std::string& line);
};

// The opening of a section's anchor, letter case ignored.
inline constexpr std::string_view SectionAnchorMarker = "<A NAME=";

// The kind of section that line's anchor (SectionAnchorMarker and a quote) opens: the three letters
// after it in upper case ("END", "STA"), or empty when line has no anchor.
std::string SectionKind(std::string_view line);

// Gathers a status section into table, from its anchor line (in line) through the line that
// ends its table ("</TABLE>"), reading on from reader. A table that comes before any line for
// which introducesName is true is read past: false, and table holds nothing of it.
bool GatherStatusSection(TLineReader& reader, std::string& line, TGatheredTable& table,
                         const std::function<bool(const std::string&)>& introducesName);

// ParseCharaStatus on table.Text; an EConvertError then carries fileName and the number of
// the line whose value did not convert.
bool ParseGatheredStatus(const TGatheredTable& table, const std::string& fileName, TBrelmChara& chara);

// Reads the status tables of fileName's "END" sections (and "STA" ones when allSections is
// true; otherwise the first "STA" section ends the reading) into list, emptied first. An
// empty wantedName takes every table; otherwise only tables introduced by "<B>" wantedName
// "</B>". True when the list holds a record afterwards.
bool ReadCharaStatus(const std::string& fileName, TBrelmCharaList* list, const std::string& wantedName,
                     bool allSections);
