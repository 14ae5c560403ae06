// Shared drawing helpers: palette, shapes, text in the IPA fonts, a repeatable random source,
// and the pieces of scenery (sky, moon, town, snow) the backgrounds share.
#pragma once

#include "picture.h"

#include <cstdint>
#include <string>

namespace Assetgen::Images {

namespace Palette {
inline constexpr Rgb Ink = Hex(0x1d1630); // outlines
inline constexpr Rgb Skin = Hex(0xffe0c8);
inline constexpr Rgb Cheek = Hex(0xff9aa8);
inline constexpr Rgb Eye = Hex(0x2b1b3f);
inline constexpr Rgb White = Hex(0xffffff);
inline constexpr Rgb Snow = Hex(0xeef3ff);
inline constexpr Rgb SnowShade = Hex(0xb8c6ec);
inline constexpr Rgb Red = Hex(0xd9324a);
inline constexpr Rgb RedDark = Hex(0x9c1f38);
inline constexpr Rgb Green = Hex(0x2f9d62);
inline constexpr Rgb GreenDark = Hex(0x1d6a47);
inline constexpr Rgb Gold = Hex(0xffd35a);
inline constexpr Rgb GoldDark = Hex(0xd89a2a);
inline constexpr Rgb Window = Hex(0xffc964);
inline constexpr Rgb NightTop = Hex(0x070a22);
inline constexpr Rgb NightLow = Hex(0x27346e);
} // namespace Palette

// xorshift32: the same seed gives the same scenery on every machine.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    std::uint32_t Next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967296.0); }
    int Int(int lo, int hi) { return lo + int(Next() % std::uint32_t(hi - lo + 1)); }

private:
    std::uint32_t s_;
};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void Fill(cairo_t* cr, Rgb c, double alpha = 1.0);     // fills and clears the path
void FillKeep(cairo_t* cr, Rgb c, double alpha = 1.0); // fills, keeps the path
void Stroke(cairo_t* cr, Rgb c, double width, double alpha = 1.0);
Rgb Mix(Rgb a, Rgb b, double t);

void Circle(cairo_t* cr, double x, double y, double r);
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0.0);
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width);
void Snowflake(cairo_t* cr, double cx, double cy, double r, Rgb c, double width);
void Sparkle(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha = 1.0); // four-point twinkle
void Glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha);          // soft radial light

// Text. family "IPAGothic" or "IPAMincho"; (x, y) is the baseline start unless centred.
enum class Align { Left, Centre, Right };
double TextWidth(cairo_t* cr, const char* family, double size, const std::string& text);
void TextPath(cairo_t* cr, const char* family, double size, double x, double y, const std::string& text,
              Align align = Align::Left);
// Filled text with a dark rim (and an optional heavier fill stroke for a bold look).
void OutlinedText(cairo_t* cr, const char* family, double size, double x, double y, const std::string& text, Rgb fill,
                  Rgb rim, double rimWidth, Align align = Align::Left, double bold = 0.0);

// Scenery.
void NightSky(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb low);
void Stars(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int count, double brightness);
void Moon(cairo_t* cr, double cx, double cy, double r);
// A row of snowy houses and firs standing on groundY, from x0 to x1; s scales the buildings,
// light (0..1) how many windows glow.
void Town(cairo_t* cr, Rng& rng, double x0, double x1, double groundY, double s, Rgb body, double light);
void FirTree(cairo_t* cr, double x, double groundY, double h, Rgb body, bool lights);
void SnowBank(cairo_t* cr, Rng& rng, double x0, double x1, double y, double bottom, Rgb top, Rgb low);
void Snowfall(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int count, double alpha);

} // namespace Assetgen::Images
