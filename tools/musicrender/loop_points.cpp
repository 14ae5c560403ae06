/*
 * Finds where a ring-out falls silent, and cuts a looping render into a file whose loop end runs
 * smoothly into its loop start. Frame u is samples 2u and 2u + 1.
 */
#include "loop_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MusicRender {

std::size_t RingOutFrames(const std::int16_t* pcm, std::size_t frames, int threshold)
{
    // Scanning from the back means a quiet gap between louder notes doesn't end the ring-out
    // early; zero frames give 0.
    for (std::size_t u = frames; u-- > 0;)
        if (std::abs(pcm[2 * u]) > threshold || std::abs(pcm[2 * u + 1]) > threshold)
            return u + 1;
    return 0;
}

LoopFile MakeLoopFile(const std::int16_t* looping, std::size_t period, std::size_t start, std::size_t fade,
                      std::size_t margin)
{
    LoopFile file;
    file.loopStart = start;
    file.loopEnd = start + period;
    file.pcm.assign(looping, looping + 2 * file.loopEnd);
    const double pi = std::acos(-1.0);
    // Raised-cosine weights that add up to one: what the two sides share passes through unchanged.
    for (std::size_t i = 0; i < fade; ++i) {
        // The half-frame offset keeps the weights symmetric: a fade of 2 gives about 0.15 and
        // 0.85.
        const double w = 0.5 - 0.5 * std::cos(pi * (double(i) + 0.5) / double(fade));
        for (int c = 0; c < 2; ++c) {
            std::int16_t& out = file.pcm[2 * (file.loopEnd - fade + i) + c];
            // With fade above start this unsigned index would wrap.
            const double into = looping[2 * (start - fade + i) + c];
            out = std::int16_t(std::clamp(std::lround((1.0 - w) * out + w * into), -32768L, 32767L));
        }
    }
    file.pcm.insert(file.pcm.end(), looping + 2 * start, looping + 2 * (start + margin));
    return file;
}

} // namespace MusicRender
