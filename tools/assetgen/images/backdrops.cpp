// The full-screen pictures: title, story sky, play screens and the staff-roll picture.
#include "figures.h"
#include "paint.h"
#include "sheets.h"

#include <cmath>
#include <functional>

namespace Assetgen::Images {

using namespace Palette;

namespace {

constexpr const char* Gothic = "IPAGothic";

// Draws a cast member at a larger size with the same hard edge and dark rim as the sprites:
// the figure is rendered at its final size, hardened, outlined `rim` pixels thick, then laid on.
void Stamp(cairo_t* dst, double x, double y, double scale, int boxW, int boxH, int rim,
           const std::function<void(cairo_t*)>& draw)
{
    const int w = int(std::ceil(boxW * scale)) + 2 * rim, h = int(std::ceil(boxH * scale)) + 2 * rim;
    Picture sprite(w, h, 1, 1, Backing::Magenta);
    {
        Pen cr(sprite.Cell(0));
        cairo_translate(cr, rim, rim);
        cairo_scale(cr, scale, scale);
        draw(cr);
    }
    sprite.Harden();
    for (int i = 0; i < rim; ++i)
        sprite.Outline(Ink);
    cairo_set_source_surface(dst, sprite.Surface(), x - rim, y - rim);
    cairo_paint(dst);
}

void StampToki(cairo_t* cr, double footX, double footY, double s, const TokiPose& pose, int rim)
{
    Stamp(cr, footX - 16 * s, footY - 31 * s, s, 32, 32, rim, [&](cairo_t* c) { DrawToki(c, pose); });
}
void StampSylphie(cairo_t* cr, double footX, double footY, double s, const SylphiePose& pose, int rim)
{
    Stamp(cr, footX - 32 * s, footY - 63 * s, s, 64, 64, rim, [&](cairo_t* c) { DrawSylphie(c, pose); });
}
void StampMimi(cairo_t* cr, double cx, double cy, double s, const MimiPose& pose, int rim)
{
    Stamp(cr, cx - 16 * s, cy - 16 * s, s, 32, 32, rim, [&](cairo_t* c) { DrawMimi(c, pose); });
}
void StampKaede(cairo_t* cr, double x, double y, double s, int phase, int rim)
{
    Stamp(cr, x, y, s, 128, 64, rim, [&](cairo_t* c) { DrawKaede(c, phase); });
}

void Garland(cairo_t* cr, double x0, double x1, double y, double sag, double s)
{
    cairo_move_to(cr, x0, y);
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, y + sag, x0 + (x1 - x0) * 0.7, y + sag, x1, y);
    Stroke(cr, GreenDark, 6 * s);
    cairo_move_to(cr, x0, y);
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, y + sag, x0 + (x1 - x0) * 0.7, y + sag, x1, y);
    Stroke(cr, Green, 3 * s);
    const Rgb bulbs[3] = {Hex(0xff6a6a), Gold, Hex(0x7fd0ff)};
    for (int i = 1; i < 8; ++i) {
        const double t = i / 8.0;
        const double bx = x0 + (x1 - x0) * t;
        const double by = y + sag * 0.75 * 4 * t * (1 - t) * 1.0 + 3 * s;
        Glow(cr, bx, by, 9 * s, bulbs[i % 3], 0.5);
        Circle(cr, bx, by, 2.4 * s);
        Fill(cr, bulbs[i % 3]);
    }
}

void Bauble(cairo_t* cr, double x, double top, double length, double r, Rgb c)
{
    Line(cr, x, top, x, top + length, Hex(0x8a7a50), 1);
    Circle(cr, x, top + length + r, r);
    FillKeep(cr, c);
    Stroke(cr, Mix(c, Ink, 0.5), 1);
    Circle(cr, x - r * 0.35, top + length + r * 0.65, r * 0.3);
    Fill(cr, White, 0.7);
    cairo_rectangle(cr, x - r * 0.3, top + length - 1, r * 0.6, 2.5);
    Fill(cr, Gold);
}

void Present(cairo_t* cr, double x, double groundY, double w, double h, Rgb box, Rgb ribbon)
{
    cairo_rectangle(cr, x, groundY - h, w, h);
    Fill(cr, box);
    cairo_rectangle(cr, x + w / 2 - w * 0.08, groundY - h, w * 0.16, h);
    cairo_rectangle(cr, x, groundY - h * 0.62, w, h * 0.14);
    Fill(cr, ribbon);
    Ellipse(cr, x + w / 2 - w * 0.16, groundY - h - 2, w * 0.16, w * 0.1);
    Ellipse(cr, x + w / 2 + w * 0.16, groundY - h - 2, w * 0.16, w * 0.1);
    Fill(cr, ribbon);
}

void Snowman(cairo_t* cr, double x, double groundY, double s)
{
    Circle(cr, x, groundY - 16 * s, 16 * s);
    Fill(cr, Snow);
    Circle(cr, x, groundY - 40 * s, 11 * s);
    Fill(cr, Snow);
    Ellipse(cr, x + 4 * s, groundY - 6 * s, 10 * s, 4 * s);
    Fill(cr, SnowShade, 0.6);
    RoundRect(cr, x - 10 * s, groundY - 33 * s, 20 * s, 4 * s, 2 * s);
    Fill(cr, Red);
    cairo_rectangle(cr, x + 4 * s, groundY - 33 * s, 4 * s, 12 * s);
    Fill(cr, Red);
    Circle(cr, x - 3.5 * s, groundY - 43 * s, 1.4 * s);
    Circle(cr, x + 3.5 * s, groundY - 43 * s, 1.4 * s);
    Fill(cr, Eye);
    cairo_move_to(cr, x, groundY - 40 * s);
    cairo_line_to(cr, x + 8 * s, groundY - 38.5 * s);
    cairo_line_to(cr, x, groundY - 37.5 * s);
    Fill(cr, Hex(0xff9030));
    // bucket hat
    cairo_move_to(cr, x - 8 * s, groundY - 49 * s);
    cairo_line_to(cr, x - 6 * s, groundY - 60 * s);
    cairo_line_to(cr, x + 6 * s, groundY - 60 * s);
    cairo_line_to(cr, x + 8 * s, groundY - 49 * s);
    cairo_close_path(cr);
    Fill(cr, Hex(0x3a4a8a));
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, x + side * 10 * s, groundY - 18 * s);
        cairo_line_to(cr, x + side * 24 * s, groundY - 30 * s);
        Stroke(cr, Hex(0x6a4428), 2 * s);
    }
}

// The title's lower-right corner: a hill between the moon and us, so its face is in shadow.
// Moonlight catches only its crest; a few firs stand dark against the sky on top.
void ShadowHill(cairo_t* cr, Rng& rng)
{
    auto crest = [cr] {
        cairo_move_to(cr, 232, 610);
        cairo_curve_to(cr, 290, 520, 330, 430, 420, 402);
        cairo_curve_to(cr, 520, 372, 660, 392, 810, 378);
    };
    for (double x : {668.0, 712.0, 748.0, 790.0})
        FirTree(cr, x, 392 - (x - 668) * 0.1, 56 + std::fmod(x, 37.0), Hex(0x10173a), false);
    crest();
    cairo_line_to(cr, 810, 610);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 380, 0, 600);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.09, 0.11, 0.26);
    cairo_pattern_add_color_stop_rgb(g, 0.25, 0.05, 0.065, 0.17);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.03, 0.04, 0.11);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    crest();
    Stroke(cr, Hex(0x8c9ee0), 2, 0.7);
    // a few cold glints in the snow, too faint to disturb the words
    for (int i = 0; i < 26; ++i) {
        const double x = rng.Uniform(420, 800), y = rng.Uniform(420, 600);
        Circle(cr, x, y, rng.Uniform(0.5, 1.1));
        Fill(cr, Hex(0x9fb2ff), rng.Uniform(0.15, 0.35));
    }
}

// The play screen: the field (a snowy night above a town), a candy-striped frame, and a dark
// panel on the right with plates behind the figures the game writes there.
struct PlayLayout {
    double w, h;           // screen
    double fieldX, fieldY; // field's top-left corner on screen
    double fieldW, floorY; // field width; floor line on screen
};

void DrawPlayScreen(Picture& pic, const PlayLayout& L, std::uint32_t seed)
{
    Pen cr(pic.Whole());
    Rng rng(seed);
    const double s = L.h / 600.0;
    const double fx1 = L.fieldX + L.fieldW;

    // the surroundings: deep blue with a faint pattern of snowflakes
    cairo_set_source_rgb(cr, 0.04, 0.05, 0.14);
    cairo_paint(cr);
    for (double y = 20 * s; y < L.h; y += 46 * s)
        for (double x = 10 * s + std::fmod(y, 92 * s) / 2; x < L.w; x += 46 * s)
            Snowflake(cr, x, y, 6 * s, Hex(0x1c2450), 1.2 * s);

    // the field
    cairo_save(cr);
    cairo_rectangle(cr, L.fieldX, L.fieldY, L.fieldW, L.h - L.fieldY);
    cairo_clip(cr);
    NightSky(cr, L.fieldX, L.fieldY, L.fieldW, L.floorY - L.fieldY, Hex(0x0b1236), Hex(0x2c3b7a));
    Stars(cr, rng, L.fieldX, L.fieldY, L.fieldW, (L.floorY - L.fieldY) * 0.7, int(160 * s), 0.7);
    Moon(cr, fx1 - 70 * s, L.fieldY + 150 * s, 26 * s);
    // far hills and the town, kept low in contrast so the drops stand out
    SnowBank(cr, rng, L.fieldX - 10, fx1 + 10, L.floorY - 70 * s, L.h, Hex(0x36477e), Hex(0x2a3870));
    Town(cr, rng, L.fieldX, fx1, L.floorY - 4 * s, 0.85 * s, Hex(0x1a1f44), 0.45);
    Snowfall(cr, rng, L.fieldX, L.fieldY, L.fieldW, L.floorY - L.fieldY, int(110 * s), 0.35);
    // the floor: packed snow with a bright edge
    cairo_rectangle(cr, L.fieldX, L.floorY, L.fieldW, L.h - L.floorY);
    Fill(cr, Hex(0xc8d4f4));
    Line(cr, L.fieldX, L.floorY + 0.5, fx1, L.floorY + 0.5, White, 1.2);
    for (double x = L.fieldX + 6; x < fx1; x += 22 * s) {
        Ellipse(cr, x + rng.Uniform(0, 10), L.floorY + 9 * s, 6 * s, 1.5 * s);
        Fill(cr, Hex(0xa8b6e0));
    }
    cairo_restore(cr);

    // candy-cane frame down both sides of the field, thin along the top
    const double bw = 4.5 * s;
    for (double x : {L.fieldX - bw, fx1}) {
        cairo_save(cr);
        cairo_rectangle(cr, x, 0, bw, L.h);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (double y = -20; y < L.h + 20; y += 14 * s) {
            cairo_move_to(cr, x - 2, y);
            cairo_line_to(cr, x + bw + 2, y + 8 * s);
            Stroke(cr, Red, 5 * s);
        }
        cairo_restore(cr);
    }
    cairo_rectangle(cr, L.fieldX - bw, 0, L.fieldW + 2 * bw, L.fieldY);
    Fill(cr, Gold);

    // panel plates behind PLAY TIME, SCORE and LIFE: the game writes them 10 px right of the
    // field, lines 16 px high from y 40, 150 and 280, up to 13 characters of 8 px
    const double px = fx1 + 10 - 5, pw = L.w - px - 4;
    const double plates[3][2] = {{32, 52}, {142, 72}, {272, 52}};
    for (const auto& p : plates) {
        RoundRect(cr, px, p[0], pw, p[1], 6);
        FillKeep(cr, Hex(0x141a42));
        Stroke(cr, Hex(0x8a7440), 1.2);
        Sparkle(cr, px + pw - 9, p[0] + 9, 4, Gold, 0.8);
    }

    // below the plates: a little tree with presents
    const double treeGround = L.h - 6 * s;
    const double treeX = px + pw / 2, treeH = std::min(150 * s, treeGround - 340 - 10);
    if (treeH > 30) {
        Glow(cr, treeX, treeGround - treeH * 0.5, treeH * 0.8, Hex(0xffc060), 0.15);
        FirTree(cr, treeX, treeGround, treeH, Hex(0x2a7a52), true);
        Present(cr, treeX - treeH * 0.42, treeGround, treeH * 0.2, treeH * 0.15, Red, Gold);
        Present(cr, treeX + treeH * 0.22, treeGround, treeH * 0.17, treeH * 0.12, Hex(0x4a8cf0), Snow);
    }
    cairo_rectangle(cr, px - 3, treeGround, L.w - px + 3, L.h - treeGround);
    Fill(cr, Hex(0xc8d4f4));

    // left side: a garland, baubles and a snowman; the top-left corner stays dark for the fps figure
    const double lx1 = L.fieldX - bw;
    if (lx1 > 40) {
        Garland(cr, 6 * s, lx1 - 4 * s, 40 * s, 40 * s, s);
        const Rgb colours[4] = {Red, Gold, Hex(0x5ab0ff), Green};
        for (int i = 0; i < 4; ++i) {
            const double bx = lx1 * (0.2 + 0.2 * i);
            Bauble(cr, bx, 60 * s, (30 + 40 * ((i * 7) % 3)) * s, 8 * s, colours[i]);
        }
        cairo_rectangle(cr, 0, L.h - 14 * s, lx1, 14 * s);
        Fill(cr, Hex(0xc8d4f4));
        Snowman(cr, lx1 / 2, L.h - 12 * s, 1.4 * s);
        Snowfall(cr, rng, 0, 200 * s, lx1, L.h - 300 * s, int(30 * s), 0.4);
    }
}

} // namespace

void DrawShine(Picture& pic) { DrawPlayScreen(pic, {800, 600, 160, 2, 480, 576}, 7); }
void DrawShineSmall(Picture& pic) { DrawPlayScreen(pic, {512, 384, 64, 1, 320, 383}, 7); }

// The story and the demo write white lines over this picture at fixed pixel positions on both
// screens, while the picture itself is stretched to 512x384 on the small one. In picture
// coordinates the words then cover x 10-505, y 30-352 on the large screen and x 15-745,
// y 45-518 on the small one: that whole block stays dark and calm. The moon keeps to the strip
// right of x 745, the roofs stay below y 520, and only the right-hand fir rises higher.
void DrawMoon(Picture& pic)
{
    Pen cr(pic.Whole());
    Rng rng(31);
    NightSky(cr, 0, 0, 800, 600, Hex(0x03051a), Hex(0x1e2960));
    Stars(cr, rng, 0, 0, 800, 540, 150, 0.45); // faint where the words go
    Stars(cr, rng, 750, 0, 50, 380, 22, 0.9);
    Snowfall(cr, rng, 0, 0, 745, 520, 28, 0.18);
    // a small, high moon in the corner, its light held close so it stays off the words
    Glow(cr, 772, 46, 78, Hex(0xfff0c0), 0.28);
    Moon(cr, 772, 46, 25);
    Sparkle(cr, 784, 118, 6, White, 0.8);
    // a far ridge, the sleeping town beneath it, then the snow in front
    SnowBank(cr, rng, -10, 810, 548, 600, Hex(0x2e3d78), Hex(0x222d62));
    Town(cr, rng, 0, 730, 580, 0.55, Hex(0x1b2048), 0.55);
    FirTree(cr, 770, 578, 196, Hex(0x1f5a44), true);
    Snowman(cr, 694, 586, 1.15);
    SnowBank(cr, rng, -10, 810, 572, 600, Hex(0xe6eeff), Hex(0xaebde8));
    Snowfall(cr, rng, 748, 0, 52, 600, 24, 0.6);
    Snowfall(cr, rng, 0, 520, 745, 80, 30, 0.55);
}

// The menu stands at the lower right: x 544-800, y 430-560 on the large screen, and, with the
// picture stretched to 512x384, over x 400-800, y 406-594 of it on the small one. A dark hill in
// the moon's shadow fills that corner so the faint, unchosen items read against calm night.
void DrawTitle(Picture& pic)
{
    Pen cr(pic.Whole());
    Rng rng(2024);
    NightSky(cr, 0, 0, 800, 600, Hex(0x060920), Hex(0x34407e));
    Stars(cr, rng, 0, 0, 800, 480, 320, 0.9);
    Moon(cr, 650, 265, 64);
    // distant town, the shadowed hill on the right, and the snowy hill the cast stands on
    SnowBank(cr, rng, -10, 810, 470, 600, Hex(0x3b4c88), Hex(0x27336c));
    Town(cr, rng, 0, 800, 515, 1.0, Hex(0x1a1f46), 0.6);
    ShadowHill(cr, rng);
    cairo_move_to(cr, -10, 610);
    cairo_line_to(cr, -10, 520);
    cairo_curve_to(cr, 140, 488, 300, 490, 368, 522);
    cairo_curve_to(cr, 400, 542, 418, 572, 430, 610);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 500, 0, 600);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.92, 0.95, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.69, 0.88);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    FirTree(cr, 62, 528, 190, Hex(0x236b4a), true);
    Present(cr, 12, 530, 30, 22, Red, Gold);
    Present(cr, 96, 526, 26, 18, Hex(0x4a8cf0), Snow);

    // Santa's sleigh crossing the moon
    StampKaede(cr, 512, 170, 2.0, 1, 2);

    // the cast on the hill, drops bouncing round them
    SylphiePose sp;
    sp.throwing = true;
    sp.face = Face::Happy;
    StampSylphie(cr, 318, 520, 2.5, sp, 3);
    TokiPose tp;
    tp.armFront = 1.4;
    tp.armBack = -2.5;
    tp.face = Face::Happy;
    tp.scarf = 1.0;
    tp.hair = 0.4;
    StampToki(cr, 190, 514, 4.7, tp, 3);
    struct Drop {
        double x, y, s;
        int kind;
    };
    const Drop drops[] = {
        {470, 345, 2.5, 0}, {118, 320, 2.1, 1}, {318, 290, 2.0, 2}, {572, 368, 1.9, 3}, {34, 410, 1.7, 1}};
    for (const Drop& d : drops) {
        MimiPose m;
        // clang-format off
        if (d.kind == 1) { m.armsUp = true; m.face = Face::Happy; m.earLeft = -0.5; m.earRight = 0.5; }
        if (d.kind == 2) { m.face = Face::Wide; m.mouthOpen = true; m.earLeft = -0.05; m.earRight = 0.05; }
        if (d.kind == 3) { m.face = Face::Wink; m.mouthOpen = true; }
        // clang-format on
        StampMimi(cr, d.x, d.y, d.s, m, 2);
    }
    // snow falls thick over the sky and the cast, thin over the menu's corner
    Snowfall(cr, rng, 0, 0, 800, 400, 110, 0.55);
    Snowfall(cr, rng, 0, 400, 400, 200, 30, 0.55);
    Snowfall(cr, rng, 400, 400, 400, 200, 14, 0.2);

    // the name of the game
    for (int i = 0; i < 3; ++i)
        Glow(cr, 250 + i * 150, 150, 180, Hex(0x8aa8ff), 0.12);
    OutlinedText(cr, Gothic, 50, 400, 92, "ほしぞら★", Hex(0xffe27a), Ink, 6, Align::Centre, 2);
    OutlinedText(cr, Gothic, 50, 400, 92, "ほしぞら★", Hex(0xffe27a), Hex(0xd8902a), 2.5, Align::Centre, 2);
    OutlinedText(cr, Gothic, 84, 400, 190, "ころころみみこ", White, Ink, 8, Align::Centre, 3);
    OutlinedText(cr, Gothic, 84, 400, 190, "ころころみみこ", White, Hex(0xff8fb4), 3.5, Align::Centre, 3);
    OutlinedText(cr, "IPAMincho", 18, 400, 226, "～ Merry Christmas Mini Game ～", Hex(0xcfe0ff), Ink, 2.5,
                 Align::Centre, 0.4);
    Sparkle(cr, 118, 62, 12, Gold);
    Sparkle(cr, 690, 140, 10, White);
}

void DrawCredit(Picture& pic)
{
    Pen cr(pic.Whole());
    Rng rng(77);
    NightSky(cr, 0, 0, 512, 384, Hex(0x070a24), Hex(0x35427e));
    Stars(cr, rng, 0, 0, 512, 300, 170, 0.85);
    Moon(cr, 440, 66, 34);
    SnowBank(cr, rng, -10, 520, 300, 384, Hex(0x3b4c88), Hex(0x2b3872));
    Town(cr, rng, 180, 512, 330, 0.8, Hex(0x1a1f46), 0.6);
    SnowBank(cr, rng, -10, 520, 340, 384, Hex(0xe8efff), Hex(0xa9b8e4));
    StampKaede(cr, 189, 17, 2.2, 2, 2);
    FirTree(cr, 480, 346, 120, Hex(0x236b4a), true);
    TokiPose tp;
    tp.armFront = 1.4;
    tp.armBack = -2.5;
    tp.face = Face::Happy;
    tp.hair = 0.3;
    StampToki(cr, 318, 352, 3.6, tp, 2);
    SylphiePose sp;
    sp.face = Face::Happy;
    StampSylphie(cr, 415, 356, 1.9, sp, 2);
    const double drops[][3] = {{250, 320, 1.7}, {370, 230, 1.5}, {460, 250, 1.4}, {300, 200, 1.2}};
    for (int i = 0; i < 4; ++i) {
        MimiPose m;
        m.face = i % 2 ? Face::Happy : Face::Smile;
        m.armsUp = i % 2;
        StampMimi(cr, drops[i][0], drops[i][1], drops[i][2], m, 2);
    }
    Snowfall(cr, rng, 0, 0, 512, 384, 80, 0.5);
    // the words stand on the left: fade that side into the night
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 290, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.01, 0.02, 0.07, 0.82);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 0.01, 0.02, 0.07, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.01, 0.02, 0.07, 0.0);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 0, 290, 384);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // On the large screen the picture sits in the lower right corner of a black screen: its top
    // and left edges melt into the black instead of standing as a hard L.
    for (const bool top : {true, false}) {
        cairo_pattern_t* edge =
            top ? cairo_pattern_create_linear(0, 0, 0, 72) : cairo_pattern_create_linear(0, 0, 96, 0);
        cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(edge, 0.45, 0, 0, 0, 0.55);
        cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0, 0);
        cairo_set_source(cr, edge);
        cairo_paint(cr);
        cairo_pattern_destroy(edge);
    }
}

} // namespace Assetgen::Images
