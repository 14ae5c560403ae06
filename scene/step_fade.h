// The fade and slide of timed text lines, shared by the attract demo and the staff roll.
#pragma once

namespace Scene {

// One frame of fading for n lines: alpha +8 while shown, -8 while hidden, kept within 0..255.
void StepFade(const bool* shown, int* alpha, int n);

// How far right of its place a line stands at this alpha: 31 px at 8, none at 255.
constexpr int SlideOffset(int alpha) { return (256 - alpha) / 8; }

} // namespace Scene
