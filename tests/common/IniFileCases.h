// The settings file's rules as tables of cases, run against TIniFile and, on Windows, against
// the system's profile functions as well.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cases {

// One lookup: Content is written unchanged to a fresh file, then Key is read from Section.
struct TReadCase {
  const char* Name;
  std::string Content;
  const char* Section;
  const char* Key;
  // An empty string and nullopt must stay distinct: "DIR=" gives "" because the key exists, while
  // an absent key gives the caller's default. IniFileTest.cpp also takes has_value() as the
  // expected answer of ValueExists.
  std::optional<std::string> Expected; // nullopt: the default is returned
};

// Builds the table anew at each call. Name labels a failure, and the Windows profile comparison
// also lists its accepted differences by Name, so a case renamed here must be renamed there.
// Literals such as "\x83" "A" are split because a hex escape takes in every hex digit that
// follows, and A is one.
inline std::vector<TReadCase> ReadCases() {
  return {
      {"plain", "[BASIC]\r\nDIR=C:\\Game\r\n", "BASIC", "DIR", "C:\\Game"},
      {"section and key in any letter case", "[basic]\r\nDir=x\r\n", "BASIC", "DIR", "x"},
      {"spaces around the name and value", "  [ BASIC ]  \r\n  DIR  =  a b  \r\n", "BASIC", "DIR", "a b"},
      {"tabs trimmed", "[BASIC]\r\nDIR=\ta\t\r\n", "BASIC", "DIR", "a"},
      {"double quotes removed", "[BASIC]\r\nDIR=\" a \"\r\n", "BASIC", "DIR", " a "},
      {"single quotes removed", "[BASIC]\r\nDIR='a'\r\n", "BASIC", "DIR", "a"},
      {"unmatched quotes kept", "[BASIC]\r\nDIR=\"a'\r\n", "BASIC", "DIR", "\"a'"},
      {"a lone quote kept", "[BASIC]\r\nDIR=\"\r\n", "BASIC", "DIR", "\""},
      {"empty value is no default", "[BASIC]\r\nDIR=\r\n", "BASIC", "DIR", ""},
      {"value holding an equals sign", "[BASIC]\r\nDIR=a=b\r\n", "BASIC", "DIR", "a=b"},
      {"line feeds only", "[BASIC]\nDIR=x\nPAUSE=0\n", "BASIC", "PAUSE", "0"},
      {"no line end at the end", "[BASIC]\r\nDIR=x", "BASIC", "DIR", "x"},
      {"first of two keys", "[BASIC]\r\nDIR=1\r\nDIR=2\r\n", "BASIC", "DIR", "1"},
      {"first of two sections", "[A]\r\nK=1\r\n[a]\r\nK=2\r\n", "A", "K", "1"},
      {"key absent", "[BASIC]\r\nPAUSE=0\r\n", "BASIC", "DIR", std::nullopt},
      {"section absent", "[OTHER]\r\nDIR=x\r\n", "BASIC", "DIR", std::nullopt},
      {"key of another section", "[OTHER]\r\nDIR=x\r\n[BASIC]\r\n", "BASIC", "DIR", std::nullopt},
      {"key before any section", "DIR=x\r\n[BASIC]\r\n", "BASIC", "DIR", std::nullopt},
      {"line without equals sign is no key", "[BASIC]\r\nDIR\r\n", "BASIC", "DIR", std::nullopt},
      {"empty file", "", "BASIC", "DIR", std::nullopt},
      // ア (83 41) and ャ (83 61) differ only in a trail byte that looks like a letter.
      {"trail bytes compare exactly", "[S]\r\n\x83" "a=1\r\n", "S", "\x83" "A", std::nullopt},
      {"double-byte names", "[\x83" "A]\r\n\x83" "A=1\r\n", "\x83" "A", "\x83" "A", "1"},
      {"Shift-JIS value kept byte for byte", "[S]\r\nK=\x95\\\x81@\r\n", "S", "K", "\x95\\\x81@"},
  };
}

// One write: a single WriteString followed by UpdateFile turns Before into After.
struct TWriteCase {
  const char* Name;
  std::optional<std::string> Before; // nullopt: no file
  const char* Section;
  const char* Key;
  const char* Value;
  // The whole file, compared byte for byte, so spacing, line ends and the lines around the key
  // count too.
  std::string After;
};

// The rows fix where and how a line is written. A replaced key keeps its place and letter case but
// loses the spaces around it: "  Dir = a " becomes "Dir=b". A new key goes after the last line of
// its section that is not blank, so PAUSE=1 lands before the empty line that precedes [OUT_ORDER].
// Line ends become CR LF even on lines that were not written to.
inline std::vector<TWriteCase> WriteCases() {
  return {
      {"new file", std::nullopt, "BASIC", "DIR", "x", "[BASIC]\r\nDIR=x\r\n"},
      {"empty value", std::nullopt, "BASIC", "SAVE_DIR", "", "[BASIC]\r\nSAVE_DIR=\r\n"},
      {"key replaced in place", "[BASIC]\r\nDIR=a\r\nPAUSE=1\r\n", "BASIC", "DIR", "b",
       "[BASIC]\r\nDIR=b\r\nPAUSE=1\r\n"},
      {"replaced key keeps its spelling", "[basic]\r\n  Dir = a \r\n", "BASIC", "DIR", "b", "[basic]\r\nDir=b\r\n"},
      {"new key at the end of its section", "[BASIC]\r\nDIR=a\r\n\r\n[OUT_ORDER]\r\n0=0\r\n", "BASIC", "PAUSE", "1",
       "[BASIC]\r\nDIR=a\r\nPAUSE=1\r\n\r\n[OUT_ORDER]\r\n0=0\r\n"},
      {"new key in an empty last section", "[BASIC]\r\nDIR=a\r\n[OUT_ORDER]\r\n", "OUT_ORDER", "0", "3",
       "[BASIC]\r\nDIR=a\r\n[OUT_ORDER]\r\n0=3\r\n"},
      {"new section at the end", "[OTHER]\r\nK=v", "BASIC", "DIR", "x", "[OTHER]\r\nK=v\r\n[BASIC]\r\nDIR=x\r\n"},
      {"unknown lines kept", "; comment\r\nTOP=1\r\n[BASIC]\r\nEXTRA=keep\r\nnoise\r\n[MORE]\r\nA=1\r\n", "BASIC",
       "DIR", "x", "; comment\r\nTOP=1\r\n[BASIC]\r\nEXTRA=keep\r\nnoise\r\nDIR=x\r\n[MORE]\r\nA=1\r\n"},
      {"line feeds become CR LF", "[BASIC]\nDIR=a\n", "BASIC", "PAUSE", "0", "[BASIC]\r\nDIR=a\r\nPAUSE=0\r\n"},
      {"only the first of two keys rewritten", "[B]\r\nK=1\r\nK=2\r\n", "B", "K", "3", "[B]\r\nK=3\r\nK=2\r\n"},
      {"Shift-JIS value", std::nullopt, "BASIC", "DIR", "C:\\\x95\\", "[BASIC]\r\nDIR=C:\\\x95\\\r\n"},
  };
}

} // namespace cases
