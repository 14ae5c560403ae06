// What the web entry needs from the page around the game: its settings and its animation frames.
#pragma once

#include <string>

namespace Platform {

// The settings in the page's address, one "name=value" a line, names and values decoded.
std::string PageSettings();

// Whether the game draws straight onto the visible canvas instead of a back buffer copied to it at each
// presented frame; only right where every frame drawn is presented (no half drawing).
void DrawOnScreen(bool on);

// Calls step from the animation frames (not while the page is hidden or has lost the focus) until it
// returns false, then finish; the page then shows its end screen, or the error for a nonzero status.
// Paced, the steps come at the game's own rate on a display of any refresh rate (frame_pacing.h), the
// clock reading each step's time; unpaced (free running), one step per animation frame. `shown` is
// false for a step whose picture the next step of the same animation frame covers (only when drawing
// on screen): it need not draw.
void RunAnimationFrames(bool (*step)(bool shown), int (*finish)(), bool unpaced);

} // namespace Platform
