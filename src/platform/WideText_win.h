// Native text (UTF-8) and the UTF-16 of the Windows API meet here and nowhere else.
#pragma once

#include <string>
#include <string_view>

std::wstring NativeToWide(std::string_view native);
std::string WideToNative(std::wstring_view wide);

// path as the wide functions take it: absolute, with "\\?\" before it, so that paths longer
// than MAX_PATH work.
std::wstring WidePath(const std::string& path);
