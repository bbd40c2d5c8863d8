// The system's own texts as CP932 bytes, one constant each, with the text in the comment.
// Game markers, output values, progress texts and message parts all come from here so that
// no source file depends on its own encoding.
#pragma once

#include <string_view>

namespace cp932 {

inline constexpr std::string_view ChestOpened = "\x95\xF3\x94\xA0\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 宝箱を開けました。
inline constexpr std::string_view LevelMark = "\x82\xCDLV."; // はLV.
inline constexpr std::string_view Chest = "\x95\xF3\x94\xA0"; // 宝箱
inline constexpr std::string_view Paragraph = "<P>"; // <P>
inline constexpr std::string_view LineBreak = "<BR>"; // <BR>
inline constexpr std::string_view FontStart = "<FONT"; // <FONT
inline constexpr std::string_view TrapLevelTooLow = "\xE3\xA9\x83\x8C\x83x\x83\x8B\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B"; // 罠レベルが足りません。
inline constexpr std::string_view TrapEnd = "\x82\xCC\xE3\xA9\x82\xBE\x81I"; // の罠だ！
inline constexpr std::string_view PredictionHit = "\x97\\\x91\xAA\x93I\x92\x86\x81I"; // 予測的中！
inline constexpr std::string_view DisarmChance = "\xE3\xA9\x89\xF0\x8F\x9C\x8Am\x97\xA6..."; // 罠解除確率...
inline constexpr std::string_view DisarmFailed = "\x89\xF0\x8F\x9C\x82\xC9\x8E\xB8\x94s\x81I"; // 解除に失敗！
inline constexpr std::string_view ItemObtained = "\x82\xF0\x8E\xE8\x82\xC9\x93\xFC\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // を手に入れました。
inline constexpr std::string_view CalendarMark = "\x83" "A\x83X\x83g\x83\x8D\x81[\x83i\x97\xEF"; // アストローナ暦
inline constexpr std::string_view YearMark = "\x94N"; // 年
inline constexpr std::string_view IdeographicSpace = "\x81@"; // 　
inline constexpr std::string_view MonthMark = "\x8C\x8E"; // 月
inline constexpr std::string_view ENoMarker = "<TD>\x83G\x83\x93\x83g\x83\x8A\x81[No.</TD><TD>"; // <TD>エントリーNo.</TD><TD>
inline constexpr std::string_view LevelMarker = "<TD>\x83\x8C\x83x\x83\x8B</TD><TD>"; // <TD>レベル</TD><TD>
inline constexpr std::string_view TrapLevelMarker = "<TD>\xE3\xA9\x83\x8C\x83x\x83\x8B</TD><TD>"; // <TD>罠レベル</TD><TD>
inline constexpr std::string_view DexterityMarker = "<TD>\x8A\xED\x97p\x82\xB3</TD><TD>"; // <TD>器用さ</TD><TD>
inline constexpr std::string_view DeletionNotice = "\x82\xCD\x8D\xED\x8F\x9C\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B</b><p>"; // は削除されました。</b><p>
inline constexpr std::string_view PartyInvitation = "\x83p\x81[\x83" "e\x83" "B\x82\xD6\x82\xCC\x8EQ\x89\xC1\x82\xF0\x8A\xA9\x82\xDF\x82\xE7\x82\xEA\x81" "A"; // パーティへの参加を勧められ、
inline constexpr std::string_view ColumnNamesText = "\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B,\x83L\x83\x83\x83\x89\x83N\x83^\x81[,ENo.,\x83\x8C\x83x\x83\x8B,\xE3\xA9\x83\x8C\x83x\x83\x8B,\x8A\xED\x97p\x82\xB3,\x95\xF3\x94\xA0\x83\x8C\x83x\x83\x8B,\xE3\xA9\x8E\xED\x95\xCA,\x89\xF0\x8F\x9C\x8Am\x97\xA6,\x89\xF0\x8F\x9C\x90\xAC\x94\xDB,\x92\x86\x90g,\x83" "A\x97\xEF"; // 結果ファイル,キャラクター,ENo.,レベル,罠レベル,器用さ,宝箱レベル,罠種別,解除確率,解除成否,中身,ア暦
inline constexpr std::string_view Disarmed = "\x89\xF0\x8F\x9C"; // 解除
inline constexpr std::string_view Failed = "\x8E\xB8\x94s"; // 失敗
inline constexpr std::string_view ListingStatus = "\x83t\x83@\x83" "C\x83\x8B\x88\xEA\x97\x97\x8C\x9F\x8D\xF5\x92\x86..."; // ファイル一覧検索中...
inline constexpr std::string_view ListingCount = " \x8C\x8F\x96\xDA"; //  件目
inline constexpr std::string_view ProgressCounter = " ]\x81" "F"; //  ]：
inline constexpr std::string_view ProgressAnalysing = " \x82\xF0\x89\xF0\x90\xCD\x92\x86..."; //  を解析中...
inline constexpr std::string_view ReadingStatus = " \x82\xCC\x83X\x83" "e\x81[\x83^\x83X\x8F\xEE\x95\xF1\x8E\xE6\x93\xBE\x92\x86..."; //  のステータス情報取得中...
inline constexpr std::string_view FinishedHead = "\x89\xF0\x90\xCD\x82\xF0\x8FI\x97\xB9\x82\xB5\x81" "A\x81u"; // 解析を終了し、「
inline constexpr std::string_view FinishedTail = "\x81v\x82\xC9\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 」に保存しました。
inline constexpr std::string_view NotAnInteger = " \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; //  は整数ではありません
inline constexpr std::string_view CannotOpen = " \x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1"; //  を開けません
inline constexpr std::string_view CannotRead = " \x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"; //  を読み込めません
inline constexpr std::string_view CannotCreate = " \x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"; //  を作成できません
inline constexpr std::string_view CannotWrite = " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"; //  に書き込めません
inline constexpr std::string_view CannotClose = " \x82\xF0\x95\xC2\x82\xB6\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1"; //  を閉じられません

inline constexpr std::string_view DialogCaption = "Brelm\x97p\x8AJ\x8F\xF9\x8F\xEE\x95\xF1\x8E\xFB\x8FW\x83_\x83" "C\x83" "A\x83\x8D\x83O"; // Brelm用開錠情報収集ダイアログ
inline constexpr std::string_view TabSeparated = "\x83^\x83u\x8B\xE6\x90\xD8\x82\xE8"; // タブ区切り
inline constexpr std::string_view CommaSeparated = "\x83J\x83\x93\x83}\x8B\xE6\x90\xD8\x82\xE8"; // カンマ区切り
inline constexpr std::string_view SingleQuote = "\x83V\x83\x93\x83O\x83\x8B\x83N\x83I\x81[\x83g"; // シングルクオート
inline constexpr std::string_view DoubleQuote = "\x83_\x83u\x83\x8B\x83N\x83I\x81[\x83g"; // ダブルクオート
inline constexpr std::string_view NoQuote = "\x82\xC8\x82\xB5"; // なし
inline constexpr std::string_view SaveDialogTitle = "\x89\xF0\x90\xCD\x8C\x8B\x89\xCA\x82\xCC\x95\xDB\x91\xB6\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8"; // 解析結果の保存ファイル指定
inline constexpr std::string_view AnalysisFinished = "\x89\xF0\x90\xCD\x82\xAA\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 解析が終了しました。
inline constexpr std::string_view LineNumberTail = " \x8Ds\x96\xDA"; //  行目

} // namespace cp932
