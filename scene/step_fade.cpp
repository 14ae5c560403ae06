/*
 * Fades each line by its shown flag; a full fade takes 32 calls, the last step clamped.
 */
#include "scene/step_fade.h"

namespace Scene {

void StepFade(const bool* shown, int* alpha, int n)
{
    for (int j = 0; j < n; ++j) {
        alpha[j] += shown[j] ? 8 : -8;
        if (alpha[j] > 255)
            alpha[j] = 255;
        else if (alpha[j] < 0)
            alpha[j] = 0;
    }
}

} // namespace Scene
