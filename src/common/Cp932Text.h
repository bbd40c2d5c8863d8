// The system's own texts as CP932 bytes, one constant each, with the text in the comment.
// Game markers, output values, progress texts and message parts all come from here so that
// no source file depends on its own encoding.
#pragma once

#include <string_view>

namespace cp932 {

// The literal is split because a hex escape takes every hex digit after it: "\x81B" would be one
// escape of value 0x81B, too large for a char. Adjacent pieces are joined only after their escapes
// are read, which gives the bytes 0x81 0x42. Any escape followed by a digit or a letter from A to
// F, in either case, needs such a split.
inline constexpr std::string_view ChestOpened = "\x95\xF3\x94\xA0\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 宝箱を開けました。
// No split is needed here, since "L" is no hex digit and ends the escape before it: the bytes are
// 82 CD 4C 56 2E.
inline constexpr std::string_view LevelMark = "\x82\xCDLV."; // はLV.
// ChestOpened begins with these same four bytes, so a search for this text also hits there; where
// the two must be told apart, look for the longer one first.
inline constexpr std::string_view Chest = "\x95\xF3\x94\xA0"; // 宝箱
// Upper case matters in an exact comparison: this does not match the "<p>" that ends
// DeletionNotice.
inline constexpr std::string_view Paragraph = "<P>"; // <P>
inline constexpr std::string_view LineBreak = "<BR>"; // <BR>
// Left without its ">", so that it matches the tag whatever attributes follow.
inline constexpr std::string_view FontStart = "<FONT"; // <FONT
// The "x" after \x83 is a real byte, 0x78, the second half of a two-byte character. Second bytes
// can lie in the ASCII range, so a bytewise search for a letter or bracket may hit inside a
// character.
inline constexpr std::string_view TrapLevelTooLow = "\xE3\xA9\x83\x8C\x83x\x83\x8B\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B"; // 罠レベルが足りません。
inline constexpr std::string_view TrapEnd = "\x82\xCC\xE3\xA9\x82\xBE\x81I"; // の罠だ！
// The first character's second byte is 0x5C, the ASCII backslash, and has to be written as "\\".
// Code that treats backslashes specially, as path or escape handling does, must not work on these
// bytes unconverted.
inline constexpr std::string_view PredictionHit = "\x97\\\x91\xAA\x93I\x92\x86\x81I"; // 予測的中！
inline constexpr std::string_view DisarmChance = "\xE3\xA9\x89\xF0\x8F\x9C\x8Am\x97\xA6..."; // 罠解除確率...
// Contains the bytes of both Disarmed and Failed, so finding Disarmed inside a text does not prove
// success; this longer text has to be ruled out first.
inline constexpr std::string_view DisarmFailed = "\x89\xF0\x8F\x9C\x82\xC9\x8E\xB8\x94s\x81I"; // 解除に失敗！
inline constexpr std::string_view ItemObtained = "\x82\xF0\x8E\xE8\x82\xC9\x93\xFC\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // を手に入れました。
inline constexpr std::string_view CalendarMark = "\x83" "A\x83X\x83g\x83\x8D\x81[\x83i\x97\xEF"; // アストローナ暦
// Just two bytes, 0x94 and "N". A bytewise search can also match where a character ending in 0x94
// stands before an ASCII "N", so a match counts only at a character boundary.
inline constexpr std::string_view YearMark = "\x94N"; // 年
// Its bytes are 0x81 and "@", neither of them an ASCII blank, so trimming spaces and tabs leaves
// it in place.
inline constexpr std::string_view IdeographicSpace = "\x81@"; // 　
inline constexpr std::string_view MonthMark = "\x8C\x8E"; // 月
// Runs through the opening tag of the next cell, so the value starts at the first byte after a
// match. The cells must adjoin exactly: a space or line feed between the tags prevents the match.
inline constexpr std::string_view ENoMarker = "<TD>\x83G\x83\x93\x83g\x83\x8A\x81[No.</TD><TD>"; // <TD>エントリーNo.</TD><TD>
// The leading "<TD>" keeps this from matching inside TrapLevelMarker, whose label ends in the same
// characters but has another one right after the tag.
inline constexpr std::string_view LevelMarker = "<TD>\x83\x8C\x83x\x83\x8B</TD><TD>"; // <TD>レベル</TD><TD>
inline constexpr std::string_view TrapLevelMarker = "<TD>\xE3\xA9\x83\x8C\x83x\x83\x8B</TD><TD>"; // <TD>罠レベル</TD><TD>
inline constexpr std::string_view DexterityMarker = "<TD>\x8A\xED\x97p\x82\xB3</TD><TD>"; // <TD>器用さ</TD><TD>
inline constexpr std::string_view DeletionNotice = "\x82\xCD\x8D\xED\x8F\x9C\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B</b><p>"; // は削除されました。</b><p>
// Lower-case "e" is a hex digit as well, hence the split before it as before "B" and "A".
inline constexpr std::string_view PartyInvitation = "\x83p\x81[\x83" "e\x83" "B\x82\xD6\x82\xCC\x8EQ\x89\xC1\x82\xF0\x8A\xA9\x82\xDF\x82\xE7\x82\xEA\x81" "A"; // パーティへの参加を勧められ、
// Twelve names separated by commas, at positions 0 to 11: ENo. is 2, the calendar date 11.
// Splitting at the comma byte is sound in CP932, because 0x2C is never the second byte of a
// character. An inserted or moved name shifts the position of those behind it.
inline constexpr std::string_view ColumnNamesText = "\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B,\x83L\x83\x83\x83\x89\x83N\x83^\x81[,ENo.,\x83\x8C\x83x\x83\x8B,\xE3\xA9\x83\x8C\x83x\x83\x8B,\x8A\xED\x97p\x82\xB3,\x95\xF3\x94\xA0\x83\x8C\x83x\x83\x8B,\xE3\xA9\x8E\xED\x95\xCA,\x89\xF0\x8F\x9C\x8Am\x97\xA6,\x89\xF0\x8F\x9C\x90\xAC\x94\xDB,\x92\x86\x90g,\x83" "A\x97\xEF"; // 結果ファイル,キャラクター,ENo.,レベル,罠レベル,器用さ,宝箱レベル,罠種別,解除確率,解除成否,中身,ア暦
inline constexpr std::string_view Disarmed = "\x89\xF0\x8F\x9C"; // 解除
inline constexpr std::string_view Failed = "\x8E\xB8\x94s"; // 失敗
inline constexpr std::string_view ListingStatus = "\x83t\x83@\x83" "C\x83\x8B\x88\xEA\x97\x97\x8C\x9F\x8D\xF5\x92\x86..."; // ファイル一覧検索中...
inline constexpr std::string_view ListingCount = " \x8C\x8F\x96\xDA"; //  件目
// Closes a bracket that this text does not open; the "[" has to come from whatever is put in
// front.
inline constexpr std::string_view ProgressCounter = " ]\x81" "F"; //  ]：
inline constexpr std::string_view ProgressAnalysing = " \x82\xF0\x89\xF0\x90\xCD\x92\x86..."; //  を解析中...
inline constexpr std::string_view ReadingStatus = " \x82\xCC\x83X\x83" "e\x81[\x83^\x83X\x8F\xEE\x95\xF1\x8E\xE6\x93\xBE\x92\x86..."; //  のステータス情報取得中...
// Ends with the opening quotation bracket that FinishedTail closes, so the two belong around one
// name and neither reads properly alone.
inline constexpr std::string_view FinishedHead = "\x89\xF0\x90\xCD\x82\xF0\x8FI\x97\xB9\x82\xB5\x81" "A\x81u"; // 解析を終了し、「
inline constexpr std::string_view FinishedTail = "\x81v\x82\xC9\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 」に保存しました。
// ConvertMessage puts this straight after the closing quote, so the leading space is part of the
// text: "12x" becomes '12x' は整数ではありません. There is no full stop, because a note may follow.
inline constexpr std::string_view NotAnInteger = " \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; //  は整数ではありません
// Brings its own full-width parentheses, so it can follow NotAnInteger directly as the note of an
// EConvertError.
inline constexpr std::string_view LineEndsInNumber = "\x81i\x90\x94\x92l\x82\xAA\x8FI\x82\xED\x82\xE9\x91O\x82\xC9\x8Ds\x82\xAA\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81j"; // （数値が終わる前に行が終わっています）
// InOutMessage joins the path, this text and ": " with the reason. The leading space therefore
// separates path and wording, and a full stop here would land before the colon.
inline constexpr std::string_view CannotOpen = " \x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1"; //  を開けません
inline constexpr std::string_view CannotRead = " \x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"; //  を読み込めません
// Has no blanks of its own, unlike its neighbours; ReplacementMessage adds the space before the
// folder's path.
inline constexpr std::string_view Folder = "\x83t\x83H\x83\x8B\x83_\x81["; // フォルダー
inline constexpr std::string_view CannotCreate = " \x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"; //  を作成できません
inline constexpr std::string_view CannotWrite = " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"; //  に書き込めません
// A whole message that names no file. EOutOfMemory stores the place separately, and the command
// line puts it in front, as in "rep_1.htm:12: ".
inline constexpr std::string_view OutOfMemory = "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; // メモリが足りません
inline constexpr std::string_view CannotReplace = " \x82\xF0\x92u\x82\xAB\x8A\xB7\x82\xA6\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1"; //  を置き換えられません
// After a failed copy over the file: 。新しい内容は X に残してあります
inline constexpr std::string_view NewContentKeptHead = "\x81" "B\x90V\x82\xB5\x82\xA2\x93\xE0\x97" "e\x82\xCD "; // 。新しい内容は
// Follows the kept file's path, with the space that sets it off. Head, path and tail are converted
// separately, which works because each constant holds only whole characters.
inline constexpr std::string_view NewContentKeptTail = " \x82\xC9\x8E" "c\x82\xB5\x82\xC4\x82\xA0\x82\xE8\x82\xDC\x82\xB7"; //  に残してあります
// Outputs that the run refuses: 出力先 X は結果ファイル Y と同じファイルです, 出力先 X は結果フォルダー Y
// の中で rep_*.htm* に当たる名前です, 出力先 X と Y は同じファイルです, 出力先 X は Windows が...書けません.
inline constexpr std::string_view OutputHead = "\x8Fo\x97\xCD\x90\xE6 "; // 出力先
// Stands between the output's name and the result file's, with SameFileTail after the second name;
// the blanks at both ends keep the names apart from the wording.
inline constexpr std::string_view OutputIsResultFile = " \x82\xCD\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B "; //  は結果ファイル
inline constexpr std::string_view SameFileTail = " \x82\xC6\x93\xAF\x82\xB6\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7"; //  と同じファイルです
inline constexpr std::string_view InResultFolder = " \x82\xCD\x8C\x8B\x89\xCA\x83t\x83H\x83\x8B\x83_\x81[ "; //  は結果フォルダー
// Follows InResultFolder and the folder's name. The pattern is spelt out here and again in the
// command line's help, so a change to it has to reach both.
inline constexpr std::string_view NamedAsResultFile = " \x82\xCC\x92\x86\x82\xC5 rep_*.htm* \x82\xC9\x93\x96\x82\xBD\x82\xE9\x96\xBC\x91O\x82\xC5\x82\xB7"; //  の中で rep_*.htm* に当たる名前です
inline constexpr std::string_view OutputsAnd = " \x82\xC6 "; //  と
// Ends the sentence that OutputHead and OutputsAnd begin. Its particle differs from that of
// SameFileTail, so the two endings cannot be exchanged.
inline constexpr std::string_view OutputsAreOneFile = " \x82\xCD\x93\xAF\x82\xB6\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7"; //  は同じファイルです
inline constexpr std::string_view DeviceNameWithExtension = " \x82\xCD Windows \x82\xAA\x83" "f\x83o\x83" "C\x83X (CON, PRN, AUX, NUL, COM1 \x82\xC8\x82\xC7) \x82\xC9\x8Eg\x82\xA4\x96\xBC\x91O\x82\xC9\x8Ag\x92\xA3\x8Eq\x82\xF0\x95t\x82\xAF\x82\xBD\x82\xE0\x82\xCC\x82\xC5\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xC6\x82\xB5\x82\xC4\x8F\x91\x82\xAF\x82\xDC\x82\xB9\x82\xF1"; //  は Windows がデバイス (CON, PRN, AUX, NUL, COM1 など) に使う名前に拡張子を付けたもので、ファイルとして書けません

// The disarm statistics report.
inline constexpr std::string_view ReportTitle = "\xE3\xA9\x89\xF0\x8F\x9C\x82\xCC\x93\x9D\x8Cv"; // 罠解除の統計
inline constexpr std::string_view ReportTotals = "\x8FW\x8Cv"; // 集計
inline constexpr std::string_view ReportResultFiles = "\x93\xC7\x82\xDD\x8D\x9E\x82\xF1\x82\xBE\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B"; // 読み込んだ結果ファイル
inline constexpr std::string_view ReportEvents = "\x83" "C\x83x\x83\x93\x83g"; // イベント
inline constexpr std::string_view ReportWithStatus = "\x83X\x83" "e\x81[\x83^\x83X\x82\xCC\x82\xA0\x82\xE9\x83" "C\x83x\x83\x93\x83g"; // ステータスのあるイベント
// The same characters as PredictionHit without the exclamation mark. This one is a label and may
// be reworded; the marker has to keep the wording it is compared with.
inline constexpr std::string_view ReportPredictionHits = "\x97\\\x91\xAA\x93I\x92\x86"; // 予測的中
inline constexpr std::string_view ReportOutOfRange = "\x94\xCD\x88\xCD\x8AO\x82\xCC\x8Am\x97\xA6"; // 範囲外の確率
inline constexpr std::string_view ReportNoEvents = "\x83" "C\x83x\x83\x93\x83g\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B"; // イベントはありませんでした。
inline constexpr std::string_view ReportCalibration = "\x89\xF0\x8F\x9C\x8Am\x97\xA6\x82\xCC\x8Ar\x90\xB3"; // 解除確率の較正
inline constexpr std::string_view ReportBand = "\x8Am\x97\xA6\x91\xD1"; // 確率帯
// Three backslashes in a row are an escaped 0x5C, the second byte of the first character, followed
// by the start of the next hex escape.
inline constexpr std::string_view ReportStatedMean = "\x95\\\x8E\xA6\x8Am\x97\xA6\x82\xCC\x95\xBD\x8B\xCF"; // 表示確率の平均
inline constexpr std::string_view ReportObserved = "\x8E\xC0\x8D\xDB\x82\xCC\x89\xF0\x8F\x9C\x97\xA6"; // 実際の解除率
// The level of the interval is fixed in the wording here and in ReportWilsonHigh; an interval
// computed for another level needs both labels changed.
inline constexpr std::string_view ReportWilsonLow = "95%\x8B\xE6\x8A\xD4\x82\xCC\x89\xBA\x8C\xC0"; // 95%区間の下限
inline constexpr std::string_view ReportWilsonHigh = "95%\x8B\xE6\x8A\xD4\x82\xCC\x8F\xE3\x8C\xC0"; // 95%区間の上限
inline constexpr std::string_view ReportOutside = "\x8B\xE6\x8A\xD4\x8AO"; // 区間外
inline constexpr std::string_view ReportAll = "\x91S\x91\xCC"; // 全体
inline constexpr std::string_view ReportYes = "\x82\xCD\x82\xA2"; // はい
inline constexpr std::string_view ReportNo = "\x82\xA2\x82\xA2\x82\xA6"; // いいえ
inline constexpr std::string_view ReportExpected = "\x8A\xFA\x91\xD2\x82\xB3\x82\xEA\x82\xE9\x89\xF0\x8F\x9C\x90\x94"; // 期待される解除数
inline constexpr std::string_view ReportObservedCount = "\x8E\xC0\x8D\xDB\x82\xCC\x89\xF0\x8F\x9C\x90\x94"; // 実際の解除数
inline constexpr std::string_view ReportBrier = "\x83u\x83\x89\x83" "C\x83" "A\x83X\x83R\x83" "A"; // ブライアスコア
inline constexpr std::string_view ReportReliability = "\x90M\x97\x8A\x90\xAB\x90}"; // 信頼性図
inline constexpr std::string_view ReportEventsPerBand = "\x8Am\x97\xA6\x91\xD1\x82\xB2\x82\xC6\x82\xCC\x83" "C\x83x\x83\x93\x83g\x90\x94"; // 確率帯ごとのイベント数
inline constexpr std::string_view ReportByTrapType = "\xE3\xA9\x8E\xED\x95\xCA\x82\xB2\x82\xC6"; // 罠種別ごと
inline constexpr std::string_view ReportFailureRate = "\x8E\xB8\x94s\x97\xA6"; // 失敗率
inline constexpr std::string_view ReportByChestLevel = "\x95\xF3\x94\xA0\x83\x8C\x83x\x83\x8B\x82\xB2\x82\xC6"; // 宝箱レベルごと
// Needs both precautions: the escaped backslash in the first character, and splits before "A" and
// "f", which the escapes in front would otherwise take in.
inline constexpr std::string_view ReportFit = "\x95\\\x8E\xA6\x8Am\x97\xA6\x82\xCC\x89\xF1\x8B" "A\x83\x82\x83" "f\x83\x8B"; // 表示確率の回帰モデル
inline constexpr std::string_view ReportTerm = "\x8D\x80"; // 項
inline constexpr std::string_view ReportCoefficient = "\x8CW\x90\x94"; // 係数
inline constexpr std::string_view ReportStandardError = "\x95W\x8F\x80\x8C\xEB\x8D\xB7"; // 標準誤差
inline constexpr std::string_view ReportIntercept = "\x90\xD8\x95\xD0"; // 切片
inline constexpr std::string_view ReportRSquared = "\x8C\x88\x92\xE8\x8CW\x90\x94"; // 決定係数
inline constexpr std::string_view ReportResidualSd = "\x8E" "c\x8D\xB7\x82\xCC\x95W\x8F\x80\x95\xCE\x8D\xB7"; // 残差の標準偏差
// A whole sentence that stands in place of the model, as ReportSingular does. This one blames the
// number of events, the other explanatory variables that depend on each other, which more events
// of the same kind need not cure.
inline constexpr std::string_view ReportTooFew = "\x83" "C\x83x\x83\x93\x83g\x82\xAA\x8F\xAD\x82\xC8\x82\xB7\x82\xAC\x82\xE9\x82\xBD\x82\xDF\x81" "A\x83\x82\x83" "f\x83\x8B\x82\xF0\x8B\x81\x82\xDF\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B"; // イベントが少なすぎるため、モデルを求められません。
inline constexpr std::string_view ReportSingular = "\x90\xE0\x96\xBE\x95\xCF\x90\x94\x82\xAA\x8C\xDD\x82\xA2\x82\xC9\x93\xC6\x97\xA7\x82\xC5\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x81" "A\x83\x82\x83" "f\x83\x8B\x82\xF0\x8B\x81\x82\xDF\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B"; // 説明変数が互いに独立でないため、モデルを求められません。
inline constexpr std::string_view ReportByOpener = "\x8AJ\x8F\xF9\x8E\xD2\x82\xB2\x82\xC6"; // 開錠者ごと
inline constexpr std::string_view ReportLastLevel = "\x8D\xC5\x8C\xE3\x82\xCC\x83\x8C\x83x\x83\x8B"; // 最後のレベル
inline constexpr std::string_view ReportLastTrapLevel = "\x8D\xC5\x8C\xE3\x82\xCC\xE3\xA9\x83\x8C\x83x\x83\x8B"; // 最後の罠レベル
inline constexpr std::string_view ReportLastDexterity = "\x8D\xC5\x8C\xE3\x82\xCC\x8A\xED\x97p\x82\xB3"; // 最後の器用さ

} // namespace cp932
