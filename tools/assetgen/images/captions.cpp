// Pictures that are mostly words: the title menu, the banners, the production logo and the
// drops' speech balloons.
#include "paint.h"
#include "sheets.h"

#include <algorithm>
#include <cmath>

namespace Assetgen::Images {

using namespace Palette;

namespace {
constexpr const char* Gothic = "IPAGothic";
}

// Menu captions on a small night-blue plate. The title draws the chosen one opaque and the
// others faint and shifted right, so the words start near the plate's left end.
void DrawMenu(Picture& pic)
{
    const char* items[4] = {"トキでプレイ", "シルフィでプレイ", "スタッフロール", "メリークリスマス！"};
    for (int k = 0; k < 4; ++k) {
        Pen cr(pic.Cell(k));
        RoundRect(cr, 3, 3, 251, 26, 13);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 3, 0, 29);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.16, 0.19, 0.42);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.07, 0.08, 0.22);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        Stroke(cr, Gold, 1.6);
        StarPath(cr, 19, 16, 7, 3, 5);
        Fill(cr, Gold);
        // bold white on a dark rim: the unchosen items are drawn at a quarter strength
        OutlinedText(cr, Gothic, 18, 34, 23, items[k], White, Ink, 1.6, Align::Left, 1.1);
    }
    pic.Harden();
}

// The start and game-over banners, drawn additively over the field: light on black. The game
// swells them up to 2.28 (start) and pulses them up to 1.64 times (game over) around the screen's
// centre, so on the small screen everything lit keeps to the middle 190 px of the cell.
void DrawSysmes(Picture& pic)
{
    struct Banner {
        const char* big;
        const char* small;
        Rgb glow, fill;
    };
    const Banner banners[2] = {{"START!", "よーい、スタート！", Hex(0xff9a3a), Hex(0xffe27a)},
                               {"GAME OVER", "また あそんでね", Hex(0x4a8cff), Hex(0xd8ecff)}};
    for (int k = 0; k < 2; ++k) {
        Pen cr(pic.Cell(k));
        const Banner& b = banners[k];
        double size = 36;
        while (TextWidth(cr, Gothic, size, b.big) > 160)
            size -= 1;
        for (int i = 0; i < 4; ++i) {
            cairo_new_path(cr);
            TextPath(cr, Gothic, size, 128, 52, b.big, Align::Centre);
            SetColour(cr, b.glow, 0.16);
            cairo_set_line_width(cr, 10 - i * 2.5);
            cairo_stroke(cr);
        }
        OutlinedText(cr, Gothic, size, 128, 52, b.big, b.fill, b.glow, 1.2, Align::Centre, 1.2);
        OutlinedText(cr, Gothic, 14, 128, 17, b.small, White, b.glow, 0.8, Align::Centre);
        const double half = TextWidth(cr, Gothic, size, b.big) / 2;
        Sparkle(cr, 128 - half - 2, 24, 6, b.fill);
        Sparkle(cr, 128 + half + 2, 40, 5, b.fill);
    }
}

// The production's mark, shown on the white logo screen.
void DrawLogo(Picture& pic)
{
    Pen cr(pic.Cell(0));
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const Rgb navy = Hex(0x1b2457);
    const double cx = 128, cy = 104;
    Circle(cr, cx, cy, 80);
    Fill(cr, Gold);
    Circle(cr, cx, cy, 75);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy - 30, 10, cx, cy, 75);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.18, 0.25, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, navy.r, navy.g, navy.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // crescent moon and stars
    Circle(cr, cx + 36, cy - 36, 17);
    Fill(cr, Hex(0xffe9a0));
    Circle(cr, cx + 44, cy - 42, 15);
    Fill(cr, Mix(navy, Hex(0x2e3f8c), 0.7));
    const double stars[][3] = {{-45, -38, 5}, {-20, -55, 3.5}, {52, 12, 3}, {-55, 20, 3}, {10, -60, 2.5}};
    for (const auto& s : stars) {
        StarPath(cr, cx + s[0], cy + s[1], s[2] * 1.6, s[2] * 0.7, 5);
        Fill(cr, Hex(0xfff2c0));
    }
    OutlinedText(cr, "IPAGothic", 76, cx - 2, cy + 30, "KZ", White, Gold, 2.5, Align::Centre, 2.5);
    // a ribbon across the bottom of the badge
    cairo_move_to(cr, 38, 150);
    cairo_line_to(cr, 218, 150);
    cairo_line_to(cr, 210, 164);
    cairo_line_to(cr, 218, 178);
    cairo_line_to(cr, 38, 178);
    cairo_line_to(cr, 46, 164);
    cairo_close_path(cr);
    Fill(cr, Red);
    OutlinedText(cr, "IPAGothic", 13, cx, 169, "★  PROJECT  ★", White, Red, 0, Align::Centre, 0.3);
    OutlinedText(cr, "IPAGothic", 26, cx, 220, "KZプロジェクト", navy, White, 0, Align::Centre, 0.8);
    // "presents" in the lettering of the game's name: round gothic, pink on a navy rim
    OutlinedText(cr, "IPAGothic", 21, cx, 248, "presents", Hex(0xff8fb4), navy, 2.2, Align::Centre, 0.8);
}

// Speech balloons of the drops: one short phrase each, tail pointing down-left at the speaker.
void DrawTalk(Picture& pic, const std::vector<std::string>& phrases)
{
    const Rgb tints[4] = {White, Hex(0xfff3d6), Hex(0xe6f3ff), Hex(0xffe8ef)};
    for (int k = 0; k < pic.Cells(); ++k) {
        Pen cr(pic.Cell(k));
        const std::string& text = phrases[std::size_t(k) % phrases.size()];
        RoundRect(cr, 2, 1.5, 60, 21.5, 9);
        Fill(cr, tints[k % 4]);
        cairo_move_to(cr, 12, 20);
        cairo_line_to(cr, 8, 30);
        cairo_line_to(cr, 21, 20);
        cairo_close_path(cr);
        Fill(cr, tints[k % 4]);
        // Full height (glyphs 11-12 px tall), narrowed to fit the balloon rather than shrunk.
        constexpr double size = 16;
        cairo_save(cr);
        cairo_translate(cr, 32, 18.5);
        cairo_scale(cr, std::min(1.0, 55 / TextWidth(cr, Gothic, size, text)), 1);
        OutlinedText(cr, Gothic, size, 0, 0, text, Hex(0x2a1838), White, 0, Align::Centre, 0.5);
        cairo_restore(cr);
    }
    pic.Harden();
    pic.Outline(Ink);
}

} // namespace Assetgen::Images
