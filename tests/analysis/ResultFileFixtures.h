// Shift-JIS pieces of result files for the scan and run tests, and a temporary folder to hold
// them. Every game text is spelt out in bytes here, apart from the engine's own constants, so
// that a wrong constant in the engine shows up as a failing test instead of agreeing with itself.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

inline constexpr std::string_view ChestOpened = "\x95\xF3\x94\xA0\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 宝箱を開けました。
inline constexpr std::string_view LevelMark = "\x82\xCDLV."; // はLV.
inline constexpr std::string_view TrapEnd = "\x82\xCC\xE3\xA9\x82\xBE\x81I"; // の罠だ！
inline constexpr std::string_view PredictionHit = "\x97\\\x91\xAA\x93I\x92\x86\x81I"; // 予測的中！
inline constexpr std::string_view DisarmChance = "\xE3\xA9\x89\xF0\x8F\x9C\x8Am\x97\xA6..."; // 罠解除確率...
inline constexpr std::string_view DisarmFailed = "\x89\xF0\x8F\x9C\x82\xC9\x8E\xB8\x94s\x81I"; // 解除に失敗！
inline constexpr std::string_view DisarmDone = "\x89\xF0\x8F\x9C\x90\xAC\x8C\xF7\x81I"; // 解除成功！
inline constexpr std::string_view ItemObtained = "\x82\xF0\x8E\xE8\x82\xC9\x93\xFC\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // を手に入れました。
inline constexpr std::string_view CalendarMark = "\x83" "A\x83X\x83g\x83\x8D\x81[\x83i\x97\xEF"; // アストローナ暦
inline constexpr std::string_view YearMark = "\x94N"; // 年
inline constexpr std::string_view IdeographicSpace = "\x81@"; // 　
inline constexpr std::string_view MonthMark = "\x8C\x8E"; // 月
inline constexpr std::string_view DeletionNotice = "\x82\xCD\x8D\xED\x8F\x9C\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B</b><p>"; // は削除されました。</b><p>
inline constexpr std::string_view PartyInvitation = "\x83p\x81[\x83" "e\x83" "B\x82\xD6\x82\xCC\x8EQ\x89\xC1\x82\xF0\x8A\xA9\x82\xDF\x82\xE7\x82\xEA\x81" "A"; // パーティへの参加を勧められ、
inline constexpr std::string_view ENoLabel = "\x83G\x83\x93\x83g\x83\x8A\x81[No."; // エントリーNo.
inline constexpr std::string_view LevelLabel = "\x83\x8C\x83x\x83\x8B"; // レベル
inline constexpr std::string_view TrapLevelLabel = "\xE3\xA9\x83\x8C\x83x\x83\x8B"; // 罠レベル
inline constexpr std::string_view DexterityLabel = "\x8A\xED\x97p\x82\xB3"; // 器用さ
inline constexpr std::string_view NotAnInteger = " \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; //  は整数ではありません

// The output columns in catalogue order.
inline constexpr std::string_view Columns[12] = {
    "\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B", // 結果ファイル
    "\x83L\x83\x83\x83\x89\x83N\x83^\x81[",         // キャラクター
    "ENo.",                                         // ENo.
    "\x83\x8C\x83x\x83\x8B",                        // レベル
    "\xE3\xA9\x83\x8C\x83x\x83\x8B",                // 罠レベル
    "\x8A\xED\x97p\x82\xB3",                        // 器用さ
    "\x95\xF3\x94\xA0\x83\x8C\x83x\x83\x8B",        // 宝箱レベル
    "\xE3\xA9\x8E\xED\x95\xCA",                     // 罠種別
    "\x89\xF0\x8F\x9C\x8Am\x97\xA6",                // 解除確率
    "\x89\xF0\x8F\x9C\x90\xAC\x94\xDB",             // 解除成否
    "\x92\x86\x90g",                                // 中身
    "\x83" "A\x97\xEF",                             // ア暦
};

inline constexpr std::string_view Alice = "\x83" "A\x83\x8A\x83X"; // アリス
inline constexpr std::string_view Bob = "\x83{\x83u"; // ボブ
inline constexpr std::string_view Carol = "\x83L\x83\x83\x83\x8D\x83\x8B"; // キャロル
inline constexpr std::string_view Needle = "\x93\xC5\x90j"; // 毒針
inline constexpr std::string_view Pebbles = "\x90\xCE\x82\xC2\x82\xD4\x82\xC4"; // 石つぶて
inline constexpr std::string_view Herb = "\x96\xF2\x91\x90"; // 薬草
inline constexpr std::string_view Topic = "\x82\xCD"; // は, the character between the name and the item

// One chest-opening event as the narrative writes it.
struct TEvent {
  std::string Name;
  std::string Level = "3";
  std::string Trap = std::string(Needle);
  std::string Chance = "85"; // empty: a prediction hit
  bool Failed = false;
  std::string Item = std::string(Herb); // empty: no item sentence
};

inline std::string EventText(const TEvent& e) {
  std::string text = e.Name + std::string(LevelMark) + e.Level + std::string(ChestOpened) + "<P>" + e.Trap +
                     std::string(TrapEnd) + "<P>";
  text += e.Chance.empty() ? std::string(PredictionHit) : std::string(DisarmChance) + e.Chance + "<BR>";
  text += "<P>";
  text += e.Failed ? DisarmFailed : DisarmDone;
  text += "<P>";
  if (!e.Item.empty())
    text += "<FONT color=blue>" + e.Name + std::string(Topic) + e.Item + std::string(ItemObtained) + "</FONT><P>";
  return text;
}

// "アストローナ暦 <year>年　<month>月" inside a paragraph.
inline std::string DateLine(std::string_view year, std::string_view month) {
  return "<P>" + std::string(CalendarMark) + " " + std::string(year) + std::string(YearMark) +
         std::string(IdeographicSpace) + std::string(month) + std::string(MonthMark) + "</P>";
}

inline std::string StatusRows(std::string_view eno, std::string_view level, std::string_view trapLevel,
                              std::string_view dexterity) {
  auto row = [](std::string_view label, std::string_view value) {
    return "<TR><TD>" + std::string(label) + "</TD><TD>" + std::string(value) + "</TD></TR>\n";
  };
  return row(ENoLabel, eno) + row(LevelLabel, level) + row(TrapLevelLabel, trapLevel) + row(DexterityLabel, dexterity);
}

// A status section: anchor line, the name in bold, then the table over several lines.
inline std::string StatusSection(std::string_view anchor, std::string_view name, std::string_view eno,
                                 std::string_view level, std::string_view trapLevel, std::string_view dexterity) {
  return "<A NAME=\"" + std::string(anchor) + "\"></A>\n<B>" + std::string(name) + "</B>\n<TABLE BORDER=1>\n" +
         StatusRows(eno, level, trapLevel, dexterity) + "</TABLE>\n";
}

// The party invitation, with the link written as the game writes it.
inline std::string InvitationLine(std::string_view href) {
  return "<P>" + std::string(Bob) + std::string(PartyInvitation) + "<A HREF=\"" + std::string(href) + "\">" +
         std::string(Bob) + "</A><P>";
}

// Native paths are UTF-8 strings on Windows too, where std::filesystem would read a narrow
// string in the ANSI code page; these two convert between them without it.
inline std::filesystem::path PathOf(std::string_view native) {
  return std::filesystem::path(std::u8string(native.begin(), native.end()));
}
inline std::string NativeOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline void WriteBytes(const std::string& native, std::string_view bytes) {
  std::ofstream out(PathOf(native), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + native);
}

inline std::string ReadBytes(const std::string& native) {
  std::ifstream in(PathOf(native), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + native);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted: what a failed or interrupted write may have left there.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder)))
    names.push_back(NativeOf(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
  // A name that no folder has yet, made by creating it (create_directory fails on one that
  // exists), so that no other process can have made it first.
  TTempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      Root = base / ("brelm-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(Root)) return;
    }
    throw std::runtime_error("cannot create a temporary folder");
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return Root; }
  std::string Native() const { return NativeOf(Root); }
  std::string operator/(std::string_view name) const { return NativeOf(Root / PathOf(name)); }

private:
  std::filesystem::path Root;
};

} // namespace fx
