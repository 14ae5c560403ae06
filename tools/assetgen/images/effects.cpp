// Small effects: the drop marker, the rings, the knock-out star and the crash puff.
#include "figures.h"
#include "paint.h"
#include "sheets.h"

#include <cmath>

namespace Assetgen::Images {

using namespace Palette;

// Marks a drop that has been flung above the top of the field: a mimi's ears under an arrow.
void DrawDropmark(Picture& pic)
{
    Pen cr(pic.Cell(0));
    cairo_move_to(cr, 16, 1.5);
    cairo_line_to(cr, 23, 9.5);
    cairo_line_to(cr, 9, 9.5);
    cairo_close_path(cr);
    Fill(cr, Gold);
    MimiPose p;
    p.cy = 22;
    p.sx = 0.9;
    p.sy = 0.8;
    p.earLength = 7;
    p.feet = false;
    p.face = Face::Wide;
    DrawMimi(cr, p);
    pic.Harden();
    pic.Outline(Ink);
}

// The ring that rises where a drop burst and a life was lost (additive, on black): hot red and
// gold, thick enough to read at a glance while it fades, with shards flying out.
void DrawCircle(Picture& pic)
{
    Pen cr(pic.Cell(0));
    const double c = 64;
    for (int i = 0; i < 5; ++i) { // red halo
        Circle(cr, c, c, 50);
        Stroke(cr, Hex(0xff2848), 18 - i * 3, 0.22);
    }
    Circle(cr, c, c, 50);
    Stroke(cr, Hex(0xff5a3c), 7);
    Circle(cr, c, c, 50);
    Stroke(cr, Hex(0xffe070), 3);
    Circle(cr, c, c, 50);
    Stroke(cr, White, 1.2);
    Circle(cr, c, c, 38);
    Stroke(cr, Hex(0xff3c8c), 2.2, 0.9);
    for (int i = 0; i < 12; ++i) { // shards between the rings and sparkles riding the outer one
        const double a = i * M_PI / 6 + M_PI / 12;
        cairo_move_to(cr, c + std::cos(a - 0.05) * 26, c + std::sin(a - 0.05) * 26);
        cairo_line_to(cr, c + std::cos(a) * 44, c + std::sin(a) * 44);
        cairo_line_to(cr, c + std::cos(a + 0.05) * 26, c + std::sin(a + 0.05) * 26);
        cairo_close_path(cr);
        Fill(cr, i % 2 ? Hex(0xffb040) : Hex(0xff4060));
        const double b = i * M_PI / 6;
        Sparkle(cr, c + std::cos(b) * 50, c + std::sin(b) * 50, (i % 3 == 0) ? 7 : 4, i % 2 ? Gold : White);
    }
}

// The ring spinning round an attacking drop (additive, on black): dashes so the turn shows.
void DrawCircle2(Picture& pic)
{
    Pen cr(pic.Cell(0));
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        cairo_new_path(cr);
        cairo_arc(cr, 16, 16, 12.5, a, a + 0.5);
        Stroke(cr, i % 2 ? Hex(0xff80b0) : Gold, 2.4);
    }
    Circle(cr, 16, 16, 9.5);
    Stroke(cr, Hex(0x6fc4ff), 1, 0.6);
    Sparkle(cr, 16, 3.5, 3.2, White);
}

// The knock-out star: bright at first, then breaking into sparkles (additive, on black). Drawn
// additively, any dim pixel would linger as a grey smudge, so the light falls off to pure black.
void DrawStar(Picture& pic)
{
    for (int k = 0; k < 4; ++k) {
        Pen cr(pic.Cell(k));
        const double size = 13 - k * 2.2;
        Glow(cr, 16, 16, 12 - 2 * k, Hex(0xffe080), 0.6 - k * 0.15);
        StarPath(cr, 16, 16, size, size * 0.45, 5);
        Fill(cr, Hex(0xffd040)); // shrinking, never dimming: the game's blend does the fading
        StarPath(cr, 16, 16, size * 0.55, size * 0.25, 5);
        Fill(cr, Hex(0xfffbe0));
        for (int i = 0; i < k * 2; ++i) {
            const double a = i * M_PI / k + k;
            const double d = 8 + k * 1.2;
            Sparkle(cr, 16 + std::cos(a) * d, 16 + std::sin(a) * d, 3.5, i % 2 ? White : Hex(0xffd040));
        }
    }
    pic.CrushShadows(96);
}

// A drop crashing into the snow: a flash, a puff of snow that billows and breaks up.
// The puff stands on the cell's lower edge, as it sits on the floor.
void DrawBomb2(Picture& pic)
{
    for (int k = 0; k < 8; ++k) {
        Pen cr(pic.Cell(k));
        Rng rng(101 + k * 7);
        const double t = k / 7.0;
        if (k == 0) {
            StarPath(cr, 32, 56, 14, 5, 8);
            Fill(cr, Hex(0xfff4c0));
            StarPath(cr, 32, 56, 7, 3, 8, 0.2);
            Fill(cr, White);
            continue;
        }
        // billowing snow: a cluster of puffs that grows, rises and thins out
        const int puffs = 9;
        const double spread = 8 + 20 * std::min(1.0, t * 1.6);
        for (int i = 0; i < puffs; ++i) {
            const double a = M_PI + i * M_PI / (puffs - 1);
            const double d = spread * rng.Uniform(0.55, 1.0);
            const double px = 32 + std::cos(a) * d;
            const double py = 61 + std::sin(a) * d * 1.1 - t * 6;
            double r = (5 + 7 * std::min(1.0, t * 2)) * (1 - std::max(0.0, t - 0.55) * 1.8);
            if (k >= 5 && (i % 2))
                continue; // breaking apart
            if (r < 1.5)
                r = 1.5;
            Circle(cr, px, std::min(py, 62.5 - r), r);
            Fill(cr, i % 3 ? Snow : SnowShade);
        }
        if (k <= 4) { // the heart of the puff
            const double r = 6 + 6 * t;
            Ellipse(cr, 32, 62.5 - r * 0.8, r * 1.3, r * 0.8);
            Fill(cr, White);
        }
        for (int i = 0; i < 4; ++i) { // glittering bits flung out
            const double a = M_PI * (1.1 + 0.26 * i);
            const double d = 10 + 26 * t;
            Sparkle(cr, 32 + std::cos(a) * d, 58 + std::sin(a) * d, 4 - 2 * t, i % 2 ? Gold : Hex(0x9fdcff));
        }
    }
    pic.Harden();
    pic.Outline(Ink);
}

} // namespace Assetgen::Images
