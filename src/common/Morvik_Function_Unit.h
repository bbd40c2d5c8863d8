// General text helpers over CP932 byte strings, the output fields of the delimited file, the
// settings-file path, and the About box's version, registry and web-site functions. Functions
// that cut a text take it by reference and change it in place; none keeps state. Positions
// count bytes.
#pragma once

#include <cstdint>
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

// Adds fields to a line, written straight into its bytes. Room is made for many fields at a
// time, and what was not used is given back when the writer goes, so a line of many fields
// costs about one copy of its bytes.
class TCsvFieldWriter {
public:
  // quoteChar is '\'', '"' or 0 for bare text fields.
  TCsvFieldWriter(TCsvLine& line, bool commaSeparated, char quoteChar);
  ~TCsvFieldWriter();
  TCsvFieldWriter(const TCsvFieldWriter&) = delete;
  TCsvFieldWriter& operator=(const TCsvFieldWriter&) = delete;

  // A quoted text has each quote character inside it doubled.
  void AddText(std::string_view text);
  void AddInt(std::int32_t value);
  // A text field as CsvTextField formats it, for a text that many lines share.
  void AddFormatted(std::string_view field);

private:
  // Room for count more bytes at Used.
  void MakeRoom(std::size_t count);
  void StartField();

  TCsvLine& Line;
  const char Separator;
  const char Quote;
  std::size_t Used; // bytes of Line.Bytes that hold fields; the rest is room
};

// The bytes that AddText writes for text, without a separator.
std::string CsvTextField(std::string_view text, char quoteChar);

// One field added through a writer of its own.
void AddCsvText(TCsvLine& line, std::string_view text, bool commaSeparated, char quoteChar);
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
