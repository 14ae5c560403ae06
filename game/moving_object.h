// Everything that moves in play: fixed-point positions (1/256 px), the play field, and the
// wall, floor and drawing rules all play objects share.
#pragma once

#include <cstdint>

namespace Game {

// The play field, handed by the game scene to every play object it makes.
struct PlayField {
    int width;   // the right wall, in field pixels
    int bottom;  // the floor, in field pixels
    int offsetX; // screen x of field x = 0
    int offsetY; // screen y of field y = 0
};

// 480 x 574 at (160, 2) on the 800x600 screen, 320 x 382 at (64, 1) on the small one.
constexpr PlayField NormalField{480, 574, 160, 2};
constexpr PlayField SmallField{320, 382, 64, 1};
constexpr const PlayField& FieldFor(bool smallWindow) { return smallWindow ? SmallField : NormalField; }

// Whole pixel of a sub-pixel position (rounds toward minus infinity).
constexpr std::int32_t PixelOf(std::int32_t position) { return position >> 8; }
// A position put on a pixel limit keeps its sub-pixel fraction.
constexpr std::int32_t SnapToPixel(std::int32_t position, std::int32_t pixel)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pixel) << 8) | (position & 0xFF);
}

class MovingObject {
public:
    virtual ~MovingObject() = default;
    virtual int Init() = 0;
    virtual int Update() = 0;
    virtual int Draw() = 0;

    std::int32_t x = 0;  // centre, sub-pixels
    std::int32_t y = 0;  // foot line (weapons and effects say otherwise), sub-pixels
    std::int32_t vx = 0; // sub-pixels per frame, positive to the right
    std::int32_t vy = 0; // sub-pixels per frame, positive downward
    std::int32_t maxSpeedLeft = 0;
    std::int32_t maxSpeedRight = 0;
    std::int32_t maxRiseSpeed = 0;
    std::int32_t maxFallSpeed = 0;
    std::int32_t width = 0;  // pixels
    std::int32_t height = 0; // pixels
    bool active = false;
    bool grounded = false;
    bool facingLeft = false;
    double scale = 1.0;
    std::int32_t cellIndex = 0;
    // The field it moves in: the owner (the game scene or a pool) sets it when it makes the object.
    PlayField field = NormalField;

protected:
    MovingObject() = default;
    MovingObject(const MovingObject&) = default;
    MovingObject& operator=(const MovingObject&) = default;

    // Keeps the centre width/2 px inside both side walls. True when x was clamped; the caller
    // decides what happens to vx (stop or bounce).
    bool ApplyWalls();
    // Puts an object whose pixel row passed the floor back on it: vy = 0, grounded. True on contact.
    bool ApplyFloor();
    // Screen y of the centre of a figure standing on y, drawn cellHeight tall at scale.
    int FootScreenY(int cellHeight) const;
};

} // namespace Game
