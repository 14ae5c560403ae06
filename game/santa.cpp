#include "game/santa.h"

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "platform/platform.h"

namespace Game {

namespace {

// Over 64 frames: cells 0, 1, 2, 3, 3, 2, 1, 0 while he rises and sinks by 8 px.
constexpr int SantaCell[16] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1, 0, 0};
constexpr int SantaBob[16] = {4, 4, 3, 3, 1, 1, 0, 0, 0, 0, 1, 1, 3, 3, 4, 4};

} // namespace

Santa::Santa(const PlayField& playField)
{
    field = playField;
    Init();
}

int Santa::Init()
{
    x = 102400; // 400 px: beyond the right limit in the small window, put back at the first Update
    y = 23040;  // 90 px
    vx = 512;
    vy = 0;
    width = 128;
    height = 64;
    active = true;
    grounded = false;
    scale = 2.0;
    return 0;
}

int Santa::Update()
{
    x += vx;
    if (ApplyWalls())
        vx = -vx;
    facingLeft = vx < 0;
    return 0;
}

int Santa::Draw()
{
    const int k = (Framework::app->frameCount / 4) % 16;
    const int c = SantaCell[k];
    cellIndex = c;
    const Framework::ImageSlot& cell = Framework::kaede[c];
    Platform::DrawImageRotated(PixelOf(x) + field.offsetX, FootScreenY(cell.height) + 8 + 2 * SantaBob[k], scale, 0.0,
                               cell.handle, Platform::Transparent, facingLeft);
    return 0;
}

} // namespace Game
