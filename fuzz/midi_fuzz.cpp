// libFuzzer target: the MIDI reader and sequencer that play the game's music. A file the reader takes
// must give messages in time order within the piece; the sequencer must then always move on (at least
// one frame, at most what was asked) and send only channel messages, looping or not.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "formats/midi_sequencer.h"
#include "formats/midi_song.h"

namespace {

class CheckingSink : public Platform::MidiSink {
public:
    void Send(const Platform::MidiEvent& e) override
    {
        if (e.status < 0x80 || e.status >= 0xF0 || e.data1 > 0x7F || e.data2 > 0x7F)
            std::abort();
        ++sent;
    }
    void EndOfPiece() override { ++ends; }
    long sent = 0;
    long ends = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool complete = Platform::MidiFileComplete(data, size);
    Platform::MidiSong song;
    if (!Platform::ParseMidiSong(data, size, song))
        return 0;
    if (!complete)
        std::abort(); // everything the reader takes, the cheap check takes too
    double last = 0.0;
    for (const Platform::MidiSongEvent& e : song.events) {
        if (!std::isfinite(e.seconds) || e.seconds < last || e.seconds > song.endSeconds)
            std::abort();
        last = e.seconds;
    }
    for (const bool loops : {false, true}) {
        Platform::MidiSequencer sequencer(song, 44100, loops);
        CheckingSink sink;
        // Long strides reach the end of even a slow piece; a bounded number of calls keeps it quick.
        for (int call = 0; call < 4 * int(song.events.size()) + 16; ++call) {
            const int asked = call % 3 == 0 ? 1 : 1 << 28;
            const int step = sequencer.Advance(asked, sink);
            if (step < 1 || step > asked)
                std::abort();
        }
        if (sink.sent > 4 * long(song.events.size()) + 16 && !loops)
            std::abort(); // a piece that does not loop sends each message once
    }
    return 0;
}
