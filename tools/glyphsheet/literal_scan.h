// Finds the characters a program can show by reading its C++ sources: every character of every
// string literal, with escapes decoded. Comments and character literals are passed over.
#pragma once

#include <set>
#include <string_view>

namespace GlyphSheetTool {

// Adds to `out` each code point of each string literal in `source`.
void CollectLiteralCharacters(std::string_view source, std::set<char32_t>& out);

} // namespace GlyphSheetTool
