#include "game/moving_object.h"

namespace Game {

int FieldWidth = 480;
int FieldBottom = 574;
int FieldOffsetX = 160;
int FieldOffsetY = 2;

void SetPlayField(bool smallWindow)
{
    if (smallWindow) {
        FieldWidth = 320;
        FieldBottom = 382;
        FieldOffsetX = 64;
        FieldOffsetY = 1;
    } else {
        FieldWidth = 480;
        FieldBottom = 574;
        FieldOffsetX = 160;
        FieldOffsetY = 2;
    }
}

bool MovingObject::ApplyWalls()
{
    const int half = width / 2;
    if (PixelOf(x) > FieldWidth - half) {
        x = SnapToPixel(x, FieldWidth - half);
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
    if (PixelOf(y) <= FieldBottom)
        return false;
    y = SnapToPixel(y, FieldBottom);
    vy = 0;
    grounded = true;
    return true;
}

int MovingObject::FootScreenY(int cellHeight) const
{
    return PixelOf(y) + FieldOffsetY - static_cast<int>(cellHeight * scale * 0.5);
}

} // namespace Game
