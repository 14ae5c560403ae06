// The cast, drawn as vector figures in their sprite cell's own coordinates (facing right), so
// the sprite sheets and the big pictures (title, staff roll) share one look.
#pragma once

#include <cairo.h>

namespace Assetgen::Images {

enum class Face { Smile, Open, Closed, Happy, Swirl, Wide, Angry, Wink, Sleep };

// Toki: a quick girl in a green coat and red scarf. 32x32 box, feet on row 30.
struct TokiPose {
    double bob = 0;                         // body raised (-) or lowered (+), pixels
    double lean = 0;                        // body tilt, radians, + forward
    double legFront = 0, legBack = 0;       // leg swing from vertical, radians, + forward
    double kneeFront = 0, kneeBack = 0;     // knee bend, radians
    double armFront = 0.35, armBack = -0.3; // arm swing from hanging, radians, + forward
    double hair = 0;                        // ponytail lift, -1..1
    double scarf = 0;                       // flutter phase
    Face face = Face::Smile;
};
void DrawToki(cairo_t* cr, const TokiPose& pose);

// Sylphie: a snow fairy in a round puffy coat, little wings. 64x64 box, feet on row 62.
struct SylphiePose {
    double bob = 0;
    double step = 0;  // -1..1: which foot is forward
    double wings = 0; // wing flap phase
    bool throwing = false;
    Face face = Face::Smile;
};
void DrawSylphie(cairo_t* cr, const SylphiePose& pose);

// A mimi: a round snow bunny with long ears. 32x32 box, sitting on row 30.
struct MimiPose {
    double cx = 16, cy = 21;                 // body centre
    double sx = 1, sy = 1;                   // squash and stretch
    double earLeft = -0.25, earRight = 0.25; // ear angles from straight up, radians
    double earLength = 10;
    bool armsUp = false;
    bool feet = true;
    Face face = Face::Smile;
    bool mouthOpen = false;
};
void DrawMimi(cairo_t* cr, const MimiPose& pose);

// Kaede, the girl Santa, on her sleigh behind one small reindeer. 128x64 box; phase 0..3.
void DrawKaede(cairo_t* cr, int phase);

} // namespace Assetgen::Images
