// Where a window asked for at a position may go: on a screen, or it is put back on one. A position
// from Mimi.ini (PositionX, PositionY) may come from another machine with other monitors, and a
// window off every screen cannot be seen or moved back.
#pragma once

#include <span>

namespace Platform {

struct ScreenRect {
    int x, y, w, h;
};

// Enough of the window to see it and grab it: this much of its width and of its top strip (where a
// title bar goes) must lie on one screen.
constexpr int VisibleWidth = 64;
constexpr int VisibleHeight = 32;

// Whether a window of `width` x `height` at (x, y) shows enough of itself on one of `screens`.
bool PlacementVisible(int x, int y, int width, int height, std::span<const ScreenRect> screens);

} // namespace Platform
