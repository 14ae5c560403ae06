// Turning the desktop's looping playback into a file a plain player loops. The desktop plays a piece
// and, on the very sample of its end-of-track, starts it again while the last notes and the reverb of
// the pass before still ring. The file holds the first pass and then the second one up to the moment
// that ring-out has died away (`start` frames into it); the player loops from `start` to
// `start + period`. Just before the loop end the file fades into what precedes `start`, so that jump
// lands on a continuous signal: the synthesiser's effects never repeat sample for sample from one
// pass to the next, so the two sides of the jump would not meet by themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MusicRender {

// Frames until a ring-out falls silent: past the returned frame no sample of `pcm` (interleaved
// stereo, `frames` long) is louder than `threshold`.
std::size_t RingOutFrames(const std::int16_t* pcm, std::size_t frames, int threshold);

struct LoopFile {
    std::vector<std::int16_t> pcm; // interleaved stereo
    std::size_t loopStart = 0, loopEnd = 0;
};

// `looping` holds at least start + period frames of the looping playback, `period` frames a pass.
// The file is those frames, their last `fade` frames faded into the `fade` frames before `start`,
// then `margin` frames of what follows the loop end in the loop (the start of the loop again), so an
// encoder sees the music go on there. Needs fade <= start and start + margin <= period.
LoopFile MakeLoopFile(const std::int16_t* looping, std::size_t period, std::size_t start, std::size_t fade,
                      std::size_t margin);

} // namespace MusicRender
