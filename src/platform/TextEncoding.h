// Conversions between the system's encodings and CP932, the encoding of every game text.
// The native encoding is the locale's character set, taken as UTF-8 where the locale only
// claims ASCII (Linux file names are UTF-8 in practice). Pure ASCII passes unchanged, and a
// character that the target cannot hold becomes "?", so a conversion never fails.
#pragma once

#include <string>
#include <string_view>

std::string NativeToCp932(std::string_view native);
std::string Cp932ToNative(std::string_view cp932);
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
