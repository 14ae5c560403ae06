/*
 * Converts event times to frames on demand and steps a frame counter towards the next event or the
 * end. Advance sends what is due before it tests for the end, so messages on the end frame go out
 * before EndOfPiece.
 */
#include "formats/midi_sequencer.h"

#include <algorithm>

namespace Platform {

MidiSequencer::MidiSequencer(const MidiSong& song_, int sampleRate_, bool loops_)
    : song(&song_), sampleRate(sampleRate_), loops(loops_)
{
    // At least one frame, so that after a jump back position 0 lies before the end and the loop in
    // Advance stops.
    endFrame = std::max<std::uint32_t>(FrameOf(song_.endSeconds), 1);
}

std::uint32_t MidiSequencer::FrameOf(double seconds) const
{
    const double frame = seconds * sampleRate + 0.5;
    // A hostile file can place its end days away: past the counter's range is "never"
    // (DIFFERENCES.md D12).
    if (!(frame < 4294967295.0))
        return 0xFFFFFFFFu;
    return frame > 0.0 ? std::uint32_t(frame) : 0;
}

int MidiSequencer::Advance(int maxFrames, MidiSink& sink)
{
    if (!Playing())
        return maxFrames;
    const std::vector<MidiSongEvent>& events = song->events;
    for (;;) {
        while (nextEvent < events.size() && FrameOf(events[nextEvent].seconds) <= position)
            sink.Send(events[nextEvent++].event);
        if (position < endFrame)
            break;
        sink.EndOfPiece();
        if (!loops) {
            finished = true;
            return maxFrames;
        }
        position = 0;
        nextEvent = 0;
        ++loopsDone;
    }
    std::uint32_t until = endFrame;
    if (nextEvent < events.size())
        until = std::min(until, FrameOf(events[nextEvent].seconds));
    // Everything due at position has been sent and position is below endFrame, so the difference
    // is at least 1.
    const std::uint32_t step = std::min<std::uint32_t>(std::uint32_t(maxFrames), until - position);
    position += step;
    return int(step);
}

} // namespace Platform
