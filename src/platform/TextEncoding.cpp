#include "TextEncoding.h"

#include <optional>
#include <vector>

#include "Paths.h"

namespace {

bool IsLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
bool IsSingle(unsigned char byte) { return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF); }

// The length of the character at the front of text: 1 or 2, or 0 for a byte that starts none.
std::size_t CharacterLength(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (IsSingle(first)) return 1;
  if (IsLead(first) && text.size() > 1 && IsTrail(static_cast<unsigned char>(text[1]))) return 2;
  return 0;
}

// Converts a run of whole characters; when the run has a character without a Unicode form,
// each character on its own, that one becoming "?".
void AppendRun(std::string_view run, std::string& out) {
  if (run.empty() || encoding::AppendCp932AsUtf8(run, out)) return;
  while (!run.empty()) {
    const std::size_t length = CharacterLength(run);
    if (!encoding::AppendCp932AsUtf8(run.substr(0, length), out)) out += '?';
    run.remove_prefix(length);
  }
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Whether text starts with what a reader takes for an escaped byte: "\x" and two hex digits.
bool ReadsAsEscape(std::string_view text) {
  return text.size() >= 4 && text[0] == '\\' && text[1] == 'x' && IsHexDigit(text[2]) && IsHexDigit(text[3]);
}

void AppendEscape(unsigned char byte, std::string& out) {
  constexpr char Digits[] = "0123456789ABCDEF";
  out += "\\x";
  out += Digits[byte >> 4];
  out += Digits[byte & 0x0F];
}

// The length of the UTF-8 character that well-formed text starts with.
std::size_t Utf8CharacterLength(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  return first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
}

// Appends UTF-8 text (characterLength = Utf8CharacterLength) or CP932 text that holds only
// whole characters (CharacterLength), each "\" that reads as an escape written as one. The
// trail byte 0x5C of a CP932 character is no "\".
void AppendGuarded(std::string_view text, std::size_t (*characterLength)(std::string_view), std::string& out) {
  while (!text.empty()) {
    const std::size_t length = characterLength(text);
    if (ReadsAsEscape(text)) AppendEscape('\\', out);
    else out += text.substr(0, length);
    text.remove_prefix(length);
  }
}

// Appends UTF-8 text as CP932: a character that CP932 does not hold as itself (the conversion
// gives "?", or one that reads back as another character) becomes the escapes of its native bytes.
void AppendUtf8AsCp932(std::string_view utf8, std::string& out) {
  while (!utf8.empty()) {
    const std::string_view character = utf8.substr(0, Utf8CharacterLength(utf8));
    if (ReadsAsEscape(utf8)) {
      AppendEscape('\\', out);
    } else if (character.size() == 1) {
      out += character;
    } else if (const std::string cp932 = encoding::Utf8ToCp932(character); Cp932ToUtf8(cp932) == character) {
      out += cp932;
    } else {
      for (const char byte : Utf8ToNative(character)) AppendEscape(static_cast<unsigned char>(byte), out);
    }
    utf8.remove_prefix(character.size());
  }
}

// A name as the native encoding reads it: runs of its characters in UTF-8, and the bytes that
// start none (Byte >= 0).
struct TNamePiece {
  std::string Utf8;
  int Byte = -1;
};

std::vector<TNamePiece> NativePieces(std::string_view name) {
  std::vector<TNamePiece> pieces;
  while (!name.empty()) {
    std::string utf8;
    const std::size_t taken = encoding::AppendNativeAsUtf8(name, utf8);
    if (!utf8.empty()) pieces.push_back({std::move(utf8)});
    if (taken == name.size()) break;
    pieces.push_back({{}, static_cast<unsigned char>(name[taken])});
    name.remove_prefix(taken + 1);
  }
  return pieces;
}

bool IsNativeText(const std::vector<TNamePiece>& pieces) {
  for (const TNamePiece& piece : pieces)
    if (piece.Byte >= 0) return false;
  return true;
}

// The UTF-8 form of a name that is CP932 text, whole characters each with a Unicode form.
std::optional<std::string> Cp932NameAsUtf8(std::string_view name) {
  for (std::string_view rest = name; !rest.empty();) {
    const std::size_t length = CharacterLength(rest);
    if (length == 0) return std::nullopt;
    rest.remove_prefix(length);
  }
  std::string utf8;
  if (!encoding::AppendCp932AsUtf8(name, utf8)) return std::nullopt;
  return utf8;
}

} // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  std::size_t runStart = 0, at = 0;
  while (at < cp932.size()) {
    const std::size_t length = CharacterLength(cp932.substr(at));
    if (length != 0) {
      at += length;
      continue;
    }
    AppendRun(cp932.substr(runStart, at - runStart), out);
    out += '?';
    runStart = ++at;
  }
  AppendRun(cp932.substr(runStart), out);
  return out;
}

std::string Cp932ToNative(std::string_view cp932) { return encoding::Utf8ToNative(Cp932ToUtf8(cp932)); }

std::string NativeToUtf8(std::string_view native) { return encoding::NativeToUtf8(native); }

std::string Utf8ToNative(std::string_view utf8) { return encoding::Utf8ToNative(utf8); }

std::string NativeToCp932(std::string_view native) { return encoding::Utf8ToCp932(encoding::NativeToUtf8(native)); }

std::string FileNameToUtf8(std::string_view name) {
  const std::vector<TNamePiece> pieces = NativePieces(name);
  std::string out;
  if (!IsNativeText(pieces)) {
    if (const std::optional<std::string> utf8 = Cp932NameAsUtf8(name)) {
      AppendGuarded(*utf8, Utf8CharacterLength, out);
      return out;
    }
  }
  for (const TNamePiece& piece : pieces) {
    if (piece.Byte >= 0) AppendEscape(static_cast<unsigned char>(piece.Byte), out);
    else AppendGuarded(piece.Utf8, Utf8CharacterLength, out);
  }
  return out;
}

std::string FileNameToCp932(std::string_view name) {
  const std::vector<TNamePiece> pieces = NativePieces(name);
  std::string out;
  if (!IsNativeText(pieces) && Cp932NameAsUtf8(name)) {
    AppendGuarded(name, CharacterLength, out);
    return out;
  }
  for (const TNamePiece& piece : pieces) {
    if (piece.Byte >= 0) AppendEscape(static_cast<unsigned char>(piece.Byte), out);
    else AppendUtf8AsCp932(piece.Utf8, out);
  }
  return out;
}

std::string PathToUtf8(std::string_view path) {
  const std::size_t nameStart = FileNameStart(path);
  if (nameStart == 0) return FileNameToUtf8(path);
  return PathToUtf8(path.substr(0, nameStart - 1)) + path[nameStart - 1] + FileNameToUtf8(path.substr(nameStart));
}

namespace encoding {

std::size_t Utf8Length(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto first = static_cast<unsigned char>(text[at]);
    if (first < 0x80) {
      ++at;
      continue;
    }
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
      length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      if (first == 0xE0) low = 0xA0;
      if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
      length = 4;
      if (first == 0xF0) low = 0x90;
      if (first == 0xF4) high = 0x8F;
    } else {
      return at;
    }
    if (text.size() - at < length) return at;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) return at;
    for (std::size_t k = 2; k < length; ++k)
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return at;
    at += length;
  }
  return at;
}

} // namespace encoding
