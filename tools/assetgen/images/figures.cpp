/*
 * Paints the cast as vector shapes through cairo, back to front, so the order of the fills decides
 * what covers what. Toki, Sylphie and Mimi are drawn from a pose, whose angles and offsets are
 * added to fixed coordinates with y growing downward. Limb serves Toki and the reindeer and hands
 * back its end point, where the caller puts a hand, boot or hoof, while Eyes serves every human
 * face and the mimi. The sleigh group takes a phase instead of a pose: DrawKaede turns it into an
 * angle, places and scales the reindeer and the sleigh separately, and joins them with the reins.
 */
#include "figures.h"

#include "paint.h"

#include <cmath>

namespace Assetgen::Images {

using namespace Palette;

namespace {

// Two-segment limb from a joint, angle measured from straight down, + toward the right.
void Limb(cairo_t* cr, double x, double y, double angle, double bend, double length, double width, Rgb c, double* endX,
          double* endY)
{
    // Each segment is half the length. The bend is subtracted from the angle for the lower one, so
    // a positive bend folds it to the left like a knee and a negative one to the right like an
    // elbow. With length 7.6, angle 0 and bend 0.5, the joint is 3.8 below the start and the end
    // about 1.8 left and 7.1 down.
    const double kx = x + length / 2 * std::sin(angle), ky = y + length / 2 * std::cos(angle);
    const double ex = kx + length / 2 * std::sin(angle - bend), ey = ky + length / 2 * std::cos(angle - bend);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, kx, ky);
    cairo_line_to(cr, ex, ey);
    Stroke(cr, c, width);
    *endX = ex;
    *endY = ey;
}

// Eyes for a face looking right; (x, y) the nearer eye's centre, gap to the farther one.
void Eyes(cairo_t* cr, Face face, double x, double y, double gap, double h, double w)
{
    // Both eyes take the same branch except in a wink. The first value is x itself, which is what
    // the wink case tests for.
    for (double ex : {x, x - gap}) {
        switch (face) {
        case Face::Closed:
        case Face::Sleep:
            cairo_move_to(cr, ex - w, y + h * 0.2);
            cairo_line_to(cr, ex + w, y + h * 0.2);
            // The floor of 0.9 keeps the line visible on small faces: Toki's w of 0.75 would give
            // about 0.53, while Sylphie's 1.5 gives 1.05.
            Stroke(cr, Eye, std::max(0.9, w * 0.7));
            break;
        case Face::Happy:
            cairo_move_to(cr, ex - w * 1.1, y + h * 0.35);
            cairo_line_to(cr, ex, y - h * 0.35);
            cairo_line_to(cr, ex + w * 1.1, y + h * 0.35);
            Stroke(cr, Eye, std::max(0.9, w * 0.7));
            break;
        case Face::Angry:
            cairo_move_to(cr, ex - w * 1.1, y - h * 0.4);
            cairo_line_to(cr, ex + w * 0.9, y);
            cairo_line_to(cr, ex - w * 1.1, y + h * 0.4);
            Stroke(cr, Eye, std::max(0.9, w * 0.7));
            break;
        case Face::Swirl:
            cairo_move_to(cr, ex - w, y - h * 0.4);
            cairo_line_to(cr, ex + w, y + h * 0.4);
            cairo_move_to(cr, ex + w, y - h * 0.4);
            cairo_line_to(cr, ex - w, y + h * 0.4);
            Stroke(cr, Eye, std::max(0.9, w * 0.6));
            break;
        case Face::Wide:
            Ellipse(cr, ex, y, w * 1.2, h * 0.62);
            Fill(cr, Eye);
            Circle(cr, ex + w * 0.3, y - h * 0.2, w * 0.45);
            Fill(cr, White);
            break;
        case Face::Wink:
            // The comparison is exact because the nearer eye is a plain copy of x. The farther eye
            // becomes a closed line and leaves the switch, and the nearer one falls through to be
            // drawn open.
            if (ex != x) {
                cairo_move_to(cr, ex - w, y + h * 0.2);
                cairo_line_to(cr, ex + w, y + h * 0.2);
                Stroke(cr, Eye, std::max(0.9, w * 0.7));
                break;
            }
            [[fallthrough]];
        default:
            Ellipse(cr, ex, y, w, h / 2);
            Fill(cr, Eye);
            // The highlight is left out of small eyes. Of the widths passed in this file, 1.5 for
            // Sylphie reaches the limit, while 0.75, 0.85 and 0.9 do not.
            if (w >= 1.2) {
                Circle(cr, ex + w * 0.3, y - h * 0.2, w * 0.42);
                Fill(cr, White);
            }
            break;
        }
    }
}

} // namespace

// Draws Toki facing right in a 32-pixel cell, from the far arm to the near one. The bob is added
// to each height, so the feet move with it too, and the lean turns the whole figure. The caller's
// matrix is restored at the end.
void DrawToki(cairo_t* cr, const TokiPose& p)
{
    const Rgb coat = Hex(0x36ad6e), coatDark = Hex(0x1f7448), hair = Hex(0x8a4a2a), hairDark = Hex(0x5e2f1c);
    const Rgb tights = Hex(0x3c2d58), boot = Hex(0x8a5430), scarf = Red;
    const double hipX = 16, hipY = 21.6 + p.bob;

    cairo_save(cr);
    // Moving the origin to the hips and back makes them the pivot of the lean. At 0.2 the head,
    // 12.8 above them, moves about 2.5 to the right.
    cairo_translate(cr, hipX, hipY);
    cairo_rotate(cr, p.lean);
    cairo_translate(cr, -hipX, -hipY);
    const double shoulderY = 15.3 + p.bob;

    // scarf tail streaming behind
    {
        // The offset enters neighbouring control points with opposite signs, which makes a wave,
        // and both long edges use it alike so the tail keeps its width. The end at x 14.5 has no
        // offset and stays at the neck.
        const double w = std::sin(p.scarf) * 1.2;
        cairo_move_to(cr, 14.5, shoulderY - 0.6);
        cairo_curve_to(cr, 11.5, shoulderY - 1 + w, 9.5, shoulderY + 1.5 - w, 6.5, shoulderY + 0.5 + w);
        cairo_line_to(cr, 6.8, shoulderY + 3 + w);
        cairo_curve_to(cr, 9.5, shoulderY + 3.5 - w, 11.5, shoulderY + 2.5 + w, 14.5, shoulderY + 2.2);
        cairo_close_path(cr);
        Fill(cr, RedDark);
    }
    // Each Limb call overwrites this pair, so a hand or boot must be drawn before the next limb.
    double ex, ey;
    // back arm and leg
    Limb(cr, 15.2, shoulderY + 0.8, p.armBack, -0.4, 6.2, 2.4, coatDark, &ex, &ey);
    Circle(cr, ex, ey, 1.35);
    Fill(cr, Skin);
    // Blending with Ink sets the far leg and boot apart from the near ones when they cross.
    Limb(cr, 15.2, hipY, p.legBack, p.kneeBack, 7.6, 2.7, Mix(tights, Ink, 0.3), &ex, &ey);
    Ellipse(cr, ex + 0.9, ey + 0.2, 2.3, 1.5);
    Fill(cr, Mix(boot, Ink, 0.3));
    Limb(cr, 16.8, hipY, p.legFront, p.kneeFront, 7.6, 2.7, tights, &ex, &ey);
    Ellipse(cr, ex + 0.9, ey + 0.2, 2.3, 1.5);
    Fill(cr, boot);
    // The fur cuff still relies on the end point of the front leg, so it has to stay ahead of any
    // further Limb call.
    cairo_rectangle(cr, ex - 1.4, ey - 2.2, 2.8, 1.2);
    Fill(cr, Snow);

    // ponytail behind the head
    cairo_save(cr);
    // With the origin at the root, the hair value swings the ponytail about that point: 0 gives a
    // turn of -0.5 and 0.5 gives -0.85.
    cairo_translate(cr, 10.6, 7.8 + p.bob);
    cairo_rotate(cr, -0.5 - p.hair * 0.7);
    Ellipse(cr, -1.2, 3.2, 2.3, 4.2);
    Fill(cr, hairDark);
    cairo_restore(cr);

    // coat: a short A-line with white fur trim
    cairo_move_to(cr, 13.2, shoulderY);
    cairo_line_to(cr, 18.8, shoulderY);
    cairo_line_to(cr, 21.3, 23.6 + p.bob);
    cairo_line_to(cr, 10.7, 23.6 + p.bob);
    cairo_close_path(cr);
    Fill(cr, coat);
    cairo_move_to(cr, 16.6, shoulderY + 1);
    cairo_line_to(cr, 17.6, 23 + p.bob);
    Stroke(cr, coatDark, 0.8);
    RoundRect(cr, 10.4, 22.4 + p.bob, 11.2, 2.2, 1.1);
    Fill(cr, Snow);
    Circle(cr, 18.4, shoulderY + 3.3, 0.7);
    Circle(cr, 18.9, shoulderY + 5.8, 0.7);
    Fill(cr, Gold);

    // head
    const double hx = 16.6, hy = 8.8 + p.bob;
    Circle(cr, hx - 0.4, hy - 0.3, 6.9);
    Fill(cr, hair);
    // The face sits 1.8 to the right of the hair circle's centre, leaving hair at the back of the
    // head, which makes her look right.
    Ellipse(cr, hx + 1.4, hy + 1.2, 5.0, 4.8);
    Fill(cr, Skin);
    // bangs
    cairo_move_to(cr, hx - 6.2, hy + 1.5);
    cairo_curve_to(cr, hx - 5.5, hy - 7.5, hx + 5.5, hy - 8.5, hx + 6.6, hy - 0.2);
    cairo_line_to(cr, hx + 5.0, hy - 1.4);
    cairo_line_to(cr, hx + 3.8, hy + 0.2);
    cairo_line_to(cr, hx + 2.6, hy - 1.6);
    cairo_line_to(cr, hx + 0.6, hy + 0.6);
    cairo_line_to(cr, hx - 0.8, hy - 1.2);
    cairo_line_to(cr, hx - 2.2, hy + 3.5);
    cairo_close_path(cr);
    Fill(cr, hair);
    cairo_move_to(cr, hx - 3.5, hy - 4.6);
    cairo_curve_to(cr, hx - 1.5, hy - 6.2, hx + 1.5, hy - 6.4, hx + 3.2, hy - 5.0);
    Stroke(cr, Hex(0xc07a48), 0.9);
    // red ribbon at the ponytail
    StarPath(cr, hx - 5.6, hy - 3.2, 2.4, 1.0, 4, 0.4);
    Fill(cr, scarf);
    // face
    Eyes(cr, p.face, hx + 4.2, hy + 1.4, 3.0, 2.4, 0.75);
    Circle(cr, hx + 3.4, hy + 3.6, 0.9);
    Fill(cr, Cheek, 0.9);
    // The other faces have no mouth at all, just eyes and cheek.
    if (p.face == Face::Open || p.face == Face::Wide) {
        Ellipse(cr, hx + 3.1, hy + 4.3, 0.8, 0.7);
        Fill(cr, Hex(0xb03040));
    }

    // scarf wrap
    RoundRect(cr, 12.6, shoulderY - 1.4, 7.2, 2.6, 1.2);
    Fill(cr, scarf);
    // front arm over everything
    Limb(cr, 16.8, shoulderY + 0.8, p.armFront, -0.5, 6.2, 2.5, coat, &ex, &ey);
    Circle(cr, ex, ey, 1.4);
    Fill(cr, Skin);
    cairo_restore(cr);
}

// Draws Sylphie facing right in a 64-pixel cell. The body follows the bob but the feet do not, so
// they stay on the ground while she rises and sinks. When throwing, both arms change: the back one
// moves from behind the coat to in front of it.
void DrawSylphie(cairo_t* cr, const SylphiePose& p)
{
    const Rgb coat = Hex(0x5b9cf0), coatDark = Hex(0x3869c4), hair = Hex(0xe6ddff), hairDark = Hex(0xa998e6);
    const Rgb wing = Hex(0xe2f4ff), wingEdge = Hex(0x8ccaf2), boot = Hex(0x4650a8);
    const double b = p.bob;

    // wings behind the back
    for (int i = 0; i < 2; ++i) {
        // The second wing runs 0.8 radians ahead in phase and is fanned 0.55 further back, so the
        // pair does not beat as one. The flap itself stays within 0.18 radians.
        const double flap = std::sin(p.wings + i * 0.8) * 0.18;
        cairo_save(cr);
        cairo_translate(cr, 19, 34 + b);
        cairo_rotate(cr, -0.7 - i * 0.55 + flap);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, -4, -10, -2, -20, 3, -22);
        cairo_curve_to(cr, 8, -18, 6, -8, 0, 0);
        cairo_close_path(cr);
        FillKeep(cr, wing);
        Stroke(cr, wingEdge, 1.2);
        cairo_move_to(cr, 0.5, -3);
        cairo_line_to(cr, 2.8, -17);
        Stroke(cr, wingEdge, 0.9);
        cairo_restore(cr);
    }

    // feet
    const double fBack = 27 - p.step * 3, fFront = 38 + p.step * 3;
    const double lift = std::fabs(p.step) * 1.5;
    Ellipse(cr, fBack, 59.6 - (p.step > 0 ? lift : 0), 5.2, 3.0);
    Fill(cr, Mix(boot, Ink, 0.3));
    Ellipse(cr, fFront + 1, 59.6 - (p.step < 0 ? lift : 0), 5.4, 3.0);
    Fill(cr, boot);

    // back arm
    if (!p.throwing) {
        Ellipse(cr, 17.5, 44 + b, 4, 5.5);
        Fill(cr, coatDark);
    }

    // the round puffy coat
    Ellipse(cr, 32, 45 + b, 19, 13.2);
    // The ramp moves with the bob, so the shading stays fixed to the coat. Red and green are
    // raised by 0.1 for the lit top, while blue is already at 0.94 and is left alone.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 32 + b, 0, 58 + b);
    cairo_pattern_add_color_stop_rgb(g, 0, coat.r + 0.1, coat.g + 0.1, coat.b);
    cairo_pattern_add_color_stop_rgb(g, 1, coatDark.r, coatDark.g, coatDark.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // cairo_set_source holds its own reference, so this gives up just the one from the create
    // call. Without it each drawing would leak a pattern.
    cairo_pattern_destroy(g);
    // quilted lines
    for (double qx : {24.0, 40.0}) {
        cairo_move_to(cr, qx, 35 + b);
        // The test against the middle, 32, bows the left line to the left and the right line to
        // the right, following the round coat.
        cairo_curve_to(cr, qx + (qx < 32 ? -3 : 3), 44 + b, qx + (qx < 32 ? -3 : 3), 50 + b, qx, 56 + b);
        Stroke(cr, coatDark, 0.9);
    }
    // fur hem and collar
    for (int i = 0; i < 7; ++i) {
        // Circles of radius 3 set 4.9 apart overlap, so the seven of them from 17.5 to 46.9 join
        // into one unbroken trim.
        Circle(cr, 17.5 + i * 4.9, 56.3 + b - std::sin(i * 1.3) * 0.6, 3.0);
    }
    Fill(cr, Snow);
    // pompom buttons
    Circle(cr, 36.5, 42 + b, 1.8);
    Circle(cr, 37.2, 48 + b, 1.8);
    Fill(cr, Hex(0xff8fb0));

    if (p.throwing) { // the arm raised behind the head, snowball ready
        // Painted over the coat but before the head, so hair and face cover the part of the arm
        // that passes behind them.
        cairo_move_to(cr, 28, 38 + b);
        cairo_line_to(cr, 17, 31 + b);
        cairo_line_to(cr, 10, 22 + b);
        Stroke(cr, coat, 5.5);
        Circle(cr, 9.5, 20 + b, 3.0);
        Fill(cr, Snow);
        Circle(cr, 7.5, 14.5 + b, 4.4);
        Fill(cr, Snow);
        Circle(cr, 6.4, 13.2 + b, 1.4);
        Fill(cr, White);
        Sparkle(cr, 13, 8 + b, 3.4, Gold);
    }

    // head
    const double hx = 33, hy = 23 + b;
    // long hair behind
    Ellipse(cr, hx - 3, hy + 4, 12.5, 11.5);
    Fill(cr, hairDark);
    Ellipse(cr, hx + 1.5, hy + 2, 10.5, 10);
    Fill(cr, Skin);
    // fringe
    cairo_move_to(cr, hx - 11, hy + 4);
    cairo_curve_to(cr, hx - 11, hy - 10, hx + 9, hy - 12, hx + 12.5, hy + 1);
    cairo_line_to(cr, hx + 9.5, hy - 1.5);
    cairo_line_to(cr, hx + 7.5, hy + 1.5);
    cairo_line_to(cr, hx + 5, hy - 2.5);
    cairo_line_to(cr, hx + 2, hy + 0.5);
    cairo_line_to(cr, hx - 0.5, hy - 2.5);
    cairo_line_to(cr, hx - 4, hy + 6);
    cairo_close_path(cr);
    Fill(cr, hair);
    // knit hat with a pompom tipped back
    cairo_move_to(cr, hx - 11.5, hy - 3);
    cairo_curve_to(cr, hx - 10, hy - 16, hx + 6, hy - 18, hx + 11.5, hy - 5);
    cairo_close_path(cr);
    Fill(cr, coat);
    // The brim runs between the same two end points as the crown above, so both must be moved
    // together.
    cairo_move_to(cr, hx - 11.5, hy - 3);
    cairo_curve_to(cr, hx - 5, hy - 7.5, hx + 5, hy - 8.5, hx + 11.5, hy - 5);
    Stroke(cr, Snow, 3.2);
    Circle(cr, hx - 10, hy - 14, 4.2);
    Fill(cr, Snow);
    Snowflake(cr, hx + 1, hy - 11.5, 2.6, Snow, 0.8);

    // face
    Eyes(cr, p.face, hx + 7.6, hy + 3.2, 6.2, 5.0, 1.5);
    Ellipse(cr, hx + 5.8, hy + 7.6, 1.7, 1.0);
    Fill(cr, Cheek, 0.9);
    // Throwing opens the mouth whatever the face says; otherwise she gets a small smile.
    if (p.face == Face::Open || p.throwing) {
        Ellipse(cr, hx + 8.0, hy + 8.6, 1.3, 1.1);
        Fill(cr, Hex(0xb03040));
    } else {
        cairo_move_to(cr, hx + 7, hy + 8.2);
        cairo_curve_to(cr, hx + 7.6, hy + 9.2, hx + 8.6, hy + 9.2, hx + 9.2, hy + 8.0);
        Stroke(cr, Eye, 0.8);
    }

    // front arm: at the side, or pointing forward while the other throws
    if (p.throwing) {
        // the free hand points forward
        Ellipse(cr, 48, 44 + b, 4.5, 3.8);
        Fill(cr, coat);
        Circle(cr, 52, 43.5 + b, 2.6);
        Fill(cr, Snow);
    } else {
        Ellipse(cr, 45.5, 45 + b, 4.2, 6);
        Fill(cr, coat);
        Circle(cr, 46.5, 50.5 + b, 2.8);
        Fill(cr, Snow);
    }
}

// Draws a mimi about its centre (cx, cy). The scales sx and sy squash the body and shift what is
// attached to it, but ears, feet, hat and arms keep their own sizes, so a flattened mimi does not
// get a flattened hat.
void DrawMimi(cairo_t* cr, const MimiPose& p)
{
    const Rgb fur = Hex(0xfdfcff), furShade = Hex(0xcfd6f4), inner = Hex(0xffb3c9);
    const double rx = 9.2 * p.sx, ry = 8.4 * p.sy;
    // Shared anchor of the ears and the hat, a little below the top of the body, so they come down
    // with it when it is squashed. At sy 1 it lies 6.3 above the centre, at 0.62 about 3.9.
    const double topY = p.cy - ry * 0.75;

    // ears
    const double earBase[2] = {p.cx - rx * 0.42, p.cx + rx * 0.38};
    const double earAngle[2] = {p.earLeft, p.earRight};
    for (int i = 0; i < 2; ++i) {
        cairo_save(cr);
        cairo_translate(cr, earBase[i], topY + 1);
        cairo_rotate(cr, earAngle[i]);
        // The ellipse runs from 0.8 below the root up to earLength + 0.8 above it, and the body
        // painted later covers the lower end. The pink inside has half-height earLength / 2 - 1.4,
        // so earLength must stay above 2.8.
        Ellipse(cr, 0, -p.earLength / 2, 2.6, p.earLength / 2 + 0.8);
        Fill(cr, i == 0 ? furShade : fur);
        Ellipse(cr, 0, -p.earLength / 2 + 0.4, 1.1, p.earLength / 2 - 1.4);
        Fill(cr, inner);
        cairo_restore(cr);
    }
    // feet
    if (p.feet) {
        // Drawn before the body, which covers their upper part and leaves the lower edge showing.
        Ellipse(cr, p.cx - rx * 0.5, p.cy + ry * 0.88, 3.0, 1.8);
        Ellipse(cr, p.cx + rx * 0.5, p.cy + ry * 0.88, 3.0, 1.8);
        Fill(cr, furShade);
    }
    // body with a soft shade on the lower side
    Ellipse(cr, p.cx, p.cy, rx, ry);
    // The inner circle is shifted up and to the left, and the fur colour holds to 0.65 of the way,
    // so the shade gathers at the lower right rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(p.cx - rx * 0.3, p.cy - ry * 0.4, 1, p.cx, p.cy, rx * 1.1);
    cairo_pattern_add_color_stop_rgb(g, 0, fur.r, fur.g, fur.b);
    cairo_pattern_add_color_stop_rgb(g, 0.65, fur.r, fur.g, fur.b);
    cairo_pattern_add_color_stop_rgb(g, 1, furShade.r, furShade.g, furShade.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // a tiny Santa hat between the ears
    cairo_move_to(cr, p.cx - 3.6, topY + 1.2);
    cairo_curve_to(cr, p.cx - 2, topY - 3.5, p.cx + 2.5, topY - 4.5, p.cx + 5.2, topY - 2.4);
    cairo_line_to(cr, p.cx + 3.8, topY + 1.2);
    cairo_close_path(cr);
    Fill(cr, Red);
    RoundRect(cr, p.cx - 4.2, topY + 0.2, 8.6, 2.2, 1.1);
    Fill(cr, Snow);
    Circle(cr, p.cx + 5.2, topY - 2.4, 1.4);
    Fill(cr, Snow);
    // arms
    if (p.armsUp) {
        // Raised arms sit just outside the body's edge, lowered ones 0.6 inside it. Both follow rx
        // and so move out when the body widens.
        Ellipse(cr, p.cx - rx - 0.4, p.cy - ry * 0.5, 1.9, 2.5);
        Ellipse(cr, p.cx + rx + 0.4, p.cy - ry * 0.5, 1.9, 2.5);
    } else {
        Ellipse(cr, p.cx - rx + 0.6, p.cy + ry * 0.3, 1.9, 2.2);
        Ellipse(cr, p.cx + rx - 0.6, p.cy + ry * 0.3, 1.9, 2.2);
    }
    Fill(cr, fur);
    // face, looking a little to the right
    const double fy = p.cy + ry * 0.05;
    Eyes(cr, p.face, p.cx + 3.6 * p.sx, fy - 0.6, 5.6 * p.sx, 2.6, 0.85);
    Ellipse(cr, p.cx - 3.6 * p.sx, fy + 2.0, 1.4, 0.8);
    Ellipse(cr, p.cx + 5.4 * p.sx, fy + 2.0, 1.4, 0.8);
    Fill(cr, Cheek);
    // An open mouth wins over the face, even a sleeping one. Otherwise Sleep has no mouth, and the
    // rest get two small arcs side by side.
    if (p.mouthOpen) {
        Ellipse(cr, p.cx + 0.9, fy + 2.1, 1.0, 1.1);
        Fill(cr, Hex(0xb03040));
    } else if (p.face != Face::Sleep) {
        cairo_move_to(cr, p.cx - 0.3, fy + 1.5);
        cairo_curve_to(cr, p.cx + 0.1, fy + 2.5, p.cx + 0.7, fy + 2.5, p.cx + 0.9, fy + 1.7);
        cairo_curve_to(cr, p.cx + 1.1, fy + 2.5, p.cx + 1.7, fy + 2.5, p.cx + 2.1, fy + 1.5);
        Stroke(cr, Eye, 0.7);
    }
}

namespace {

const Rgb Deer = Hex(0xa8693a), DeerDark = Hex(0x6e4022), Hair = Hex(0xe07a38), HairDark = Hex(0xa84e22);

// The reindeer, galloping, in the sleigh drawing's own units (facing right, harness near (108, 33)).
void DrawReindeer(cairo_t* cr, double t)
{
    // reindeer, galloping
    {
        const double gx = 99, gy = 38 - std::sin(t) * 1.5;
        // The phases 0 and 3.1 lie about half a turn apart, as do 1.2 and 4.2, so each hind leg
        // swings against a front leg. The first two entries belong to the hind legs.
        const double legs[4] = {std::sin(t) * 0.7, std::sin(t + 1.2) * 0.7, std::sin(t + 3.1) * 0.7,
                                std::sin(t + 4.2) * 0.7};
        const double legX[4] = {gx - 8, gx - 5, gx + 6, gx + 9};
        for (int i = 0; i < 4; ++i) {
            double ex, ey;
            // Odd legs take the lighter colour and a bent knee, even ones are dark and straight.
            // All start inside the body, which is painted over their tops.
            Limb(cr, legX[i], gy + 2, legs[i] - 0.3, 0.7 * (i % 2), 11, 2.6, i % 2 ? Deer : DeerDark, &ex, &ey);
            Circle(cr, ex, ey, 1.5);
            Fill(cr, Hex(0x3a2418));
        }
        Ellipse(cr, gx, gy, 12.5, 6.5);
        Fill(cr, Deer);
        Ellipse(cr, gx + 1, gy + 2.8, 9, 3);
        Fill(cr, Hex(0xe8c8a0));
        Ellipse(cr, gx - 12.5, gy - 3, 2.6, 2.2); // tail
        Fill(cr, Snow);
        // neck and head
        cairo_move_to(cr, gx + 8, gy - 2);
        cairo_line_to(cr, gx + 14, gy - 12);
        Stroke(cr, Deer, 6);
        // antlers
        for (double s : {-1.0, 1.0}) {
            // The sign s spreads the two antlers 1.5 to either side of the same middle.
            const double ax = gx + 13 + s * 1.5;
            cairo_move_to(cr, ax, gy - 17);
            cairo_line_to(cr, ax - 3 + s, gy - 24);
            cairo_move_to(cr, ax - 1.2 + s * 0.5, gy - 20);
            cairo_line_to(cr, ax + 2 + s, gy - 24.5);
            Stroke(cr, Hex(0xc9a070), 1.6);
        }
        Ellipse(cr, gx + 17, gy - 15, 6.5, 4.6);
        Fill(cr, Deer);
        Ellipse(cr, gx + 12, gy - 19, 1.6, 2.8); // ear
        Fill(cr, DeerDark);
        Circle(cr, gx + 17.5, gy - 16.5, 1.1);
        Fill(cr, Eye);
        Glow(cr, gx + 23, gy - 14, 6, Hex(0xff4040), 0.6);
        Circle(cr, gx + 22.8, gy - 14.2, 2.2);
        Fill(cr, Hex(0xff3a3a));
        // harness bells
        RoundRect(cr, gx + 5, gy - 8, 8, 2.4, 1.2);
        Fill(cr, RedDark);
        // At rest this bell is centred on (108, 33), the point DrawKaede uses for the end of the
        // reins, so a move of the harness must be repeated there.
        Circle(cr, gx + 9, gy - 5, 1.6);
        Fill(cr, Gold);
    }
}

// The sleigh with its sack and the girl Santa holding the reins out to (reinsX, reinsY).
void DrawSleigh(cairo_t* cr, double t, double reinsX, double reinsY)
{
    // The sack, girl and sleigh all take this offset and rock together. The girl adds a smaller
    // sway of her own, 0.6 radians ahead, so she does not look fixed to the seat.
    const double rise = std::sin(t) * 0.8;
    const double sy = 2 + rise; // the sleigh rocks a little
    // sack of presents at the back
    Ellipse(cr, 31, 28 + sy, 12, 12);
    Fill(cr, Hex(0xe9dcc2));
    cairo_move_to(cr, 26, 17 + sy);
    cairo_curve_to(cr, 29, 19 + sy, 33, 19 + sy, 36, 17 + sy);
    Stroke(cr, Hex(0xb89c70), 1.4);
    RoundRect(cr, 23, 12 + sy, 9, 8, 1);
    Fill(cr, Green);
    cairo_rectangle(cr, 26.8, 12 + sy, 1.6, 8);
    Fill(cr, Gold);
    RoundRect(cr, 32, 14 + sy, 7, 6, 1);
    Fill(cr, Hex(0x5aa0ff));
    cairo_rectangle(cr, 32, 16.4 + sy, 7, 1.4);
    Fill(cr, Snow);

    // the girl Santa, seated
    const double gx = 58, gy = 20 + sy + std::sin(t + 0.6) * 0.6;
    // twin tails flowing back
    for (int i = 0; i < 2; ++i) {
        cairo_move_to(cr, gx - 6, gy - 2 + i * 3);
        cairo_curve_to(cr, gx - 12, gy - 3 + i * 4 + std::sin(t + i) * 2, gx - 16, gy + 2 + i * 4, gx - 20,
                       gy + std::sin(t + i + 1) * 3 + i * 4);
        Stroke(cr, i ? HairDark : Hair, 3.6);
    }
    // body in the red coat
    RoundRect(cr, gx - 7, gy + 5, 15, 16, 5);
    Fill(cr, Red);
    cairo_rectangle(cr, gx + 0.2, gy + 6, 2.4, 14);
    Fill(cr, Snow);
    Circle(cr, gx, gy, 8);
    Fill(cr, Hair);
    Ellipse(cr, gx + 2, gy + 1.5, 6, 5.8);
    Fill(cr, Skin);
    cairo_move_to(cr, gx - 7.5, gy + 1);
    cairo_curve_to(cr, gx - 6, gy - 8, gx + 6, gy - 9, gx + 8.2, gy);
    cairo_line_to(cr, gx + 5.5, gy - 2);
    cairo_line_to(cr, gx + 3.5, gy + 0.5);
    cairo_line_to(cr, gx + 1.5, gy - 2.5);
    cairo_line_to(cr, gx - 2, gy + 3);
    cairo_close_path(cr);
    Fill(cr, Hair);
    // Santa hat, its tip flapping in the wind
    const double tipX = gx - 14 + std::sin(t) * 1.5, tipY = gy - 10 + std::cos(t) * 2;
    cairo_move_to(cr, gx - 7.5, gy - 4);
    cairo_curve_to(cr, gx - 4, gy - 14, gx + 2, gy - 13, gx + 7.5, gy - 5);
    cairo_curve_to(cr, gx - 2, gy - 10, gx - 8, gy - 8, tipX, tipY);
    cairo_close_path(cr);
    Fill(cr, Red);
    Circle(cr, tipX, tipY, 2.6);
    Fill(cr, Snow);
    cairo_move_to(cr, gx - 8, gy - 3.5);
    cairo_curve_to(cr, gx - 3, gy - 7.5, gx + 3, gy - 8, gx + 8.5, gy - 4);
    Stroke(cr, Snow, 3.2);
    Eyes(cr, Face::Happy, gx + 5, gy + 2, 4, 2.2, 0.9);
    Circle(cr, gx + 4, gy + 4.6, 1.1);
    Fill(cr, Cheek);
    // arms holding the reins
    cairo_move_to(cr, gx + 1, gy + 9);
    cairo_line_to(cr, gx + 9, gy + 12);
    Stroke(cr, Red, 3.4);
    Circle(cr, gx + 10, gy + 12, 1.8);
    Fill(cr, Snow);
    cairo_move_to(cr, gx + 10, gy + 12);
    // The reins start at the swaying glove but end at the point passed in, and the control point 8
    // below that end lets them sag.
    cairo_curve_to(cr, gx + 25, gy + 16, reinsX - 12, reinsY + 8, reinsX, reinsY);
    Stroke(cr, Gold, 1.0);

    // sleigh body, curled at the front, on golden runners
    cairo_move_to(cr, 18, 34 + sy);
    cairo_line_to(cr, 72, 34 + sy);
    cairo_curve_to(cr, 80, 34 + sy, 84, 28 + sy, 88, 24 + sy);
    cairo_curve_to(cr, 92, 22 + sy, 93, 28 + sy, 89, 30 + sy);
    cairo_curve_to(cr, 86, 40 + sy, 80, 50 + sy, 70, 50 + sy);
    cairo_line_to(cr, 26, 50 + sy);
    cairo_curve_to(cr, 20, 50 + sy, 16, 42 + sy, 18, 34 + sy);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 30 + sy, 0, 50 + sy);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.26, 0.33);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.60, 0.10, 0.20);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_move_to(cr, 20, 37 + sy);
    cairo_line_to(cr, 76, 37 + sy);
    Stroke(cr, Gold, 1.6);
    Sparkle(cr, 46, 43.5 + sy, 3.5, Gold);
    cairo_move_to(cr, 28, 50 + sy);
    cairo_line_to(cr, 26, 56 + sy);
    cairo_move_to(cr, 66, 50 + sy);
    cairo_line_to(cr, 68, 56 + sy);
    Stroke(cr, GoldDark, 2);
    cairo_move_to(cr, 14, 56 + sy);
    cairo_line_to(cr, 84, 56 + sy);
    cairo_curve_to(cr, 92, 56 + sy, 96, 50 + sy, 92, 46 + sy);
    Stroke(cr, Gold, 2.2);
}

} // namespace

// The game draws the 128x64 cell twice its size, centred on Santa, who turns 64 px from each
// wall; the top rows may rise above the window. So everything stays inside columns 32-95 and
// rows 16-63 (outline included): the reindeer flies ahead and a little above the sleigh.
void DrawKaede(cairo_t* cr, int phase)
{
    // Six phases make one full turn, after which the movement repeats.
    const double t = phase * M_PI / 3;
    constexpr double k = 0.62; // the drawing's units per cell pixel
    // One drawing unit covers 0.62 pixels. These offsets pin the reindeer's x 126 to pixel 94 and
    // the sleigh's rear runner end, x 14, to pixel 33, while the sleigh's y 59, its lowest edge at
    // rest, lands on 62.5.
    const double deerX = 94 - 126 * k, deerY = 17.5 - 13 * k - std::sin(t) * 0.4;
    const double sleighX = 33 - 14 * k, sleighY = 62.5 - 59 * k;
    // Limits drawing to columns 33 to 94 and rows 17 to 62. The clip is set outside the save and
    // restore pairs and stays on the context after the return, so each cell needs a context of its
    // own, as DrawKaedeSheet provides.
    cairo_rectangle(cr, 33, 17, 62, 46); // the outline adds one pixel all round
    cairo_clip(cr);
    cairo_save(cr);
    cairo_translate(cr, deerX, deerY);
    cairo_scale(cr, k, k);
    DrawReindeer(cr, t);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, sleighX, sleighY);
    cairo_scale(cr, k, k);
    // the harness, in the sleigh's units
    DrawSleigh(cr, t, (deerX + 108 * k - sleighX) / k, (deerY + 33 * k - sleighY) / k);
    cairo_restore(cr);
}

} // namespace Assetgen::Images
