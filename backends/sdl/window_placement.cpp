/*
 * Decides whether enough of a window to see and grab would lie on one screen.
 */
#include "backends/sdl/window_placement.h"

#include <algorithm>

namespace Platform {

bool PlacementVisible(int x, int y, int width, int height, std::span<const ScreenRect> screens)
{
    // 64-bit: a position near INT_MAX plus the window's size must not wrap.
    const long long left = x, top = y, right = left + width, bottom = top + std::min(height, VisibleHeight);
    for (const ScreenRect& s : screens) {
        const long long across =
            std::min<long long>(right, static_cast<long long>(s.x) + s.w) - std::max<long long>(left, s.x);
        const long long down =
            std::min<long long>(bottom, static_cast<long long>(s.y) + s.h) - std::max<long long>(top, s.y);
        // Overlaps are not summed across screens, and rectangles that lie apart give negative
        // ones. An 800 wide window at x = -740 leaves 60 columns on a screen starting at 0, under
        // 64, so it fails there.
        if (across >= std::min(VisibleWidth, width) && down >= std::min(VisibleHeight, height))
            return true;
    }
    return false;
}

} // namespace Platform
