/*
 * Builds paths and paints them on a Cairo context, from single shapes up to whole scenery. The
 * plain shape helpers and TextPath only append to the current path; colour lands when Fill,
 * FillKeep or Stroke runs, and Fill and Stroke also use the path up. Scenery routines combine
 * those helpers with their own gradients, painting back to front so later pieces cover earlier
 * ones. Those that take an Rng advance the caller's generator, so adding, dropping or reordering a
 * draw changes everything generated after it.
 */
#include "paint.h"

#include <cmath>

namespace Assetgen::Images {

void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }
void Fill(cairo_t* cr, Rgb c, double alpha)
{
    SetColour(cr, c, alpha);
    cairo_fill(cr);
}
void FillKeep(cairo_t* cr, Rgb c, double alpha)
{
    SetColour(cr, c, alpha);
    cairo_fill_preserve(cr);
}
void Stroke(cairo_t* cr, Rgb c, double width, double alpha)
{
    SetColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}
// Linear blend per channel: t = 0 gives a, t = 1 gives b. t is not clamped, so callers keep it
// within 0..1.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void Circle(cairo_t* cr, double x, double y, double r)
{
    // Without a new sub-path, cairo_arc would draw a straight line from the current point to the
    // start of the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry)
{
    // The unit circle is laid down under a scaled matrix, which is restored before anyone paints.
    // The path survives cairo_restore, so a later stroke keeps an even width instead of being
    // stretched with the shape. Neither radius may be zero, because Cairo rejects a matrix that
    // cannot be inverted.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Four quarter arcs, clockwise from the top right; cairo_arc adds the straight sides by
    // joining each arc to the previous one. r should not exceed half of w or h, or the corners
    // overlap.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Vertices alternate between outer and inner radius, starting straight up when turn is 0.
        // Five points make ten vertices, 36 degrees apart.
        const double a = -M_PI / 2 + turn + i * M_PI / points;
        const double r = (i % 2) ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width)
{
    // Whatever path is already pending gets stroked along with this segment, so callers start with
    // an empty one.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    Stroke(cr, c, width);
}

void Snowflake(cairo_t* cr, double cx, double cy, double r, Rgb c, double width)
{
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        const double ex = cx + r * std::cos(a), ey = cy + r * std::sin(a);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, ex, ey);
        // Each arm carries two barbs that leave it at 60% of its length, 0.9 radians to either
        // side. All arms go into one path and are stroked once at the end.
        const double mx = cx + 0.6 * r * std::cos(a), my = cy + 0.6 * r * std::sin(a);
        for (double side : {-1.0, 1.0}) {
            cairo_move_to(cr, mx, my);
            cairo_line_to(cr, mx + 0.3 * r * std::cos(a + side * 0.9), my + 0.3 * r * std::sin(a + side * 0.9));
        }
    }
    Stroke(cr, c, width);
}

void Sparkle(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha)
{
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - r);
    // Both control points of each curve sit at the same spot close to the centre, which pulls the
    // edge inward and leaves four thin points.
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
    Fill(cr, c, alpha);
}

void Glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    // The context takes its own reference to the pattern, so destroying ours after the fill is
    // fine. The gradient remains the current source until a colour is set again.
    cairo_set_source(cr, p);
    Circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

namespace {
void SelectFont(cairo_t* cr, const char* family, double size)
{
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}
} // namespace

double TextWidth(cairo_t* cr, const char* family, double size, const std::string& text)
{
    // The font stays selected on the context after measuring, and TextPath depends on that.
    SelectFont(cr, family, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The advance is used rather than the ink width, so spaces at the ends count towards
    // alignment.
    return e.x_advance;
}

void TextPath(cairo_t* cr, const char* family, double size, double x, double y, const std::string& text, Align align)
{
    // Needed even for left-aligned text: this call is what selects the font and size for
    // cairo_text_path below. With a width of 80, centring on x = 320 starts the text at 280.
    const double w = TextWidth(cr, family, size, text);
    if (align == Align::Centre)
        x -= w / 2;
    if (align == Align::Right)
        x -= w;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
}

void OutlinedText(cairo_t* cr, const char* family, double size, double x, double y, const std::string& text, Rgb fill,
                  Rgb rim, double rimWidth, Align align, double bold)
{
    // Drops any leftover path, which would otherwise be rimmed and filled with the letters.
    cairo_new_path(cr);
    TextPath(cr, family, size, x, y, text, align);
    if (rimWidth > 0) {
        SetColour(cr, rim);
        // A stroke straddles the outline, so only half its width shows outside. With rimWidth 2
        // and bold 1 the rim stroke is 5 wide and reaches 2.5 out; the bold stroke then covers
        // 0.5, leaving exactly 2 of rim visible.
        cairo_set_line_width(cr, rimWidth * 2 + bold);
        cairo_stroke_preserve(cr);
    }
    SetColour(cr, fill);
    if (bold > 0) {
        cairo_set_line_width(cr, bold);
        cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
}

void NightSky(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb low)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, low.r, low.g, low.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Stars(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int count, double brightness)
{
    for (int i = 0; i < count; ++i) {
        // Every star takes six draws whichever shape it gets, so the choice between dot and
        // sparkle does not shift the stars after it. About one in fifteen becomes a sparkle.
        const double sx = x + rng.Uniform(0, w), sy = y + rng.Uniform(0, h);
        const double size = rng.Uniform(0.4, 1.3);
        const double a = brightness * rng.Uniform(0.35, 1.0);
        const Rgb tint = Mix(Hex(0xfff6d8), Hex(0xcfe0ff), rng.Uniform(0, 1));
        if (rng.Int(0, 14) == 0)
            Sparkle(cr, sx, sy, size * 4.5, tint, a);
        else {
            Circle(cr, sx, sy, size);
            Fill(cr, tint, a);
        }
    }
}

void Moon(cairo_t* cr, double cx, double cy, double r)
{
    // The halo goes down first so that the disc covers its bright middle.
    Glow(cr, cx, cy, r * 3.2, Hex(0xfff0c0), 0.35);
    Circle(cr, cx, cy, r);
    // The inner circle of the gradient is offset up and to the left, which puts the highlight
    // there.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.99, 0.93);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.98, 0.90, 0.68);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Each crater is x, y and radius as fractions of r; at r = 100 the first sits 35 left and 10
    // above centre with radius 18.
    const double craters[][3] = {{-0.35, -0.1, 0.18}, {0.25, 0.3, 0.13}, {0.2, -0.4, 0.09}, {-0.1, 0.45, 0.08}};
    for (const auto& c : craters) {
        Circle(cr, cx + c[0] * r, cy + c[1] * r, c[2] * r);
        Fill(cr, Hex(0xe8d49a), 0.55);
    }
}

void FirTree(cairo_t* cr, double x, double groundY, double h, Rgb body, bool lights)
{
    const double w = h * 0.55;
    for (int tier = 0; tier < 3; ++tier) {
        // Tiers overlap and widen downwards. For h = 100 they span 100 to 48, 75 to 30 and 50 to
        // 12 above the ground, with half-widths 16.5, 27.5 and 38.5.
        const double top = groundY - h + tier * h * 0.25;
        const double bottom = groundY - h * 0.12 - (2 - tier) * h * 0.18;
        const double half = w * (0.3 + tier * 0.2) / 1.0;
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x + half, bottom);
        cairo_line_to(cr, x - half, bottom);
        cairo_close_path(cr);
        Fill(cr, body);
        // snow on the tier's lower edge
        cairo_move_to(cr, x - half, bottom);
        cairo_curve_to(cr, x - half * 0.5, bottom - h * 0.06, x + half * 0.5, bottom - h * 0.02, x + half, bottom);
        cairo_line_to(cr, x + half * 0.8, bottom - h * 0.05);
        cairo_curve_to(cr, x, bottom - h * 0.1, x - half * 0.5, bottom - h * 0.1, x - half * 0.8, bottom - h * 0.05);
        cairo_close_path(cr);
        Fill(cr, Palette::Snow, 0.85);
    }
    cairo_rectangle(cr, x - h * 0.05, groundY - h * 0.14, h * 0.1, h * 0.14);
    Fill(cr, Mix(body, Hex(0x3a2418), 0.6));
    if (lights) {
        const Rgb bulbs[] = {Palette::Gold, Hex(0xff6a6a), Hex(0x7fd0ff), Hex(0xfff2b0)};
        for (int i = 0; i < 9; ++i) {
            // t runs from 0.2 near the tip to 0.95 near the bottom and also scales the sideways
            // swing, so the bulbs follow the tree's taper. The sine scatters them without using
            // any random draws.
            const double t = 0.2 + 0.75 * (i / 8.0);
            const double by = groundY - h + t * h * 0.85;
            const double bx = x + std::sin(i * 2.3) * w * 0.42 * t;
            Glow(cr, bx, by, h * 0.07, bulbs[i % 4], 0.6);
            Circle(cr, bx, by, h * 0.018 + 0.6);
            Fill(cr, bulbs[i % 4]);
        }
        StarPath(cr, x, groundY - h, h * 0.09, h * 0.04, 5);
        Fill(cr, Palette::Gold);
    }
}

void Town(cairo_t* cr, Rng& rng, double x0, double x1, double groundY, double s, Rgb body, double light)
{
    // Starts a little left of x0 so that the row does not begin with a neat edge; the last
    // building may likewise run past x1. s must be positive, since both branches advance x by
    // multiples of it and the loop ends only when x reaches x1.
    double x = x0 - rng.Uniform(0, 20) * s;
    while (x < x1) {
        if (rng.Int(0, 4) == 0) { // a fir between houses
            const double h = rng.Uniform(40, 70) * s;
            FirTree(cr, x + h * 0.3, groundY, h, Mix(body, Hex(0x12382c), 0.5), false);
            // Advances by less than the tree's width, so the next building overlaps its right
            // side.
            x += h * 0.5;
            continue;
        }
        const double w = rng.Uniform(36, 70) * s;
        const double h = rng.Uniform(30, 62) * s;
        const double roof = w * rng.Uniform(0.35, 0.55);
        const Rgb wall = Mix(body, Hex(0x000000), rng.Uniform(0, 0.25));
        // chimney
        if (rng.Int(0, 1)) {
            // Drawn before the roof, which then hides the chimney's lower end.
            cairo_rectangle(cr, x + w * 0.68, groundY - h - roof * 0.9, w * 0.12, roof * 0.7);
            Fill(cr, wall);
        }
        cairo_rectangle(cr, x, groundY - h, w, h);
        Fill(cr, wall);
        // The extra pixel makes the roof overlap the wall, so no seam shows between them.
        cairo_move_to(cr, x - 4 * s, groundY - h + 1);
        cairo_line_to(cr, x + w / 2, groundY - h - roof);
        cairo_line_to(cr, x + w + 4 * s, groundY - h + 1);
        cairo_close_path(cr);
        Fill(cr, Mix(wall, Hex(0x000000), 0.25));
        // snow cap on the roof
        cairo_move_to(cr, x - 5 * s, groundY - h + 1);
        cairo_line_to(cr, x + w / 2, groundY - h - roof - 1.5 * s);
        cairo_line_to(cr, x + w + 5 * s, groundY - h + 1);
        cairo_line_to(cr, x + w + 2 * s, groundY - h + 3.5 * s);
        cairo_line_to(cr, x + w / 2, groundY - h - roof + 4.5 * s);
        cairo_line_to(cr, x - 2 * s, groundY - h + 3.5 * s);
        cairo_close_path(cr);
        Fill(cr, Mix(Palette::Snow, body, 0.15));
        // windows
        const int cols = std::max(1, int(w / (16 * s)));
        const int rows = std::max(1, int(h / (18 * s)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Uniform stays below 1, so light = 1 lights every window that fits. A lit window
                // takes a further draw for its tint, so changing light also changes the houses
                // that follow.
                if (rng.Uniform(0, 1) > light)
                    continue;
                const double wx = x + (c + 0.5) * w / cols - 3.5 * s;
                const double wy = groundY - h + 8 * s + r * 17 * s;
                // Leaves out a row that would come too close to the ground. At s = 1 a house 36
                // high gets two rows, but the second would end 2 above the ground, under the
                // minimum of 3.
                if (wy + 9 * s > groundY - 3 * s)
                    continue;
                Glow(cr, wx + 3.5 * s, wy + 4.5 * s, 12 * s, Palette::Window, 0.22);
                cairo_rectangle(cr, wx, wy, 7 * s, 9 * s);
                Fill(cr, Mix(Palette::Window, Hex(0xff9a40), rng.Uniform(0, 0.5)));
                cairo_rectangle(cr, wx + 3 * s, wy, 1 * s, 9 * s);
                cairo_rectangle(cr, wx, wy + 4 * s, 7 * s, 1 * s);
                Fill(cr, wall, 0.7);
            }
        x += w + rng.Uniform(4, 18) * s;
    }
}

void SnowBank(cairo_t* cr, Rng& rng, double x0, double x1, double y, double bottom, Rgb top, Rgb low)
{
    cairo_move_to(cr, x0, bottom);
    cairo_line_to(cr, x0, y);
    double x = x0;
    while (x < x1) {
        const double step = rng.Uniform(30, 80);
        // Each curve starts where the last one ended and finishes within 3 of y, so the crest
        // rolls without drifting away.
        cairo_curve_to(cr, x + step * 0.3, y - rng.Uniform(0, 6), x + step * 0.7, y + rng.Uniform(-6, 2), x + step,
                       y + rng.Uniform(-3, 3));
        x += step;
    }
    // Closes from x, not x1: the last step may overshoot x1 by almost 80, and this keeps the right
    // side vertical.
    cairo_line_to(cr, x, bottom);
    cairo_close_path(cr);
    // Begins 6 above y because the control points can lift the crest that far.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - 6, 0, bottom);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, low.r, low.g, low.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Snowfall(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int count, double alpha)
{
    for (int i = 0; i < count; ++i) {
        // The position refers to the flake's centre, so flakes near the border can spill over it
        // by their radius.
        const double sx = x + rng.Uniform(0, w), sy = y + rng.Uniform(0, h);
        const double r = rng.Uniform(0.7, 2.4);
        Circle(cr, sx, sy, r);
        Fill(cr, Palette::Snow, alpha * rng.Uniform(0.4, 1.0));
    }
}

} // namespace Assetgen::Images
