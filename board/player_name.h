// Player names on the board: 1 to 16 characters (Unicode code points) after the spaces at both ends
// are trimmed, strict UTF-8, and nothing that is invisible or steers the text: no control characters
// (C0, DEL, C1), no format characters (bidirectional controls, zero-width joiners and spaces, soft
// hyphen, tags, byte order mark, interlinear annotation), no line or paragraph separators, no space but
// the plain one, no private-use or non-characters, no variation selectors or invisible fillers.
// Everything else is taken: letters, digits, marks and punctuation of any script, symbols, emoji.
#pragma once

#include <string>

namespace Board {

constexpr int MaxNameCharacters = 16;

// The trimmed name, or false with `why` saying what is wrong.
bool CleanPlayerName(const std::string& raw, std::string& name, std::string& why);

} // namespace Board
