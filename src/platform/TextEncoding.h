// Conversions between the system's encodings and CP932, the encoding of every game text.
// On Linux the native encoding is the locale's character set, taken as UTF-8 where the locale
// only claims ASCII (file names are UTF-8 in practice); on Windows it is UTF-8. A character
// that the target cannot hold becomes "?", so a conversion never fails. In CP932 text, only a
// lead byte (0x81-0x9F, 0xE0-0xFC) with a trail byte after it is one character; any other
// byte that is not a character of its own is one "?", and the next byte is looked at anew.
#pragma once

#include <string>
#include <string_view>

std::string NativeToCp932(std::string_view native);
std::string Cp932ToNative(std::string_view cp932);
std::string Cp932ToUtf8(std::string_view cp932);
std::string NativeToUtf8(std::string_view native);
std::string Utf8ToNative(std::string_view utf8);

// What each system provides for the conversions above.
namespace encoding {

// Appends the UTF-8 form of cp932, which holds only whole characters, to out; false, with out
// unchanged, when a character has no Unicode form.
bool AppendCp932AsUtf8(std::string_view cp932, std::string& out);
std::string Utf8ToCp932(std::string_view utf8);
std::string NativeToUtf8(std::string_view native);
std::string Utf8ToNative(std::string_view utf8);

} // namespace encoding
