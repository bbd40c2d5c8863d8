// General text helpers over CP932 byte strings, the output fields of the delimited file, the
// settings-file path, and the About box's version, registry and web-site functions. Functions
// that cut a text take it by reference and change it in place; none keeps state. Positions
// count bytes.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// True when the whole of text is an integer in the tool's integer syntax (leading spaces, one
// optional sign, decimal digits or "$", "x", "X", "0x", "0X" and hex digits); value then holds it.
bool TryParseInt(std::string_view text, std::int32_t& value);

// Like TryParseInt, but a text that is not an integer raises EConvertError.
std::int32_t StrToInt(std::string_view text);

// text without the spaces and tabs at its ends.
std::string_view TrimBlanks(std::string_view text);

void AppendText(std::string& dest, std::string_view tail);

// Deletes everything through the first occurrence of marker (byte search); false, and text
// untouched, when marker does not occur or is empty.
bool DeleteThrough(std::string& text, std::string_view marker);

// Rewrites every case-insensitive occurrence of pattern as pattern itself (or its upper-case
// form when upperPattern is true). The length of text never changes.
void NormalizeCase(std::string& text, std::string_view pattern, bool upperPattern);

// One line of the delimited output while it is built: its bytes and how many fields it holds.
struct TCsvLine {
  std::string Bytes;
  int FieldCount = 0;
};

// Adds fields to a line, or to lines one after another, written straight into their bytes.
// Room is made for many fields at a time, and what was not used is given back when the writer
// goes, so a line of many fields costs about one copy of its bytes. The common fields are
// written inline: a line is written for every event.
class TCsvFieldWriter {
public:
  // quoteChar is '\'', '"' or 0 for bare text fields. With escapeFormulas, a text that a
  // spreadsheet would run as a formula gets a "'" before it (see AddText).
  TCsvFieldWriter(TCsvLine& line, bool commaSeparated, char quoteChar, bool escapeFormulas = false);
  ~TCsvFieldWriter();
  TCsvFieldWriter(const TCsvFieldWriter&) = delete;
  TCsvFieldWriter& operator=(const TCsvFieldWriter&) = delete;

  // A quoted text has each quote character inside it doubled. A text starting with "=", "+",
  // "-", "@", a tab or a CR is, when formulas are escaped, written as the text "'" and it, so
  // that the quote, if any, goes round the "'" too: spreadsheets take the cell as text then.
  void AddText(std::string_view text) {
    if (EscapeFormulas && !text.empty() && StartsFormula(text.front())) [[unlikely]] {
      AddEscapedFormula(text);
      return;
    }
    // Two quotes and each byte of the text at most twice.
    char* next = StartField(Quote == 0 ? text.size() : 2 + 2 * text.size());
    if (Quote == 0 || text.size() > ShortText) {
      Next = WriteText(next, text);
      return;
    }
    *next++ = Quote;
    next = CopyDoublingQuotes(next, text);
    *next++ = Quote;
    Next = next;
  }

  void AddInt(std::int32_t value) {
    // A sign and ten digits.
    char* const next = StartField(11);
    Next = std::to_chars(next, next + 11, value).ptr;
  }

  // A text field as CsvTextField formats it, for a text that many lines share.
  void AddFormatted(std::string_view field) {
    char* const next = StartField(field.size());
    Next = std::copy(field.begin(), field.end(), next);
  }

  // The number of bytes written so far.
  std::size_t Size() const { return static_cast<std::size_t>(Next - Line.Bytes.data()); }

  // Ends a line with CR LF, for lines written one after another: the next field begins a line.
  // Returns the number of bytes written through the line's end.
  std::size_t EndLine() {
    if (End - Next < 2) MakeRoom(2);
    *Next++ = '\r';
    *Next++ = '\n';
    Fields = 0;
    return Size();
  }

private:
  // Texts up to this long are copied inline: cheaper than the calls of a search and a copy.
  static constexpr std::size_t ShortText = 32;

  // Makes room for a separator and count bytes, writes the separator that every field after the
  // first follows, and returns where the field begins.
  char* StartField(std::size_t count) {
    if (static_cast<std::size_t>(End - Next) <= count) MakeRoom(count + 1);
    char* next = Next;
    if (Fields++ > 0) *next++ = Separator;
    return next;
  }
  void MakeRoom(std::size_t count);

  static bool StartsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }
  void AddEscapedFormula(std::string_view text);

  // Copies a short text with each quote character doubled. Most texts hold no quote: one of a word
  // or more goes by words, the last overlapping the one before, and goes again byte by byte only
  // when a word holds a quote. A loop over the bytes costs a branch on each.
  char* CopyDoublingQuotes(char* next, std::string_view text) const {
    if (text.size() >= sizeof(std::uint64_t) && CopyByWords(next, text)) return next + text.size();
    for (const char c : text) {
      *next++ = c;
      if (c == Quote) *next++ = Quote;
    }
    return next;
  }

  // Copies a text of at least one word; false when it holds a quote.
  bool CopyByWords(char* next, std::string_view text) const {
    constexpr std::uint64_t Ones = 0x0101010101010101, Highs = Ones << 7;
    const std::uint64_t quotes = Ones * static_cast<unsigned char>(Quote);
    std::uint64_t zeroBytes = 0; // not 0 once a word, compared with the quotes, has a zero byte
    const std::size_t last = text.size() - sizeof(std::uint64_t);
    for (std::size_t k = 0;; k += sizeof(std::uint64_t)) {
      const std::size_t at = std::min(k, last);
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      std::memcpy(next + at, &word, sizeof word);
      const std::uint64_t x = word ^ quotes;
      zeroBytes |= (x - Ones) & ~x & Highs;
      if (at == last) return zeroBytes == 0;
    }
  }

  char* WriteText(char* next, std::string_view text) const;

  TCsvLine& Line;
  const char Separator;
  const char Quote;
  const bool EscapeFormulas;
  // The fields are written to [Next, End) of Line.Bytes; what lies beyond Next is room.
  char* Next;
  char* End;
  int Fields;
};

// The bytes that AddText writes for text, without a separator.
std::string CsvTextField(std::string_view text, char quoteChar, bool escapeFormulas = false);

// One field added through a writer of its own.
void AddCsvText(TCsvLine& line, std::string_view text, bool commaSeparated, char quoteChar,
                bool escapeFormulas = false);
void AddCsvInt(TCsvLine& line, std::int32_t value, bool commaSeparated);

// path with its extension (from the last "." after the last path separator) replaced by newExtension,
// which includes its dot; a path without one gets newExtension appended.
std::string ChangeFileExt(std::string_view path, std::string_view newExtension);

// The settings file: the executable's path with the extension ".Ini". Set once at start-up.
extern std::string IniFileName;

// The value of key in the "041103A4" (Japanese, CP932) string table of fileName's version
// information (ReadVersionValue), or empty when there is none.
std::string GetVersionString(const std::string& fileName, const std::string& key);

// The default value of a key of the current user's registry (ReadUserRegistryDefault).
std::string ReadRegistryDefault(std::string_view path);

// The maker's web site, opened by the About box's logo.
inline constexpr std::string_view WebSiteAddress = "https://www.example.org/brelm-unlock/";

// Plays the start-up sound to its end, then opens address with the desktop's handler, both
// through DesktopServices(). The results are not looked at.
void OpenWebSite(std::string_view address);
