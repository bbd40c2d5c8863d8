/*
 * Parses integers, edits byte strings and builds delimited output lines. A TCsvFieldWriter writes
 * through raw pointers into its line's Bytes, which is longer than the text while the writer
 * lives; the destructor cuts off the spare room and stores the field count. The line must
 * therefore outlive its writer and be left alone until then. AddCsvText, AddCsvInt and
 * CsvTextField use a short-lived writer for a single field.
 */
#include "Morvik_Function_Unit.h"

#include <algorithm>
#include <charconv>

#include "BrelmErrors.h"
#include "DesktopServices.h"
#include "Paths.h"
#include "VersionInfo.h"
#include "ShiftJis.h"

std::string IniFileName;

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

bool TryParseInt(std::string_view text, std::int32_t& value) {
  // Results are stored just before a return of true, so a failed parse leaves 0 here.
  value = 0;
  // Most numbers of a result file are a few bare digits; nine of them always fit.
  if (!text.empty() && text.size() <= 9) {
    std::int32_t digits = 0;
    std::size_t k = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) digits = digits * 10 + (text[k] - '0');
    if (k == text.size()) {
      value = digits;
      return true;
    }
  }
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  std::string_view rest = text.substr(i);
  if (rest.starts_with("0x") || rest.starts_with("0X")) rest.remove_prefix(2);
  else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) rest.remove_prefix(1);
  else {
    // Decimal: leading zeros never mean octal; the sign takes part in the range check.
    if (rest.empty()) return false;
    std::int64_t magnitude = 0;
    for (char c : rest) {
      if (c < '0' || c > '9') return false;
      magnitude = magnitude * 10 + (c - '0');
      // 2147483648 passes here since "-2147483648" is valid; without the minus the next check
      // refuses it. Testing after each digit also keeps a long digit string from overflowing 64
      // bits.
      if (magnitude > 2147483648LL) return false;
    }
    if (!negative && magnitude > 2147483647LL) return false;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
  }

  // Hexadecimal: the 32-bit pattern of the digits; a sign before the prefix has no effect.
  if (rest.empty()) return false;
  std::uint64_t bits = 0;
  for (char c : rest) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    bits = bits * 16 + static_cast<std::uint64_t>(digit);
    if (bits > 0xFFFFFFFFULL) return false;
  }
  // "$FFFFFFFF" gives -1, and "-$10" gives 16.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryParseInt(text, value)) throw EConvertError(text);
  return value;
}

// The result is a view into text and lives no longer than its bytes. Space and tab lie below 0x40,
// so neither can be half of a double-byte character.
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void AppendText(std::string& dest, std::string_view tail) { dest.append(tail); }

bool DeleteThrough(std::string& text, std::string_view marker) {
  const std::size_t at = sjis::FindBytes(text, marker);
  if (at == sjis::npos) return false;
  text.erase(0, at + marker.size());
  return true;
}

void NormalizeCase(std::string& text, std::string_view pattern, bool upperPattern) {
  if (pattern.empty()) return;
  const std::string replacement = upperPattern ? sjis::AsciiUpper(pattern) : std::string(pattern);
  const sjis::TCaselessPattern search(pattern);
  // Each replacement has the length of its match, so the search can go on right behind it: with
  // pattern "abc", "xABCAbc" matches at 1 and 4.
  for (std::size_t at = search.FindIn(text); at != sjis::npos; at = search.FindIn(text, at + pattern.size()))
    text.replace(at, replacement.size(), replacement);
}

namespace {

// Room made at a time: a whole line of the usual output fits.
constexpr std::size_t CsvRoomStep = 256;

} // namespace

// Next and End start together, so the first field has to make room. Taking over FieldCount puts a
// separator before a field added to a line that already has some.
TCsvFieldWriter::TCsvFieldWriter(TCsvLine& line, bool commaSeparated, char quoteChar, bool escapeFormulas)
    : Line(line), Separator(commaSeparated ? ',' : '\t'), Quote(quoteChar), EscapeFormulas(escapeFormulas),
      Next(line.Bytes.data() + line.Bytes.size()), End(Next), Fields(line.FieldCount) {}

TCsvFieldWriter::~TCsvFieldWriter() {
  Line.Bytes.resize(static_cast<std::size_t>(Next - Line.Bytes.data()));
  Line.FieldCount = Fields;
}

// Gives at least count bytes from Next on. The place is kept as an offset because resize may move
// the bytes, which leaves both pointers stale until they are set again. With 1000 bytes used and
// 11 needed, 500 are added.
void TCsvFieldWriter::MakeRoom(std::size_t count) {
  const auto used = static_cast<std::size_t>(Next - Line.Bytes.data());
  // Grows with what was written, for the many lines of one writer.
  Line.Bytes.resize(used + std::max({count, CsvRoomStep, used / 2}));
  Next = Line.Bytes.data() + used;
  End = Line.Bytes.data() + Line.Bytes.size();
}

void TCsvFieldWriter::AddEscapedFormula(std::string_view text) {
  // The escaped text starts with "'", so it is written as any other text.
  std::string escaped;
  escaped.reserve(text.size() + 1);
  escaped += '\'';
  escaped += text;
  AddText(escaped);
}

// Relies on the room StartField made and checks none itself. Each round copies through the next
// quote and then adds a second one: a"b becomes "a""b" when Quote is the double quote.
char* TCsvFieldWriter::WriteText(char* next, std::string_view text) const {
  if (Quote == 0) return std::copy(text.begin(), text.end(), next);
  *next++ = Quote;
  // No byte of a double-byte character lies below 0x40, so a byte scan finds only real quotes.
  for (;;) {
    const std::size_t quote = text.find(Quote);
    next = std::copy(text.begin(), quote == std::string_view::npos ? text.end() : text.begin() + quote + 1, next);
    if (quote == std::string_view::npos) break;
    *next++ = Quote;
    text.remove_prefix(quote + 1);
  }
  *next++ = Quote;
  return next;
}

std::string CsvTextField(std::string_view text, char quoteChar, bool escapeFormulas) {
  TCsvLine field;
  AddCsvText(field, text, true, quoteChar, escapeFormulas);
  // The writer inside AddCsvText is gone by now, so Bytes has its final length. The fresh line
  // held no field, so no separator was written.
  return std::move(field.Bytes);
}

void AddCsvText(TCsvLine& line, std::string_view text, bool commaSeparated, char quoteChar, bool escapeFormulas) {
  TCsvFieldWriter(line, commaSeparated, quoteChar, escapeFormulas).AddText(text);
}

void AddCsvInt(TCsvLine& line, std::int32_t value, bool commaSeparated) {
  TCsvFieldWriter(line, commaSeparated, 0).AddInt(value);
}

std::string ChangeFileExt(std::string_view path, std::string_view newExtension) {
  const std::size_t dot = path.rfind('.');
  // A dot in a directory name does not count: "dir.d/file" gets the extension appended, while
  // "a.b.c" loses only ".c".
  const bool hasExtension = dot != std::string_view::npos && dot >= FileNameStart(path);
  std::string result(hasExtension ? path.substr(0, dot) : path);
  result += newExtension;
  return result;
}

namespace {

constexpr std::string_view SystemStartSoundKey = "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current";

} // namespace

std::string GetVersionString(const std::string& fileName, const std::string& key) {
  return ReadVersionValue(fileName, "041103A4", key);
}

std::string ReadRegistryDefault(std::string_view path) { return ReadUserRegistryDefault(path); }

void OpenWebSite(std::string_view address) {
  TDesktopServices& desktop = DesktopServices();
  desktop.PlayEventSound(ReadRegistryDefault(SystemStartSoundKey));
  desktop.OpenAddress(std::string(address));
}
