// The weapons: toki's star staff, sylphie's two missiles and the drops' attack burst.
#include "paint.h"
#include "sheets.h"

#include <cmath>

namespace Assetgen::Images {

using namespace Palette;

// A candy-striped staff with a star on its tip. The game turns it about the lower-right corner,
// so the grip sits there and the star in the upper-left corner.
void DrawWeapon1(Picture& pic)
{
    Pen cr(pic.Cell(0));
    const double gx = 58.5, gy = 58.5, tx = 16, ty = 16;
    cairo_move_to(cr, gx, gy);
    cairo_line_to(cr, tx, ty);
    Stroke(cr, White, 4.2);
    // red stripes across the shaft
    cairo_save(cr);
    const double half = 2.1 / std::sqrt(2.0); // the shaft as a quad, to clip the stripes to it
    cairo_move_to(cr, gx + half, gy - half);
    cairo_line_to(cr, tx + half, ty - half);
    cairo_line_to(cr, tx - half, ty + half);
    cairo_line_to(cr, gx - half, gy + half);
    cairo_close_path(cr);
    cairo_clip(cr);
    for (double d = 0; d < 70; d += 6) {
        cairo_move_to(cr, tx + d - 6, ty + d + 2);
        cairo_line_to(cr, tx + d + 2, ty + d - 6);
        Stroke(cr, Red, 2.4);
    }
    cairo_restore(cr);
    // wrapped grip
    cairo_move_to(cr, 62, 62);
    cairo_line_to(cr, 53, 53);
    Stroke(cr, GreenDark, 5);
    // ribbon bow under the star
    StarPath(cr, 23, 23, 5.5, 2.2, 4, 0.8);
    Fill(cr, Green);
    // the star
    Glow(cr, 13, 13, 13, Gold, 0.0);
    StarPath(cr, 13, 13, 11.5, 5.2, 5, -0.78);
    Fill(cr, Gold);
    StarPath(cr, 12, 12, 6.5, 3, 5, -0.78);
    Fill(cr, Hex(0xfff3b0));
    Circle(cr, 10.5, 10.5, 1.4);
    Fill(cr, White);
    pic.Harden();
    pic.Outline(Ink);
}

// The straight throw: a wrapped sweet that spins as it flies. Two cells swap the stripes.
void DrawWeapon2(Picture& pic)
{
    for (int k = 0; k < 2; ++k) {
        Pen cr(pic.Cell(k));
        const Rgb a = k ? White : Red, b = k ? Red : White;
        for (double side : {-1.0, 1.0}) { // twisted wrapper ends
            cairo_move_to(cr, 32 + side * 10, 16);
            cairo_line_to(cr, 32 + side * 24, 6 + k * 2);
            cairo_line_to(cr, 32 + side * 21, 16);
            cairo_line_to(cr, 32 + side * 24, 26 - k * 2);
            cairo_close_path(cr);
            Fill(cr, Gold);
            cairo_move_to(cr, 32 + side * 14, 16);
            cairo_line_to(cr, 32 + side * 21, 16);
            Stroke(cr, GoldDark, 1.2);
        }
        Ellipse(cr, 32, 16, 13, 9);
        Fill(cr, a);
        cairo_save(cr);
        Ellipse(cr, 32, 16, 13, 9);
        cairo_clip(cr);
        for (int i = -3; i <= 3; ++i) {
            cairo_move_to(cr, 32 + i * 7 - 6, 26);
            cairo_line_to(cr, 32 + i * 7 + 6, 6);
            Stroke(cr, b, 3);
        }
        cairo_restore(cr);
        Ellipse(cr, 28, 12, 4, 2);
        Fill(cr, White, 0.8);
    }
    pic.Harden();
    pic.Outline(Ink);
}

// The lob: a little present. 0-1 rising, 2-3 turning over at the top, 4-5 dropping.
void DrawWeapon3(Picture& pic)
{
    for (int k = 0; k < 6; ++k) {
        Pen cr(pic.Cell(k));
        const int stage = k / 2, wob = k % 2;
        // motion streaks behind the box
        if (stage != 1) {
            const double dir = stage == 0 ? 1 : -1; // streaks below when rising, above when falling
            for (int i = -1; i <= 1; ++i) {
                const double x = 16 + i * 5;
                const double y0 = 16 + dir * 9, y1 = y0 + dir * (4 + (i == 0 ? 3 : 0) + wob * 2);
                Line(cr, x, y0, x, y1, SnowShade, 1.5);
            }
        } else {
            Sparkle(cr, 25 - wob * 18, 6 + wob * 2, 4, Gold);
        }
        cairo_save(cr);
        cairo_translate(cr, 16, 16 + (stage == 0 ? -2 : stage == 2 ? 2 : 0));
        cairo_rotate(cr, stage == 1 ? (wob ? 0.35 : -0.35) : (wob ? 0.08 : -0.08));
        RoundRect(cr, -7, -5, 14, 12, 1.5);
        Fill(cr, Green);
        cairo_rectangle(cr, -7, -5, 14, 3);
        Fill(cr, Hex(0x48c07e));
        cairo_rectangle(cr, -1.3, -5, 2.6, 12);
        Fill(cr, Red);
        Ellipse(cr, -3, -7, 3, 2);
        Ellipse(cr, 3, -7, 3, 2);
        Fill(cr, Red);
        Circle(cr, 0, -6.5, 1.3);
        Fill(cr, Gold);
        cairo_restore(cr);
    }
    pic.Harden();
    pic.Outline(Ink);
}

// A drop's attack: a shout of sparkling rings that swells and fades. Drawn additively, on black.
void DrawWeapon4(Picture& pic)
{
    const Rgb pink = Hex(0xff7aa8), gold = Gold, ice = Hex(0x8fe0ff);
    for (int k = 0; k < 16; ++k) {
        Pen cr(pic.Cell(k));
        const double t = k / 15.0, fade = 1 - t * 0.75;
        if (k < 4)
            Glow(cr, 32, 32, 10 + k * 5, White, 0.8 - k * 0.15);
        // two sideways ripple arcs
        for (int ring = 0; ring < 3; ++ring) {
            const double r = 8 + 22 * t + ring * 5 - 5;
            if (r <= 1)
                continue;
            for (double side : {0.0, M_PI}) {
                cairo_new_path(cr);
                cairo_arc(cr, 32, 32, r, side - 0.75, side + 0.75);
                Stroke(cr, ring == 1 ? pink : ice, 3.6 - ring * 0.8, fade * (1 - ring * 0.2));
            }
        }
        // sparkles thrown outward
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4 + 0.4;
            const double d = 4 + 25 * t;
            Sparkle(cr, 32 + std::cos(a) * d, 32 + std::sin(a) * d * 0.6, 6.5 - 3 * t, i % 2 ? gold : pink, fade);
        }
        // the bright band along the hit area
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 28, 0, 36);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.7, 0.85, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.9, 0.95, 0.8 * fade);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.7, 0.85, 0);
        cairo_set_source(cr, p);
        cairo_rectangle(cr, 32 - 30 * std::min(1.0, t * 3), 28, 60 * std::min(1.0, t * 3), 8);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

} // namespace Assetgen::Images
