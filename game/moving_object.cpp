/*
 * Holds the wall, floor and foot-line rules that the moving objects share.
 */
#include "game/moving_object.h"

namespace Game {

bool MovingObject::ApplyWalls()
{
    const int half = width / 2;
    // With a 480 px field and width 24 the centre may reach pixel 468; 469 is pulled back to 468.
    if (PixelOf(x) > field.width - half) {
        x = SnapToPixel(x, field.width - half);
        return true;
    }
    if (PixelOf(x) < half) {
        x = SnapToPixel(x, half);
        return true;
    }
    return false;
}

bool MovingObject::ApplyFloor()
{
    if (PixelOf(y) <= field.bottom)
        return false;
    y = SnapToPixel(y, field.bottom);
    vy = 0;
    grounded = true;
    return true;
}

int MovingObject::FootScreenY(int cellHeight) const
{
    return PixelOf(y) + field.offsetY - static_cast<int>(cellHeight * scale * 0.5);
}

} // namespace Game
