// What the web entry needs from the page around the game: its settings and its animation frames.
#pragma once

#include <string>

namespace Platform {

// The settings in the page's address, one "name=value" a line, names and values decoded.
std::string PageSettings();

// Calls step once per animation frame (not while the page is hidden or has lost the focus) until it
// returns false, then finish; the page then shows its end screen, or the error for a nonzero status.
void RunAnimationFrames(bool (*step)(), int (*finish)());

} // namespace Platform
