// Markup helpers for the result files' HTML.
#pragma once

#include <string>
#include <string_view>

// Removes every opening tag "<" tagName... through its first ">" and every closing tag
// "</" tagName ">", without regard to letter case. An opening tag without a ">" after it stops
// the removal of opening tags. tagName must not be empty and holds no ">".
void RemoveTag(std::string& text, std::string_view tagName);
