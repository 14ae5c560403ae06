/*
 * Plays short animations from a fixed pool, with phase as the one clock of each effect. A spawn
 * takes over an idle slot, resets it and sets its kind; each update then advances phase and
 * motion, and drawing turns phase into cell, opacity and rotation. A slot is given back by
 * clearing active, so nothing is allocated during play.
 */
#include "game/effect.h"

#include "framework/image_catalogue.h"
#include "platform/platform.h"

namespace Game {

EffectObj::EffectObj() { Init(); }

// Leaves field alone, so the play field set by the pool survives each reuse of the slot.
int EffectObj::Init()
{
    scale = 0.0;
    x = 0;
    y = 0;
    growth = 0.4;
    vx = 0;
    vy = 0;
    active = false;
    width = 0;
    height = 0;
    grounded = false;
    phase = 0;
    kind = 0;
    return 0;
}

int EffectObj::Update()
{
    // The last frame still runs its step below, but is no longer drawn.
    if (phase >= 256)
        active = false;
    switch (kind) {
    case EffectKnockOut:
        // phase reaches 256 after 32 steps, just when vy has gone from -1024 to 0, so the star
        // slows to a halt 62 px up.
        vy += 32;
        growth *= 0.8;
        phase += 8;
        y += vy;
        scale += growth;
        break;
    case EffectBurst:
        vy += 32;
        growth *= 0.7;
        phase += 8;
        scale += growth;
        if (vy > -16)
            vy = -16; // the ring never stops rising
        y += vy;
        break;
    case EffectCrash: phase += 16; break;
    default:
        phase += 256;
        active = false;
        break;
    }
    return 0;
}

int EffectObj::Draw()
{
    const int sx = PixelOf(x) + field.offsetX;
    const int sy = PixelOf(y) + field.offsetY;
    switch (kind) {
    case EffectKnockOut:
        // Four cells of 8 frames each; the cap covers phase 256, which would give cell 4.
        cellIndex = phase / 64 < 3 ? phase / 64 : 3;
        Platform::SetBlendMode(Platform::BlendAdd, 256 - phase);
        Platform::DrawImageRotated(sx, sy, scale, phase * 0.015625, Framework::star[cellIndex].handle, Platform::Opaque,
                                   Platform::NotMirrored);
        break;
    case EffectBurst:
        cellIndex = 0;
        Platform::SetBlendMode(Platform::BlendAdd, 256 - phase);
        Platform::DrawImageRotated(sx, sy, scale, phase * 0.015625, Framework::circle[0].handle, Platform::Opaque,
                                   Platform::NotMirrored);
        break;
    case EffectCrash:
        // Stands on the floor: the cell is centred half its height above y.
        cellIndex = phase >= 256 ? 7 : phase / 32;
        Platform::SetBlendMode(Platform::BlendNone, 255);
        // scale stays 0 for this kind, since only the other two grow it, hence the fixed 1.0.
        Platform::DrawImageRotated(sx, sy - height / 2, 1.0, 0.0, Framework::bomb2[cellIndex].handle,
                                   Platform::Transparent, Platform::NotMirrored);
        break;
    default: break;
    }
    return 0;
}

EffectPool::EffectPool(const PlayField& field)
{
    for (EffectObj& effect : objects)
        effect.field = field;
}

int EffectPool::Spawn(int pixelX, int pixelY, int kind)
{
    for (EffectObj& effect : objects) {
        if (effect.active)
            continue;
        // Init clears active, kind and the position, so it has to run before they are set.
        effect.Init();
        effect.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(pixelX) << 8);
        effect.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(pixelY) << 8);
        effect.kind = kind;
        effect.active = true;
        switch (kind) {
        case EffectKnockOut:
            effect.width = effect.height = 128;
            effect.vy = -1024;
            break;
        case EffectBurst:
            effect.width = effect.height = 32;
            effect.vy = -512;
            break;
        case EffectCrash:
            effect.width = effect.height = 64;
            effect.vy = -512;
            break;
        default: break;
        }
        return 0;
    }
    return -1;
}

} // namespace Game
