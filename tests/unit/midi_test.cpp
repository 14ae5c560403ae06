// The MIDI reader and sequencer on their own: tempo map, message order, broken files, and the frames on
// which messages and the loop fall.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/midi_sequencer.h"
#include "formats/midi_song.h"

namespace {

using Platform::MidiEvent;
using Platform::MidiSequencer;
using Platform::MidiSong;

// Gives the lowest `bytes` bytes of `value`, most significant first, as MIDI files store their
// numbers: Big(96, 2) gives 0x00 0x60. Higher bits are dropped.
std::string Big(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char(value >> (8 * i) & 0xFF);
    return out;
}
// The 6 is the length of what follows in the chunk: three numbers of two bytes each.
std::string Header(int format, int tracks, int division)
{
    return "MThd" + Big(6, 4) + Big(format, 2) + Big(tracks, 2) + Big(division, 2);
}
// The length is taken from `body`, so it always agrees with the contents. A test that needs a
// wrong length has to build the chunk by hand.
std::string Track(const std::string& body) { return "MTrk" + Big(std::uint32_t(body.size()), 4) + body; }
// The length 3 is given because the last byte is zero and would otherwise be taken for the end of
// the literal. The delta time is not included: a well-formed track has to put one in front.
const std::string EndOfTrack("\xFF\x2F\x00", 3);

// The size is passed along with the bytes, since zero bytes are ordinary contents here.
bool Parse(const std::string& file, MidiSong& song)
{
    return Platform::ParseMidiSong(reinterpret_cast<const unsigned char*>(file.data()), file.size(), song);
}

// 96 ticks a quarter; a tempo of 0.5 s a quarter, 0.25 s from tick 192.
// Track 0: the tempo changes and a controller at tick 192; ends at tick 384 (1.5 s).
// Track 1: program, note on; running status note off by velocity 0 at 96; note off at 192; pitch bend
// and a system exclusive message at 288; ends there.
std::string TwoTrackFile()
{
    // 0x81 0x40 is a delta in two bytes of seven bits each: 1 * 128 + 64 = 192. It stands once
    // before the second tempo and once before the end, so the track ends at tick 384: two quarters
    // of 0.5 s and two of 0.25 s make 1.5 s.
    const std::string conductor = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) +     // 500000
                                  std::string("\x81\x40\xFF\x51\x03\x03\xD0\x90", 8) + // +192: 250000
                                  std::string("\x00\xB0\x07\x64", 4) + std::string("\x81\x40", 2) + EndOfTrack;
    // 0x60 is a delta of 96 ticks. The message after the first one has no status byte of its own
    // and takes over 0x90 from the note on before it.
    const std::string part = std::string("\x00\xC0\x05", 3) + std::string("\x00\x90\x3C\x64", 4) +
                             std::string("\x60\x3C\x00", 3) + std::string("\x60\x80\x3E\x40", 4) +
                             std::string("\x60\xE0\x00\x40", 4) + std::string("\x00\xF0\x02\x01\xF7", 5) +
                             std::string("\x00", 1) + EndOfTrack;
    return Header(1, 2, 96) + Track(conductor) + Track(part);
}

// Tempo changes and the system exclusive message take effect or are passed over without becoming
// events, so six are left. The pitch bend at tick 288 falls on 1.0 s plus one quarter of 0.25 s.
TEST(MidiSong, TempoMapAndOrderAcrossTracks)
{
    MidiSong song;
    ASSERT_TRUE(Parse(TwoTrackFile(), song));
    struct Expected {
        double seconds;
        int status, data1, data2;
        // clang-format off
    } expected[] = {
        {0.0, 0xC0, 5, 0}, {0.0, 0x90, 0x3C, 0x64}, {0.5, 0x90, 0x3C, 0}, {1.0, 0xB0, 7, 0x64}, // track 0 first
        {1.0, 0x80, 0x3E, 0x40}, {1.25, 0xE0, 0, 0x40},
    };
    // clang-format on
    ASSERT_EQ(song.events.size(), std::size(expected));
    // The sizes were asserted equal above, so the index stays inside both lists.
    for (std::size_t i = 0; i < song.events.size(); ++i) {
        const auto& e = song.events[i];
        EXPECT_DOUBLE_EQ(e.seconds, expected[i].seconds) << i;
        EXPECT_EQ(e.event.status, expected[i].status) << i;
        EXPECT_EQ(e.event.data1, expected[i].data1) << i;
        EXPECT_EQ(e.event.data2, expected[i].data2) << i;
    }
    // The later of the two track ends counts: track 1 is over at 1.25 s, track 0 at 1.5 s.
    EXPECT_DOUBLE_EQ(song.endSeconds, 1.5);
}

TEST(MidiSong, BrokenFilesAreRefused)
{
    const std::string note("\x00\x90\x3C\x64", 4);
    // `what` only labels a failure. In the table, 0xE728 has its top bit set, which means timing
    // by frames per second instead of ticks a quarter, and the long meta message announces 16
    // bytes where its track has one left.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"not MIDI", "RIFF0000WAVEfmt " + Track(EndOfTrack)},
        {"header chunk too short", "MThd" + Big(5, 4) + Big(0, 2) + Big(1, 2) + Big(96, 1) + Track(EndOfTrack)},
        {"format 2", Header(2, 1, 96) + Track(EndOfTrack)},
        {"frames per second timing", Header(0, 1, 0xE728) + Track(EndOfTrack)},
        {"no tracks", Header(0, 0, 96)},
        {"zero division", Header(0, 1, 0) + Track(EndOfTrack)},
        {"second track missing", Header(1, 2, 96) + Track(note + EndOfTrack)},
        {"track longer than the file", Header(0, 1, 96) + "MTrk" + Big(100, 4) + note + EndOfTrack},
        {"running status before any status", Header(0, 1, 96) + Track(std::string("\x00\x3C\x64", 3) + EndOfTrack)},
        {"delta of five bytes", Header(0, 1, 96) + Track(std::string("\x81\x81\x81\x81\x01\x90\x3C\x64", 8))},
        {"meta longer than its track", Header(0, 1, 96) + Track(std::string("\x00\xFF\x01\x10\x41", 5))},
        {"note cut short", Header(0, 1, 96) + Track(std::string("\x00\x90\x3C", 3))},
        {"system common message", Header(0, 1, 96) + Track(std::string("\x00\xF2\x00\x00", 4) + EndOfTrack)},
    };
    for (const Case& c : cases) {
        MidiSong song;
        // A leftover value, so that the 0.0 expected below shows that a refused file resets the
        // song.
        song.endSeconds = 9.0;
        EXPECT_FALSE(Parse(c.file, song)) << c.what;
        EXPECT_TRUE(song.events.empty()) << c.what;
        EXPECT_EQ(song.endSeconds, 0.0) << c.what;
    }
}

TEST(MidiFileComplete, EveryAnnouncedChunkMustFit)
{
    // Header (format 0, one track, 96 ticks) and one track holding only its end.
    const std::string header = Header(0, 1, 96);
    const std::string track = Track(std::string("\x00", 1) + EndOfTrack);
    // Eight bytes of chunk header and the two announced bytes "ab"; the explicit size keeps the
    // zeros.
    const std::string junk("JUNK\0\0\0\2ab", 10);
    auto complete = [](const std::string& s) {
        return Platform::MidiFileComplete(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    EXPECT_TRUE(complete(header + track));
    EXPECT_TRUE(complete(header + junk + track)) << "other chunks between are passed over";
    // The whole track chunk is 12 bytes, 8 of header and 4 of body, so just its last byte is gone.
    EXPECT_FALSE(complete(header + track.substr(0, 11))) << "track cut short";
    EXPECT_FALSE(complete(header)) << "announced track missing";
    EXPECT_FALSE(complete(Header(0, 0, 96) + track)) << "no tracks";
    EXPECT_FALSE(complete(std::string("MThd\0\0\0\5\0\0\0\1\0", 13) + track)) << "header too short";
    // The largest length four bytes can hold: added to a 32-bit position it would wrap round and
    // seem to fit.
    EXPECT_FALSE(complete(std::string("MThd\xFF\xFF\xFF\xFF\0\0\0\1\0\x60", 14) + track))
        << "header longer than the file";
    EXPECT_FALSE(complete("RIFF0000WAVEfmt ")) << "not MIDI";
    EXPECT_FALSE(complete(""));
}

// Notes what reaches it and on which rendered frame.
class RecordingSink : public Platform::MidiSink {
public:
    // The frame is read through the pointer when the message arrives, so an entry such as "500:90"
    // tells how many frames had been rendered by then.
    void Send(const MidiEvent& e) override { log.push_back(std::to_string(*frame) + ":" + Hex(e.status)); }
    void EndOfPiece() override { log.push_back(std::to_string(*frame) + ":end"); }
    // Two digits, for values from 0 to 255 only; a larger one would index past the digits.
    static std::string Hex(int v)
    {
        const char* digits = "0123456789ABCDEF";
        return {digits[v >> 4], digits[v & 15]};
    }
    // Has to point at the caller's counter before the first message arrives; Play sets it to its
    // own.
    const long* frame = nullptr;
    std::vector<std::string> log;
};

// Renders `total` frames in pieces of at most `piece`, as an audio callback would.
std::vector<std::string> Play(MidiSequencer& sequencer, long total, int piece, int& largestStep)
{
    RecordingSink sink;
    long rendered = 0;
    sink.frame = &rendered;
    largestStep = 0;
    while (rendered < total) {
        // Advance may return fewer frames than asked for, so that the next message starts a new
        // step: asked for 400 at frame 400, it stops after 100 because a message is due at 500.
        const int step = sequencer.Advance(int(std::min<long>(piece, total - rendered)), sink);
        EXPECT_GE(step, 1);
        largestStep = std::max(largestStep, step);
        // Counted only after Advance has returned, so messages sent during the call are logged
        // with the frame at which the step begins.
        rendered += step;
    }
    return sink.log;
}

TEST(MidiSequencer, MessagesAndTheLoopFallOnTheirExactFrames)
{
    MidiSong song;
    ASSERT_TRUE(Parse(TwoTrackFile(), song));
    MidiSequencer sequencer(song, 1000, true); // 1000 frames a second: frame = milliseconds
    EXPECT_EQ(sequencer.LoopFrames(), 1500u);
    int largest = 0;
    // One frame more than two loops: with 3000 the rendering would stop before the second end and
    // the third start are sent.
    const std::vector<std::string> log = Play(sequencer, 3001, 400, largest);
    const std::vector<std::string> expected = {
        "0:C0",    "0:90",    "500:90",  "1000:B0", "1000:80", "1250:E0", "1500:end", // no gap: the start again
        "1500:C0", "1500:90", "2000:90", "2500:B0", "2500:80", "2750:E0", "3000:end", "3000:C0", "3000:90",
    };
    EXPECT_EQ(log, expected);
    EXPECT_LE(largest, 400);
    // The ends at frames 1500 and 3000 each count as one loop.
    EXPECT_EQ(sequencer.LoopsDone(), 2);
    EXPECT_TRUE(sequencer.Playing());
}

TEST(MidiSequencer, APieceThatDoesNotLoopEndsOnce)
{
    MidiSong song;
    ASSERT_TRUE(Parse(TwoTrackFile(), song));
    MidiSequencer sequencer(song, 1000, false);
    int largest = 0;
    const std::vector<std::string> log = Play(sequencer, 5000, 512, largest);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "1500:end");
    // The six messages of the file and one end.
    EXPECT_EQ(log.size(), 7u);
    EXPECT_FALSE(sequencer.Playing());
    EXPECT_EQ(sequencer.LoopsDone(), 0);
    RecordingSink sink;
    // Even with nothing left to play the full count comes back, so a caller's rendering loop keeps
    // moving.
    EXPECT_EQ(sequencer.Advance(300, sink), 300) << "silence after the end";
    EXPECT_TRUE(sink.log.empty());
}

// A file may put its end days away; the frame counter stops at its end instead of overflowing.
TEST(MidiSequencer, AnEndBeyondTheFrameCounterStaysAtItsEnd)
{
    const std::string slow("\x00\xFF\x51\x03\xFF\xFF\xFF", 7); // 16.7 s a quarter
    const std::string far("\xFF\xFF\xFF\x7F", 4);              // the longest delta there is
    MidiSong song;
    // With one tick a quarter, the delta of 268435455 ticks lasts about 4.5 billion seconds. At
    // 48000 frames a second that is far more than 32 bits can count.
    ASSERT_TRUE(Parse(Header(0, 1, 1) + Track(slow + std::string("\x00\x90\x3C\x64", 4) + far + EndOfTrack), song));
    MidiSequencer sequencer(song, 48000, true);
    EXPECT_EQ(sequencer.LoopFrames(), 0xFFFFFFFFu);
    int largest = 0;
    const std::vector<std::string> log = Play(sequencer, 100000, 4096, largest);
    // Neither an end nor a second start may show up within these 100000 frames.
    EXPECT_EQ(log, std::vector<std::string>{"0:90"});
}

TEST(MidiSong, TheGamesPiecesReadWhole)
{
    for (const char* name : {"morobito_l.mid", "jinglebells_l.mid", "kiyosi_l.mid"}) {
        // The path is relative to the working folder. If the file cannot be opened, `bytes` stays
        // empty.
        std::ifstream in(std::string("Resource/sound/") + name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        MidiSong song;
        ASSERT_TRUE(Parse(bytes, song)) << name << " (run in the build folder)";
        EXPECT_GT(song.events.size(), 100u) << name;
        // Events are in order of time, so checking the last one covers them all.
        EXPECT_LE(song.events.back().seconds, song.endSeconds) << name;
    }
}

} // namespace
