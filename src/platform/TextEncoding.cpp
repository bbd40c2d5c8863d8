#include "TextEncoding.h"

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
