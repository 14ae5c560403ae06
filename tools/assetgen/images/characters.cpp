// The sprite sheets of the cast: toki, sylphie, mimi (the drops) and kaede (Santa).
#include "figures.h"
#include "paint.h"
#include "sheets.h"

#include <cmath>

namespace Assetgen::Images {

namespace {

// Builds one frame of a walk in which the arms swing against the legs. DrawTokiSheet passes steps
// 1 to 3, because the cell before them uses the untouched default pose as its standing frame.
TokiPose Walk(int step)
{
    TokiPose p;
    const double s = std::sin(step * M_PI / 2); // 0, 1, 0, -1
    p.legFront = 0.55 * s;
    p.legBack = -0.55 * s;
    // The knee bends on the leg that points backward: at step 3, s is -1, so the front leg swings
    // to -0.55 and its knee gets 0.5.
    p.kneeFront = s < 0 ? 0.5 : 0.0;
    p.kneeBack = s > 0 ? 0.5 : 0.0;
    p.armFront = -0.6 * s + 0.1;
    p.armBack = 0.6 * s - 0.1;
    // y grows downward, so -0.6 lifts the body on even steps, when the feet pass beneath it.
    p.bob = (step % 2) ? 0.0 : -0.6;
    p.lean = 0.06;
    // This is a phase in radians, not a distance: DrawToki takes its sine to ripple the scarf
    // tail.
    p.scarf = step * 1.6;
    p.hair = (step % 2) ? 0.2 : -0.1;
    return p;
}

// Steps 0 to 7 make one full turn of the sine, an eighth each, so the last frame leads back into
// the first.
TokiPose Run(int step)
{
    TokiPose p;
    const double s = std::sin(step * M_PI / 4);
    p.legFront = 0.9 * s;
    p.legBack = -0.9 * s;
    // A leg swung clearly forward is held nearly straight at 0.24, otherwise its knee bends by
    // 0.8. At step 2, s is 1: the front knee gets 0.24 and the back knee 0.8. At step 0 both get
    // 0.8.
    p.kneeFront = 0.8 * (s < 0.3 ? 1 : 0.3);
    p.kneeBack = 0.8 * (s > -0.3 ? 1 : 0.3);
    p.armFront = -0.9 * s;
    p.armBack = 0.9 * s;
    // The absolute value gives two rises in a cycle, one per stride: steps 2 and 6 lift the body
    // by 0.8.
    p.bob = -std::fabs(s) * 0.8;
    p.lean = 0.2;
    p.scarf = step * 1.2;
    p.hair = 0.5;
    p.face = Face::Open;
    return p;
}

// Sets three stars on a flat ellipse round (x, y), 2.1 radians or about a third of a turn apart.
// One step of variant turns the ring by 1.05, half that gap, so two alternating frames read as
// circling.
void Dizzy(cairo_t* cr, double x, double y, int variant)
{
    for (int i = 0; i < 3; ++i) {
        const double a = variant * 1.05 + i * 2.1;
        StarPath(cr, x + std::cos(a) * 4.5, y + std::sin(a) * 1.6, 1.9, 0.8, 5);
        Fill(cr, Palette::Gold);
    }
}

} // namespace

void DrawTokiSheet(Picture& pic)
{
    for (int k = 0; k < pic.Cells(); ++k) {
        Pen cr(pic.Cell(k));
        // Starting each cell from a fresh pose means a case sets just what differs from the
        // default, and nothing leaks in from the cell before.
        TokiPose p;
        // clang-format off
        switch (k) {
        case 0: p.face = Face::Closed; break; // blink
        case 1:
        case 2: { // knocked down: lying on her back, seeing stars
            p.face = Face::Swirl;
            p.armFront = 2.6 + (k - 1) * 0.3;
            p.armBack = 2.2;
            p.legFront = 0.3;
            p.kneeFront = 0.8;
            p.legBack = -0.1;
            p.hair = -1;
            // The quarter turn sends a point (x, y) of the upright figure to (y, 41 - x). Her
            // head, centred at (16.6, 8.8), lands near (8.8, 24.4) at the left, with her front
            // facing up.
            cairo_save(cr);
            cairo_translate(cr, 16, 24.5);
            cairo_rotate(cr, -M_PI / 2);
            cairo_translate(cr, -16.5, -16);
            DrawToki(cr, p);
            // The turn has to be undone first, so that the stars are placed in plain cell
            // coordinates above the head.
            cairo_restore(cr);
            Dizzy(cr, 6, 14, k);
            // Goes straight to the next cell. A break would reach the shared DrawToki below and
            // paint her again, upright.
            continue;
        }
        case 3: p.armFront = 1.4; p.armBack = -2.5; p.face = Face::Happy; break; // wave
        case 4: p.armFront = 1.3; p.armBack = 0.9; p.lean = 0.15; p.face = Face::Angry; break; // ready
        case 5: p.armFront = 1.6; p.armBack = -2.4; p.lean = -0.05; p.face = Face::Open; break; // swing up
        case 6: // crouch
            // The hips sink by 2.4, but the bent front leg reaches down only about 6.0 instead of
            // 7.6, so that foot ends less than a pixel lower than when standing.
            p.bob = 2.4; p.legFront = 0.6; p.kneeFront = 1.3; p.legBack = -0.2; p.kneeBack = 1.2;
            p.armFront = 0.9; break;
        case 7: p.armFront = 1.5; p.armBack = -2.6; p.face = Face::Happy; p.bob = -0.5; break; // cheer
        case 8: break;
        case 9:
        case 10:
        case 11: p = Walk(k - 8); break;
        case 12:
        case 13: // rising: knees tucked, arms up
            p.legFront = 0.7; p.kneeFront = 1.4; p.legBack = 0.1; p.kneeBack = 1.0;
            p.armFront = 1.5 - (k - 12) * 0.2; p.armBack = -2.5 + (k - 12) * 0.3;
            p.hair = -0.8; p.scarf = (k - 12) * 2.0; p.face = Face::Open; p.bob = -1;
            break;
        case 14:
        case 15: // falling: legs down, arms out for balance
            p.legFront = 0.25; p.legBack = -0.3; p.kneeBack = 0.3;
            p.armFront = 1.9 + (k - 14) * 0.3; p.armBack = -1.9 - (k - 14) * 0.3;
            p.hair = 0.9; p.scarf = (k - 14) * 2.0 + 1; p.face = Face::Wide; p.bob = -1.5;
            break;
        default:
            // Cells 16 to 23 become run steps 0 to 7. The last branch has no upper bound, so every
            // cell from 28 on is a hop frame.
            if (k < 24) {
                p = Run(k - 16);
            } else if (k < 28) { // look around
                p.face = (k % 2) ? Face::Wink : Face::Smile;
                p.armFront = 0.2 + 0.5 * (k - 24);
                p.lean = -0.05 * (k - 25);
            } else { // little victory hop
                p.armFront = 1.3 + 0.15 * (k - 28);
                p.armBack = -2.5;
                p.bob = -0.6 * ((k - 28) % 2);
                p.face = Face::Happy;
                p.hair = 0.3 * (k - 29);
            }
            break;
        }
        // clang-format on
        DrawToki(cr, p);
    }
    pic.Harden();
    pic.Outline(Palette::Ink);
}

void DrawSylphieSheet(Picture& pic)
{
    for (int k = 0; k < pic.Cells(); ++k) {
        Pen cr(pic.Cell(k));
        const int step = k % 4; // 0 stand, 1..3 the walk
        SylphiePose p;
        p.step = std::sin(step * M_PI / 2);
        // The body rises one pixel at step 2, where the feet are level again between the two
        // strides.
        p.bob = (step % 2) ? 0.0 : (step == 2 ? -1.0 : 0.0);
        p.wings = step * 1.6;
        p.throwing = k >= 8;
        p.face = p.throwing ? Face::Open : Face::Smile;
        DrawSylphie(cr, p);
    }
    pic.Harden();
    pic.Outline(Palette::Ink);
}

void DrawMimiSheet(Picture& pic)
{
    for (int k = 0; k < pic.Cells(); ++k) {
        Pen cr(pic.Cell(k));
        MimiPose p;
        const double wave = std::sin(k * M_PI / 2);
        if (k < 4) { // idle bounce
            // Width and height change in opposite directions to keep the volume: cell 1 is 1.06
            // wide and 0.94 high, and its centre sinks to 21.5.
            p.sx = 1 + 0.06 * wave;
            p.sy = 1 - 0.06 * wave;
            p.cy = 21 + 0.5 * wave;
            p.earLeft = -0.25 - 0.1 * wave;
            p.earRight = 0.25 + 0.1 * wave;
        } else if (k < 8) { // blink and smile
            p.face = (k == 5) ? Face::Closed : (k == 7 ? Face::Happy : Face::Smile);
            p.earLeft = -0.4 + 0.1 * (k - 4);
            p.earRight = 0.15 + 0.1 * (k - 4);
        } else if (k < 12) { // hop
            // The branch keeps k - 8 within 0 to 3. The heights are subtracted, so the centres run
            // 21, 17, 15, 18, with cell 8 squashed for the take-off.
            const double h[4] = {0, 4, 6, 3};
            p.cy = 21 - h[k - 8];
            p.sy = (k == 8) ? 0.85 : 1.08;
            p.sx = (k == 8) ? 1.12 : 0.95;
            p.armsUp = k >= 9;
            p.face = Face::Happy;
            p.earLeft = -0.1;
            p.earRight = 0.1;
        } else if (k < 14) { // floating up: arms raised, ears trailing down the sides
            p.cy = 17;
            p.sy = 1.05;
            p.sx = 0.96;
            p.armsUp = true;
            p.face = Face::Happy;
            p.mouthOpen = k == 13;
            // At 0 an ear stands upright and at about 1.57 it lies level, so 1.75 droops slightly
            // and 1.55 in the next cell lifts just past level.
            p.earLeft = -1.75 + 0.2 * (k - 12);
            p.earRight = 1.75 - 0.2 * (k - 12);
            p.earLength = 9;
            p.feet = true;
        } else if (k < 16) { // falling: ears up and flapping
            p.cy = 21;
            p.earLeft = -0.55 + (k - 14) * 0.35;
            p.earRight = 0.55 - (k - 14) * 0.35;
            p.earLength = 10.5;
            p.face = Face::Wide;
            p.mouthOpen = true;
            p.armsUp = true;
        } else if (k < 20) { // attack: puffed up and cross
            p.sx = 1.08 + 0.03 * (k % 2);
            p.sy = 0.96;
            p.face = Face::Angry;
            p.mouthOpen = k % 2;
            p.earLeft = -0.05 - 0.05 * (k % 2);
            p.earRight = 0.05 + 0.05 * (k % 2);
        } else if (k == 20) { // surprised
            p.face = Face::Wide;
            p.mouthOpen = true;
            p.earLeft = -0.05;
            p.earRight = 0.05;
            p.earLength = 11;
        } else if (k == 21) { // settled on the floor, about to burst: flattened, ears bolt upright, crying out
            p.cy = 23.5;
            p.sx = 1.18;
            p.sy = 0.8;
            p.face = Face::Wide;
            p.mouthOpen = true;
            p.armsUp = true;
            p.earLeft = -0.12;
            p.earRight = 0.18;
            p.earLength = 10;
        } else if (k < 24) { // lying flat on the floor, dozing
            p.cy = 25.5;
            p.sx = 1.3;
            p.sy = 0.62;
            p.feet = false;
            p.face = (k == 22) ? Face::Sleep : Face::Closed;
            p.earLeft = -1.6;
            p.earRight = 1.65;
            p.earLength = 8.5;
        } else if (k < 28) { // rolling along
            // Turns the cell by quarter turns about (16, 20). The body centre is set to the same
            // height below, or the mimi would swing up and down instead of rolling in place.
            cairo_translate(cr, 16, 20);
            cairo_rotate(cr, (k - 24) * M_PI / 2);
            cairo_translate(cr, -16, -20);
            p.cy = 20;
            p.face = Face::Swirl;
            p.earLeft = -0.6;
            p.earRight = 0.6;
            p.earLength = 8;
        } else { // waving hello
            p.armsUp = k % 2;
            p.face = (k < 30) ? Face::Smile : Face::Wink;
            p.mouthOpen = k % 2 == 0;
            p.earLeft = -0.3 - 0.1 * (k % 2);
            p.earRight = 0.5 - 0.2 * (k % 2);
        }
        DrawMimi(cr, p);
        if (k == 21) { // alarm: a red "!" and drops of sweat, bold enough to read as it fades
            // The wedge and its dot form one path, so a single fill and a single white edge serve
            // both.
            cairo_move_to(cr, 25.8, 0.8);
            cairo_line_to(cr, 31.4, 0.8);
            cairo_line_to(cr, 29.9, 9.2);
            cairo_line_to(cr, 27.7, 9.2);
            cairo_close_path(cr);
            Circle(cr, 28.9, 12.2, 1.8);
            FillKeep(cr, Hex(0xff2a3a));
            Stroke(cr, Palette::White, 0.8);
            for (const auto& d : {std::pair{4.0, 8.0}, std::pair{6.5, 4.0}}) {
                cairo_move_to(cr, d.first, d.second - 2.5);
                cairo_curve_to(cr, d.first + 1.8, d.second, d.first + 1.2, d.second + 1.6, d.first, d.second + 1.6);
                cairo_curve_to(cr, d.first - 1.2, d.second + 1.6, d.first - 1.8, d.second, d.first, d.second - 2.5);
                Fill(cr, Hex(0x8fd0ff));
            }
        }
        if (k == 22) { // a little "z"
            cairo_move_to(cr, 22, 9);
            cairo_line_to(cr, 26, 9);
            cairo_line_to(cr, 22, 13);
            cairo_line_to(cr, 26, 13);
            Stroke(cr, Hex(0xbfd8ff), 1.1);
        }
    }
    pic.Harden();
    pic.Outline(Palette::Ink);
}

void DrawKaedeSheet(Picture& pic)
{
    for (int k = 0; k < pic.Cells(); ++k) {
        Pen cr(pic.Cell(k));
        DrawKaede(cr, k);
    }
    pic.Harden();
    pic.Outline(Palette::Ink);
}

} // namespace Assetgen::Images
