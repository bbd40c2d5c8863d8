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

// File names as text, one rule for the output, the progress and the messages. A name that is
// text in the native encoding is taken as that. One that is not, but is CP932 text (the raw
// Shift-JIS names of an archive unpacked on Linux), is taken as CP932. Of any other, the native
// characters are taken and each other byte is written "\xNN" (two upper-case hex digits). A
// "\" that would read as such an escape ("\x" and two hex digits after it) is itself written
// "\x5C", so that two names never give one text; only a name and its CP932 spelling read alike.
std::string FileNameToUtf8(std::string_view name);
// For CP932 output: a name taken as CP932 keeps its bytes; a character that CP932 does not hold
// as itself is written as the escapes of its native bytes.
std::string FileNameToCp932(std::string_view name);
// A native path for a message: each of its names as FileNameToUtf8 gives it.
std::string PathToUtf8(std::string_view path);

// What each system provides for the conversions above.
namespace encoding {

// Appends the UTF-8 form of cp932, which holds only whole characters, to out; false, with out
// unchanged, when a character has no Unicode form.
bool AppendCp932AsUtf8(std::string_view cp932, std::string& out);
std::string Utf8ToCp932(std::string_view utf8);
// Appends the UTF-8 form of the longest front of native that is whole characters of the native
// encoding to out, and gives the number of bytes of native it takes.
std::size_t AppendNativeAsUtf8(std::string_view native, std::string& out);
// The length of the longest front of text that is well-formed UTF-8 (shared by the systems).
std::size_t Utf8Length(std::string_view text);
std::string NativeToUtf8(std::string_view native);
std::string Utf8ToNative(std::string_view utf8);

} // namespace encoding
