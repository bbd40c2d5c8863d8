/*
 * Builds CP932 HTML result files from a seed and counts the events, lines and bytes it puts in.
 * GenerateResultFile derives a seed for one file and drives a TResultFileWriter from header to
 * footer. The writer appends to a single string and updates the caller's TCorpusStats on the way;
 * Take comes last, adding the byte count and handing the string over. Random choices come from
 * TRandom in call order, so adding, dropping or moving one draw changes the text after it.
 * WriteCorpus saves the files of a whole corpus, while GenerateEventLine and GenerateStatusTable
 * use the same writer for a single piece.
 */
#include "CorpusGenerator.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Cp932Text.h"

namespace {

using namespace std::string_view_literals;

// Katakana syllables for names, two bytes each; ソ ends in 0x5C, the byte that looks like "\".
constexpr std::string_view Katakana =
    "\x83" "A\x83" "C\x83" "E\x83G\x83I\x83J\x83L\x83N\x83P\x83R\x83T\x83V\x83X\x83Z\x83\\\x83^\x83`\x83" "c\x83"
    "e\x83g\x83i\x83j\x83k\x83l\x83m\x83n\x83q\x83t\x83w\x83z\x83}\x83~\x83\x80\x83\x81\x83\x82\x83\x84\x83\x86"
    "\x83\x88\x83\x89\x83\x8A\x83\x8B\x83\x8C\x83\x8D\x83\x8F\x83\x93\x83K\x83M\x83O\x83Q\x83S\x83U\x83W\x83Y\x83["
    "\x83]\x83_\x83" "f\x83h\x83o\x83r\x83u\x83x\x83{\x83p\x83s\x83v\x83y\x83|\x83\x94"; // アイウ...ポヴ
constexpr std::string_view LongVowel = "\x81["; // ー
constexpr std::array AsciiNames = {"Alice"sv, "Bob"sv, "Carol"sv, "Dave"sv, "Eve"sv, "Mallory"sv, "Trent"sv, "Zed"sv};

// A \x escape takes in every hex digit that follows, so a literal is split where the next
// character is one: \x92 and e written together would be read as \x92e. Keep these splits when
// editing any CP932 text here.
constexpr std::array TrapTypes = {
    "\x93\xC5\x90j"sv,                                  // 毒針
    "\x94\x9A\x92" "e"sv,                               // 爆弾
    "\x90\xCE\x82\xC2\x82\xD4\x82\xC4"sv,               // 石つぶて
    "\x90\x87\x96\xB0\x83K\x83X"sv,                     // 睡眠ガス
    "\x8Cx\x95\xF1"sv,                                  // 警報
    "\x83" "e\x83\x8C\x83|\x81[\x83^\x81["sv,           // テレポーター
    "\x93" "d\x8C\x82"sv,                               // 電撃
    "\x8E\xF4\x82\xA2"sv,                               // 呪い
    "\x93\xC5\x83K\x83X"sv,                             // 毒ガス
    "\x97\x8E\x82\xC6\x82\xB5\x8C\x8A"sv,               // 落とし穴
    "\x94\x9A\x94\xAD\x83\x8B\x81[\x83\x93"sv,          // 爆発ルーン
    "\x96\x83\xE1\x83\x90j"sv,                          // 麻痺針
};
constexpr std::array Items = {
    "\x89\xF1\x95\x9C\x96\xF2"sv,                       // 回復薬
    "\x8B\xE2\x82\xCC\x92Z\x8C\x95"sv,                  // 銀の短剣
    "\x8C\xC3\x82\xD1\x82\xBD\x92n\x90}"sv,             // 古びた地図
    "\x8B\xE0\x89\xDD\x82\xCC\x91\xDC"sv,               // 金貨の袋
    "\x96\x82\x96@\x82\xCC\x8Ew\x97\xD6"sv,             // 魔法の指輪
    "\x93S\x82\xCC\x8F\x82"sv,                          // 鉄の盾
    "\x90\xB9\x90\x85"sv,                               // 聖水
    "\x83\x8D\x83\x93\x83O\x83\\\x81[\x83h+1"sv,        // ロングソード+1
    "\x8Av\x82\xCC\x8AZ"sv,                             // 革の鎧
    "\x83\\\x83" "E\x83\x8B\x83X\x83g\x81[\x83\x93"sv,  // ソウルストーン
    "\x94\\\x97\xCD\x82\xCC\x8F\x91"sv,                 // 能力の書
    "\x95\\\x8F\xB2\x8F\xF3"sv,                         // 表彰状
    "\x89\xA9\x8B\xE0\x82\xCC\x94t"sv,                  // 黄金の杯
    "\x93\xC5\x8F\xC1\x82\xB5\x91\x90"sv,               // 毒消し草
};
constexpr std::array Monsters = {
    "\x83S\x83u\x83\x8A\x83\x93"sv,                     // ゴブリン
    "\x83I\x81[\x83N"sv,                                // オーク
    "\x83X\x83P\x83\x8B\x83g\x83\x93"sv,                // スケルトン
    "\x83X\x83\x89\x83" "C\x83\x80"sv,                  // スライム
    "\x91\xE5\x83R\x83" "E\x83\x82\x83\x8A"sv,          // 大コウモリ
    "\x83~\x83m\x83^\x83" "E\x83\x8D\x83X"sv,           // ミノタウロス
    "\x95\\\x91w\x82\xCC\x94\xD4\x90l"sv,               // 表層の番人
};
constexpr std::array Disarmed = {
    "\x89\xF0\x8F\x9C\x90\xAC\x8C\xF7\x81I"sv,                                      // 解除成功！
    "\x8C\xA9\x8E\x96\x82\xC9\xE3\xA9\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xBD\x81" "B"sv, // 見事に罠を解除した。
    "\xE3\xA9\x82\xCD\x8D\xEC\x93\xAE\x82\xB5\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x81" "B"sv, // 罠は作動しなかった。
};
constexpr std::array Colors = {"#FF0000"sv, "#0000FF"sv, "#008000"sv, "#FF9900"sv};

constexpr std::string_view Ha = "\x82\xCD"; // は
constexpr std::string_view Ga = "\x82\xAA"; // が
constexpr std::string_view Ni = "\x82\xC9"; // に
constexpr std::string_view ButItFizzled = "\x82\xB5\x82\xA9\x82\xB5\xE3\xA9\x82\xCD\x95s\x94\xAD\x82\xBE\x82\xC1\x82\xBD\x81" "B"; // しかし罠は不発だった。
constexpr std::string_view ExaminedChest = "\x82\xCD\x95\xF3\x94\xA0\x82\xF0\x92\xB2\x82\xD7\x82\xDC\x82\xB5\x82\xBD\x82\xAA\x81" "A"; // は宝箱を調べましたが、
constexpr std::string_view Click = "\x83K\x83`\x83\x83\x83\x8A\x81" "B"; // ガチャリ。
constexpr std::string_view SomethingCameOut = "\x92\x86\x82\xA9\x82\xE7\x89\xBD\x82\xA9\x82\xAA\x8Fo\x82\xC4\x82\xAB\x82\xBD\x81I"; // 中から何かが出てきた！
constexpr std::string_view CarefulCheck = "\x82\xCD\x90T\x8F" "d\x82\xC9\xE3\xA9\x82\xF0\x92\xB2\x82\xD7\x82\xBD\x81" "B"; // は慎重に罠を調べた。
constexpr std::string_view Attacks = "\x82\xCC\x8DU\x8C\x82\x81I"; // の攻撃！
constexpr std::string_view Damage = "\x82\xCC\x83_\x83\x81\x81[\x83W\x81I"; // のダメージ！
constexpr std::string_view FellDown = "\x82\xCD\x93|\x82\xEA\x82\xBD\x81" "B"; // は倒れた。
constexpr std::string_view MovedOn = "\x82\xCD\x90\xE6\x82\xD6\x90i\x82\xF1\x82\xBE\x81" "B"; // は先へ進んだ。
constexpr std::string_view FoundChest = "\x95\xF3\x94\xA0\x82\xF0\x8C\xA9\x82\xC2\x82\xAF\x82\xBD\x81I"; // 宝箱を見つけた！
constexpr std::string_view CastSpell = "\x82\xCD\x8E\xF4\x95\xB6\x82\xF0\x8F\xA5\x82\xA6\x82\xBD\x81I"; // は呪文を唱えた！
constexpr std::string_view Healed = "\x82\xCCHP\x82\xAA\x89\xF1\x95\x9C\x82\xB5\x82\xBD\x81" "B"; // のHPが回復した。
constexpr std::string_view JoinedParty = "\x82\xCC\x83p\x81[\x83" "e\x83" "B\x82\xC9\x89\xC1\x82\xED\x82\xC1\x82\xBD\x81" "B"; // のパーティに加わった。
constexpr std::string_view Report = "\x8C\x8B\x89\xCA\x95\xF1\x8D\x90"; // 結果報告
constexpr std::string_view EndStatus = "\x8FI\x97\xB9\x8E\x9E\x83X\x83" "e\x81[\x83^\x83X"; // 終了時ステータス
constexpr std::string_view StartStatus = "\x8AJ\x8En\x8E\x9E\x83X\x83" "e\x81[\x83^\x83X"; // 開始時ステータス
constexpr std::array ExtraRows = {"HP"sv, "MP"sv, "\x8B\xD8\x97\xCD"sv /* 筋力 */, "\x92m\x97\xCD"sv /* 知力 */,
                                  "\x95q\x8F\xB7"sv /* 敏捷 */};

// The label of a status row, taken from its marker "<TD>" label "</TD><TD>".
constexpr std::string_view RowLabel(std::string_view marker) {
  // The opening tag takes 4 bytes and the tail 9, so a marker of 15 bytes yields the 2-byte label
  // between them. Taking labels from the markers keeps the generated rows in step with the cp932
  // constants.
  return marker.substr(4, marker.size() - 4 - "</TD><TD>"sv.size());
}

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
class TRandom {
public:
  explicit TRandom(std::uint64_t seed) : State(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Both ends are included: Between(1, 12) takes the remainder by 12, 0 to 11, and adds 1. low
  // must not exceed high; with high one below low the divisor would be 0.
  int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1)); }
  // A chance of 0 never holds and 100 always does; even then one draw is used up.
  bool Percent(int chance) { return Between(1, 100) <= chance; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Next() % N];
  }

private:
  std::uint64_t State;
};

std::uint64_t FileSeed(std::uint64_t seed, int index) {
  // index + 1 keeps file 0 from multiplying to 0, which would leave the seed unchanged by the
  // index. Since the result depends on seed and index alone, a file can be generated without those
  // before it.
  return TRandom(seed ^ (0x5851F42D4C957F2DULL * static_cast<std::uint64_t>(index + 1))).Next();
}

// A character: the name goes into the narrative, the four numbers into the status table. Event
// draws its own level for the opener and does not use Level.
struct TMember {
  std::string Name;
  int ENo = 0;
  int Level = 0;
  int TrapLevel = 0;
  int Dexterity = 0;
};

// Writes one result file front to back into a string and keeps its statistics.
class TResultFileWriter {
public:
  TResultFileWriter(std::uint64_t seed, TCorpusStats& stats)
      : Random(seed), Stats(stats), LowerTags(Random.Percent(20)), LineEnd(Random.Percent(80) ? "\r\n" : "\n") {
    // At least two members, so Party.front() and the remainder by Party.size() in Member() are
    // defined. Nothing is added to Party after the constructor, which keeps references to its
    // members valid while events are written.
    const int size = Random.Between(2, 5);
    for (int i = 0; i < size; ++i) Party.push_back(NewMember());
  }

  std::string Take() {
    // The size must be read before the move empties Out. Write nothing more after this call:
    // LineStart still refers to the text handed over.
    Stats.Bytes += Out.size();
    return std::move(Out);
  }
  std::size_t Size() const { return Out.size(); }
  const std::vector<TMember>& Members() const { return Party; }

  void Header(int index) {
    Tag("<HTML><HEAD>");
    EndLine();
    Tag("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">");
    EndLine();
    Tag("<TITLE>");
    Out += Report;
    Out += " ENo." + std::to_string(Party.front().ENo) + " (" + std::to_string(index) + ")";
    Tag("</TITLE></HEAD>");
    EndLine();
    Tag("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\">");
    EndLine();
  }

  void DateLine() {
    Tag("<H2>");
    Out += cp932::CalendarMark;
    Out += std::to_string(Random.Between(1, 30));
    Out += cp932::YearMark;
    Out += cp932::IdeographicSpace;
    Out += std::to_string(Random.Between(1, 12));
    Out += cp932::MonthMark;
    Tag("</H2><HR>");
    EndLine();
  }

  // Fights and wandering: tags, names and "宝箱" but never a chest-opening sentence.
  void BattleLine(std::size_t bytes) {
    const std::size_t start = Out.size();
    while (Out.size() - start < bytes) {
      // Ten equally likely values set the odds: 0 to 3 an attack (40 %), 4 and 5 a fall, 6 and 7 a
      // spell (20 % each), 8 a member moving on, 9 a chest found (10 % each).
      const int kind = Random.Between(0, 9);
      if (kind < 4) {
        Out += Random.Percent(50) ? std::string_view(Member().Name) : Random.Pick(Monsters);
        Out += Attacks;
        Tag("<BR>");
        Out += Random.Pick(Monsters);
        Out += Ni;
        Out += std::to_string(Random.Between(1, 250));
        Out += Damage;
      } else if (kind < 6) {
        Font();
        Out += Random.Pick(Monsters);
        Out += FellDown;
        Tag("</FONT>");
      } else if (kind < 8) {
        Tag("<B>");
        Out += Member().Name;
        Tag("</B>");
        Out += CastSpell;
        Tag("<BR>");
        Out += Member().Name;
        Out += Healed;
      } else if (kind < 9) {
        Out += Member().Name;
        Out += MovedOn;
      } else {
        Out += FoundChest;
      }
      Tag("<P>");
    }
    EndLine();
  }

  // Events back to back, with now and then a passed-over attempt between two of them.
  void EventLine(std::size_t bytes, bool endLine = true) {
    const std::size_t start = Out.size();
    // The length is tested only after an event, so there is at least one even for 0 bytes, and the
    // line overshoots by less than one further event and attempt.
    do {
      // The size test comes first, so a line never opens with an attempt and the first pass makes
      // no draw for it. An event follows each attempt, so a line does not end with one either.
      if (Out.size() > start && Random.Percent(3)) Attempt();
      Event();
    } while (Out.size() - start < bytes);
    // Counts lines, not events: ten events back to back still add 1.
    ++Stats.ChestLines;
    // EndLine is what normally measures a line, so without it the length has to be recorded here.
    if (endLine) EndLine();
    else Stats.LongestLine = std::max(Stats.LongestLine, Out.size() - LineStart);
  }

  void DeletionNotice() {
    Tag("<B>");
    Out += Random.Pick(Monsters);
    Out += cp932::DeletionNotice; // its tags are matched as written, in lower case
    EndLine();
  }

  void Invitation(const std::string& linkedFile) {
    Out += Party.front().Name;
    Out += Ha;
    Out += cp932::PartyInvitation;
    Tag("<A HREF=\"");
    // The name bypasses Tag so that its letter case stays as CorpusFileName gave it and the link
    // matches the file written.
    Out += linkedFile;
    Out += "\">";
    Out += Member().Name;
    Tag("</A>");
    Out += JoinedParty;
    Tag("<P>");
    EndLine();
  }

  // An anchor line, a heading line with the name in bold, and the status table over several
  // lines; now and then a value cell stands on the line after its label cell.
  void StatusSection(std::string_view kind, int number, const TMember& member) {
    Tag("<A NAME=\"");
    // The section word also passes through Tag, with a draw of its own, so it can appear as "end"
    // or "sta" and differ in case from the tag around it. kind itself is unchanged, so the
    // comparison below still works.
    Tag(kind);
    Out += std::to_string(number);
    Tag("\"></A><HR>");
    EndLine();
    Tag(number == 1 ? "<H3>"sv : "<P>"sv);
    Out += kind == "END" ? EndStatus : StartStatus;
    Tag(number == 1 ? "</H3>"sv : "<BR>"sv);
    Tag("<B>");
    Out += member.Name;
    Tag("</B>");
    if (number == 1) Out += "(Master)";
    EndLine();
    Tag("<TABLE BORDER=\"1\" CELLPADDING=\"2\">");
    EndLine();
    Row(RowLabel(cp932::ENoMarker), member.ENo);
    Row(RowLabel(cp932::LevelMarker), member.Level);
    Row(RowLabel(cp932::TrapLevelMarker), member.TrapLevel);
    Row(RowLabel(cp932::DexterityMarker), member.Dexterity);
    // These values are drawn anew for each section, so a member's END and STA tables differ here
    // while the four rows above repeat the member's own numbers.
    for (std::string_view label : ExtraRows) Row(label, Random.Between(10, 400));
    Tag("</TABLE>");
    EndLine();
  }

  void Footer() {
    Tag("</BODY></HTML>");
    EndLine();
  }

  // Returns the member without adding it to Party. Guests made this way therefore appear in a
  // status section but are never picked by Member() for the narrative.
  TMember NewMember() {
    TMember member;
    if (Random.Percent(20)) {
      member.Name = std::string(Random.Pick(AsciiNames)) + std::to_string(Random.Between(1, 99));
    } else {
      const int syllables = Random.Between(2, 6);
      for (int i = 0; i < syllables; ++i) {
        if (i > 0 && Random.Percent(10)) member.Name += LongVowel;
        // Each syllable is two bytes, so the draw picks a pair and doubles it: pair 3 starts at
        // byte 6. An odd offset would begin in the middle of a character.
        member.Name += Katakana.substr(2 * (Random.Next() % (Katakana.size() / 2)), 2);
      }
    }
    member.ENo = Random.Between(1, 5000);
    member.Level = Random.Between(1, 60);
    member.TrapLevel = Random.Between(0, 20);
    member.Dexterity = Random.Between(5, 200);
    return member;
  }

private:
  const TMember& Member() { return Party[Random.Next() % Party.size()]; }

  // Most files write their tags in one letter case, and a few tags stray from it.
  void Tag(std::string_view upper) {
    // Both kinds of file stray in 8 % of tags: with LowerTags set, the 92 % case gives lower case;
    // without it, only the remaining 8 % does.
    if (LowerTags == Random.Percent(92)) {
      // Works byte by byte, so pass only ASCII here. The second byte of a CP932 character can fall
      // within A to Z, as in ア (0x83 0x41), and changing it would give another character. Names
      // and sentences are appended to Out directly for that reason.
      for (char c : upper) Out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else {
      Out += upper;
    }
  }

  void Font() {
    Tag("<FONT COLOR=\"");
    Out += Random.Pick(Colors);
    Out += "\">";
  }

  void EndLine() {
    // Measured before LineEnd is appended, so the one or two bytes of the line end do not count.
    // LineStart moves only afterwards, to the first byte of the next line.
    Stats.LongestLine = std::max(Stats.LongestLine, Out.size() - LineStart);
    Out += LineEnd;
    LineStart = Out.size();
  }

  void Event() {
    // One member is kept for the whole event, because the opening sentence and the item sentence
    // must carry the same name.
    const TMember& opener = Member();
    Out += opener.Name;
    Out += cp932::LevelMark;
    Out += std::to_string(Random.Between(1, 30));
    Out += cp932::ChestOpened;
    if (Random.Percent(20)) Out += Click;
    Tag("<P>");
    Out += Random.Pick(TrapTypes);
    Out += cp932::TrapEnd;
    Tag("<P>");
    if (Random.Percent(15)) {
      Out += cp932::PredictionHit;
    } else {
      Out += cp932::DisarmChance;
      Out += std::to_string(Random.Between(0, 100));
      Tag("<BR>");
      if (Random.Percent(20)) {
        Out += opener.Name;
        Out += CarefulCheck;
      }
    }
    Tag("<P>");
    // Three events in ten fail to disarm the trap, and one in twenty of those fizzles, about 1.5 %
    // of all events. A fizzled trap still has the failure sentence in front of it.
    if (Random.Percent(30)) {
      Out += cp932::DisarmFailed;
      if (Random.Percent(5)) Out += ButItFizzled;
    } else {
      Out += Random.Pick(Disarmed);
    }
    Tag("<P>");
    if (Random.Percent(20)) {
      Out += SomethingCameOut;
      Tag("<BR>");
    }
    // The item sentence stands bare, in bold or in colour: its name follows the last ">".
    const int style = Random.Between(0, 2);
    if (style == 1) Tag("<B>");
    if (style == 2) Font();
    Out += opener.Name;
    Out += Random.Percent(80) ? Ha : Ga;
    Out += Random.Pick(Items);
    Out += cp932::ItemObtained;
    if (style == 1) Tag("</B>");
    if (style == 2) Tag("</FONT>");
    Tag("<P>");
    ++Stats.Events;
  }

  // Uses neither the chest-opening sentence nor the item sentence and leaves Stats alone, so
  // Events counts only what Event wrote.
  void Attempt() {
    Out += Member().Name;
    Out += ExaminedChest;
    Out += cp932::TrapLevelTooLow;
    Tag("<P>");
  }

  void Row(std::string_view label, int value) {
    Tag("<TR><TD>");
    Out += label;
    Tag("</TD>");
    // A line end between the two cells makes a reader join lines to find the value. EndLine also
    // restarts the length count, so the row counts as two lines.
    if (Random.Percent(15)) EndLine();
    Tag("<TD>");
    // Drawn once and kept, so that the closing tag is written exactly when Font opened one.
    const bool coloured = Random.Percent(10);
    if (coloured) Font();
    Out += std::to_string(value);
    if (coloured) Tag("</FONT>");
    Tag("</TD></TR>");
    EndLine();
  }

  // Must stay declared before LowerTags and LineEnd: members are initialised in declaration order,
  // and both of those draw from it.
  TRandom Random;
  // Belongs to the caller and must outlive the writer. Counts are added to what it already holds,
  // which lets WriteCorpus total a corpus in one object.
  TCorpusStats& Stats;
  const bool LowerTags;
  const std::string_view LineEnd;
  std::vector<TMember> Party;
  std::string Out;
  std::size_t LineStart = 0;
};

// Room left at the end of a file for its sections and footer.
constexpr std::size_t TailBytes = 6000;
// The smallest sizes must stay above TailBytes, which is subtracted from the drawn size as an
// unsigned number and would otherwise wrap to a huge length.
constexpr int SmallestSparseFile = 30 * 1000;
constexpr int SmallestManyFile = 20 * 1000, LargestManyFile = 40 * 1000;

} // namespace

void TCorpusStats::Add(const TCorpusStats& other) {
  Files += other.Files;
  Bytes += other.Bytes;
  Events += other.Events;
  ChestLines += other.ChestLines;
  // The other fields are sums, but this one is a maximum: 9000 and 7000 give 9000.
  LongestLine = std::max(LongestLine, other.LongestLine);
}

std::string CorpusFileName(int index) {
  // Index 3 gives rep_1003.htm, index 4 rep_1004.html, and every seventh file from index 3 on has
  // the short extension. Invitations build their links with this function too, so names and links
  // change together.
  return "rep_" + std::to_string(1000 + index) + (index % 7 == 3 ? ".htm" : ".html");
}

std::string GenerateResultFile(const TCorpusOptions& options, int index, TCorpusStats& stats) {
  const std::uint64_t seed = FileSeed(options.Seed, index);
  TResultFileWriter writer(seed, stats);
  TRandom random(seed + 1); // the file's shape: line lengths, notices, guests
  writer.Header(index);
  writer.DateLine();
  if (options.Shape == TCorpusShape::Dense) {
    // Tested first because the subtraction is unsigned: 500000 bytes leave 494000 for the
    // narrative, while 4000 give 0 and the loop below still writes one battle line and one event
    // line.
    const std::size_t narrativeEnd = options.FileBytes > TailBytes ? options.FileBytes - TailBytes : 0;
    do {
      writer.BattleLine(static_cast<std::size_t>(random.Between(500, 8000)));
      writer.EventLine(options.EventLineBytes != 0 ? options.EventLineBytes
                                                   : static_cast<std::size_t>(random.Between(1000, 9000)));
    } while (writer.Size() < narrativeEnd);
  } else {
    // Short lines of narrative, and one to ten events, each on a line of its own, at places
    // spread over the file.
    const bool many = options.Shape == TCorpusShape::Many;
    const int smallest = many ? SmallestManyFile : SmallestSparseFile;
    // The maximum keeps the range from turning upside down: with FileBytes at 10000 a sparse file
    // gets 30000 for both ends.
    const int largest =
        many ? LargestManyFile : static_cast<int>(std::max<std::size_t>(options.FileBytes, SmallestSparseFile));
    const auto narrativeEnd = static_cast<std::size_t>(random.Between(smallest, largest)) - TailBytes;
    std::vector<std::size_t> eventsAt(static_cast<std::size_t>(random.Between(1, 10)));
    for (std::size_t& at : eventsAt) at = static_cast<std::size_t>(random.Between(0, static_cast<int>(narrativeEnd)));
    // Sorted so that one index can walk the places in step with the growing file. Equal places are
    // fine: two events at 5000 are written on consecutive lines.
    std::sort(eventsAt.begin(), eventsAt.end());
    std::size_t nextEvent = 0;
    // The second condition writes events still waiting once the narrative is long enough. No place
    // lies beyond narrativeEnd, so from then on each pass writes an event and the loop ends.
    while (writer.Size() < narrativeEnd || nextEvent < eventsAt.size()) {
      if (nextEvent < eventsAt.size() && writer.Size() >= eventsAt[nextEvent]) {
        // A length of 1 is reached by the first event, so the line holds exactly one and no
        // attempt.
        writer.EventLine(1);
        ++nextEvent;
      } else {
        writer.BattleLine(static_cast<std::size_t>(random.Between(20, 150)));
      }
    }
  }

  // The scan ignores everything after an invitation, so it comes after the narrative: every
  // event is still taken and the statistics hold.
  if (random.Percent(3)) writer.DeletionNotice();
  // The offset runs from 1 to FileCount - 1, so a file never links to itself: with 5 files, index
  // 3 and offset 4 give 7 % 5 = 2. A single file has no such offset and skips the draw, so
  // FileCount also influences a file's text.
  if (options.FileCount > 1 && random.Percent(5))
    writer.Invitation(CorpusFileName((index + random.Between(1, options.FileCount - 1)) % options.FileCount));

  // Status at the end of the update for each member, then for guests who opened nothing, then
  // the status at its start; a linked lookup stops at the first "STA" section.
  int number = 0;
  // Numbers run on from members to guests: three members and two guests give END 1 to 5. They
  // restart for STA, which covers the members only, so each kind has its own number 1 marked as
  // master.
  for (const TMember& member : writer.Members()) writer.StatusSection("END", ++number, member);
  for (int guests = random.Between(0, 2); guests > 0; --guests)
    writer.StatusSection("END", ++number, writer.NewMember());
  number = 0;
  for (const TMember& member : writer.Members()) writer.StatusSection("STA", ++number, member);
  writer.Footer();
  ++stats.Files;
  return writer.Take();
}

TCorpusStats WriteCorpus(const std::string& dir, const TCorpusOptions& options) {
  std::filesystem::create_directories(dir);
  TCorpusStats stats;
  for (int index = 0; index < options.FileCount; ++index) {
    const std::string bytes = GenerateResultFile(options, index, stats);
    const std::filesystem::path path = std::filesystem::path(dir) / CorpusFileName(index);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check has to come after it to notice a write that fails
    // only then. A failed open ends up in the same check. Files already written stay in the folder
    // when this throws.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
  }
  return stats;
}

std::string GenerateEventLine(std::uint64_t seed, std::size_t bytes, TCorpusStats& stats) {
  TResultFileWriter writer(seed, stats);
  // The false leaves out the line end; Take then adds the bytes to stats, but Files is untouched
  // since no file was made.
  writer.EventLine(bytes, false);
  return writer.Take();
}

std::string GenerateStatusTable(std::uint64_t seed) {
  TCorpusStats stats;
  TResultFileWriter writer(seed, stats);
  writer.StatusSection("END", 1, writer.Members().front());
  std::string text = writer.Take();
  // Line ends can stand inside the table, between a label and its value. Removing single bytes is
  // harmless to CP932 text, whose second bytes start at 0x40, above both control characters.
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}
