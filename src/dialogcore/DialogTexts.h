// The dialog's own texts as CP932 bytes, one constant each, with the text in the comment:
// captions, the option lists' items, the save dialog's title and filters, the completion box,
// and the names screen readers give the controls. Both front ends and the dialog's rules take
// them from here; the engine's texts stay in Cp932Text.h.
#pragma once

#include <string_view>

namespace cp932 {

// The window and its controls' captions.
inline constexpr std::string_view DialogCaption = "Brelm\x97p\x8AJ\x8F\xF9\x8F\xEE\x95\xF1\x8E\xFB\x8FW\x83_\x83" "C\x83" "A\x83\x8D\x83O"; // Brelm用開錠情報収集ダイアログ
inline constexpr std::string_view AnalysisCaption = "\x89\xF0\x90\xCD\x8AJ\x8En"; // 解析開始
inline constexpr std::string_view ExitCaption = "\x8FI\x97\xB9"; // 終了
inline constexpr std::string_view AboutCaption = "About..."; // About...
inline constexpr std::string_view DateCaption = "\x83" "A\x97\xEF\x82\xCC\x91}\x93\xFC"; // ア暦の挿入
// The separator and quote lists' items.
inline constexpr std::string_view TabSeparated = "\x83^\x83u\x8B\xE6\x90\xD8\x82\xE8"; // タブ区切り
inline constexpr std::string_view CommaSeparated = "\x83J\x83\x93\x83}\x8B\xE6\x90\xD8\x82\xE8"; // カンマ区切り
inline constexpr std::string_view SingleQuote = "\x83V\x83\x93\x83O\x83\x8B\x83N\x83I\x81[\x83g"; // シングルクオート
inline constexpr std::string_view DoubleQuote = "\x83_\x83u\x83\x8B\x83N\x83I\x81[\x83g"; // ダブルクオート
inline constexpr std::string_view NoQuote = "\x82\xC8\x82\xB5"; // なし
// The save dialog.
inline constexpr std::string_view SaveDialogTitle = "\x89\xF0\x90\xCD\x8C\x8B\x89\xCA\x82\xCC\x95\xDB\x91\xB6\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8"; // 解析結果の保存ファイル指定
inline constexpr std::string_view CsvFiles = "CSV \x83t\x83@\x83" "C\x83\x8B"; // CSV ファイル
inline constexpr std::string_view AllFiles = "\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B"; // 全てのファイル
// The completion box, and the error box's line of a result file.
inline constexpr std::string_view AnalysisFinished = "\x89\xF0\x90\xCD\x82\xAA\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 解析が終了しました。
inline constexpr std::string_view ShowStatistics = "\x93\x9D\x8Cv\x82\xF0\x95\x5C\x8E\xA6"; // 統計を表示
inline constexpr std::string_view LineNumberTail = " \x8Ds\x96\xDA"; //  行目
// The names that screen readers give the controls that show no caption of their own.
inline constexpr std::string_view FolderListName = "\x83t\x83H\x83\x8B\x83_\x81["; // フォルダー
inline constexpr std::string_view DriveName = "\x83h\x83\x89\x83" "C\x83u"; // ドライブ
inline constexpr std::string_view SeparatorName = "\x8B\xE6\x90\xD8\x82\xE8\x95\xB6\x8E\x9A"; // 区切り文字
inline constexpr std::string_view QuoteName = "\x88\xF8\x97p\x95\x84"; // 引用符
inline constexpr std::string_view OrderListName = "\x97\xF1\x82\xCC\x8F\x87\x8F\x98"; // 列の順序

} // namespace cp932
