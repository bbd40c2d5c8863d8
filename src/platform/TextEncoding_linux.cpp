#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <utility>

#include "TextEncoding.h"

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string NativeCharset() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
      std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "UTF-8") == 0)
    return {};
  return codeset;
}

// One conversion descriptor per direction and thread, opened on first use.
class TConverter {
public:
  TConverter(const std::string& from, const std::string& to)
      : Descriptor(iconv_open(to.c_str(), from.c_str())), FromUtf8(from == "UTF-8") {}
  ~TConverter() {
    if (IsOpen()) iconv_close(Descriptor);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  bool IsOpen() const { return Descriptor != reinterpret_cast<iconv_t>(-1); }

  // Appends the converted text to out. With strict, false at the first byte that does not
  // convert (out may hold part of the text); otherwise that byte becomes "?" and, from UTF-8,
  // the continuation bytes after it are passed over.
  bool Append(std::string_view text, std::string& out, bool strict) {
    for (;;) {
      const std::size_t taken = AppendFront(text, out);
      if (taken == text.size()) return true;
      if (strict) return false;
      out += '?';
      text.remove_prefix(taken + 1);
      if (FromUtf8)
        while (!text.empty() && (static_cast<unsigned char>(text.front()) & 0xC0) == 0x80) text.remove_prefix(1);
    }
  }

  // Appends the conversion of the longest front of text that converts, and gives its length.
  std::size_t AppendFront(std::string_view text, std::string& out) {
    iconv(Descriptor, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[4096];
    for (;;) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t rc = iconv(Descriptor, inLeft > 0 ? &in : nullptr, &inLeft, &dst, &dstLeft);
      out.append(buffer, dst);
      if (rc != static_cast<std::size_t>(-1)) {
        if (inLeft == 0) return text.size();
        continue;
      }
      if (errno != E2BIG) return text.size() - inLeft;
    }
  }

private:
  iconv_t Descriptor;
  bool FromUtf8;
};

TConverter& Converter(const std::string& from, const std::string& to) {
  thread_local std::map<std::pair<std::string, std::string>, TConverter> converters;
  return converters.try_emplace({from, to}, from, to).first->second;
}

std::string Convert(std::string_view text, const std::string& from, const std::string& to) {
  if (IsAscii(text) || from.empty() || to.empty()) return std::string(text);
  TConverter& converter = Converter(from, to);
  if (!converter.IsOpen()) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  converter.Append(text, out, false);
  return out;
}

} // namespace

namespace encoding {

bool AppendCp932AsUtf8(std::string_view cp932, std::string& out) {
  if (IsAscii(cp932)) {
    out += cp932;
    return true;
  }
  // Looked up once per thread: the UTF-8 output converts every line through here.
  thread_local TConverter& converter = Converter("CP932", "UTF-8");
  const std::size_t size = out.size();
  if (converter.IsOpen() && converter.Append(cp932, out, true)) return true;
  out.resize(size);
  return false;
}

std::size_t AppendNativeAsUtf8(std::string_view native, std::string& out) {
  const std::string charset = NativeCharset();
  if (charset.empty() || IsAscii(native)) {
    const std::size_t length = Utf8Length(native);
    out += native.substr(0, length);
    return length;
  }
  TConverter& converter = Converter(charset, "UTF-8");
  if (!converter.IsOpen()) {
    out += native;
    return native.size();
  }
  return converter.AppendFront(native, out);
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert(utf8, "UTF-8", "CP932"); }
std::string NativeToUtf8(std::string_view native) { return Convert(native, NativeCharset(), "UTF-8"); }
std::string Utf8ToNative(std::string_view utf8) { return Convert(utf8, "UTF-8", NativeCharset()); }

} // namespace encoding
