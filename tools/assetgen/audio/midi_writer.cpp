/*
 * Builds a complete MIDI file in memory from a Song and writes it to disk at the end. Events are
 * gathered per track with absolute ticks, then PutTrack sorts them and turns the ticks into the
 * gaps the format stores. The conductor track comes first, carrying title, meter, tempo and
 * section markers, and the instrument tracks follow in the order of song.tracks. A note that would
 * end after song.endTick stops the work before the output file is opened, so an existing file is
 * left as it was.
 */
#include "audio/midi_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>

namespace Assetgen {

namespace {

// The tick is absolute, and bytes holds the message without its delta time, which PutTrack adds.
struct Event {
    std::uint32_t tick;
    int order; // at one tick: note-offs, then controls, then note-ons
    std::vector<std::uint8_t> bytes;
};

// MIDI's variable-length number: seven bits per byte, high group first, with the top bit set on
// every byte but the last. The groups come out lowest first, so they are buffered and emitted
// backwards: 200 becomes 0x81 0x48. Zero still gives one byte, and five bytes hold any 32-bit
// value.
void PutVar(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t buffer[5];
    int n = 0;
    buffer[n++] = value & 0x7F;
    while (value >>= 7)
        buffer[n++] = std::uint8_t(0x80 | (value & 0x7F));
    while (n)
        out.push_back(buffer[--n]);
}

void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

std::vector<std::uint8_t> Meta(std::uint8_t type, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes = {0xFF, type};
    PutVar(bytes, std::uint32_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// One MTrk chunk; the end-of-track lands exactly on endTick.
void PutTrack(std::vector<std::uint8_t>& file, std::vector<Event> events, std::uint32_t endTick)
{
    // Stability matters: events equal in tick and order keep the order they were added, so bank
    // select stays ahead of the program change. Note-offs sort before note-ons, so a repeated
    // pitch is not silenced by the end of its predecessor.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
    });
    std::vector<std::uint8_t> data;
    std::uint32_t last = 0;
    for (const Event& e : events) {
        PutVar(data, e.tick - last);
        data.insert(data.end(), e.bytes.begin(), e.bytes.end());
        last = e.tick;
    }
    // The subtraction is unsigned, so no event may lie beyond endTick or the gap would wrap to a
    // huge value.
    PutVar(data, endTick - last);
    data.insert(data.end(), {0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The chunk length counts the end-of-track bytes too, which is why data is finished before the
    // header is written.
    PutBig(file, std::uint32_t(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
}

} // namespace

bool WriteMidi(const std::filesystem::path& path, const Song& song, const char* title)
{
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
    PutBig(file, 6, 4);
    PutBig(file, 1, 2);
    PutBig(file, std::uint32_t(song.tracks.size() + 1), 2);
    PutBig(file, TicksPerQuarter, 2);

    // The tempo event holds microseconds per quarter in three bytes: 120 gives 500000, stored as
    // 07 A1 20.
    const std::uint32_t microsPerQuarter = std::uint32_t(std::lround(60e6 / song.tempo));
    // The meter event stores the lower figure as a power of two, so 8 is written as 3.
    int log2Bottom = 0;
    while ((1 << log2Bottom) < song.meterBottom)
        ++log2Bottom;
    const int clocksPerClick = song.meterBottom == 8 ? 36 : 24; // a dotted quarter beat in 6/8
    std::vector<Event> conductor = {
        {0, 0, Meta(0x03, Text(title))},
        {0, 0, Meta(0x58, {std::uint8_t(song.meterTop), std::uint8_t(log2Bottom), std::uint8_t(clocksPerClick), 8})},
        {0, 0,
         Meta(0x51, {std::uint8_t(microsPerQuarter >> 16), std::uint8_t(microsPerQuarter >> 8),
                     std::uint8_t(microsPerQuarter)})}};
    // A marker names each section and the tracks that carry its tune: "chorus; melody: flute glock".
    for (const SongSection& section : song.sections) {
        std::string text = section.name;
        // melodyTracks holds indices into song.tracks, so the names are looked up here.
        for (std::size_t i = 0; i < section.melodyTracks.size(); ++i)
            text += (i ? " " : "; melody: ") + song.tracks[std::size_t(section.melodyTracks[i])].name;
        conductor.push_back({section.start, 1, Meta(0x06, Text(text))});
    }
    PutTrack(file, conductor, song.endTick);

    const std::uint32_t bar = song.BarTicks();
    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        const SongTrack& track = song.tracks[t];
        const std::uint8_t ch = std::uint8_t(track.channel & 0x0F);
        // Channel 9, counted from zero, is the General MIDI percussion channel.
        const bool drums = ch == 9;
        // clang-format off
        std::vector<Event> events = {
            {0, 1, Meta(0x03, Text(track.name))},
            {0, 1, {std::uint8_t(0xB0 | ch), 0, 0}},  // bank 0: the General MIDI sounds
            {0, 1, {std::uint8_t(0xB0 | ch), 32, 0}},
            {0, 1, {std::uint8_t(0xC0 | ch), std::uint8_t(track.program)}},
            {0, 1, {std::uint8_t(0xB0 | ch), 7, std::uint8_t(track.volume)}},
            {0, 1, {std::uint8_t(0xB0 | ch), 10, std::uint8_t(track.pan)}},
            {0, 1, {std::uint8_t(0xB0 | ch), 91, std::uint8_t(drums ? 20 : 50)}}, // a little room, not a hall
            {0, 1, {std::uint8_t(0xB0 | ch), 93, 0}},
        };
        // clang-format on
        for (const SongNote& note : song.notes) {
            if (note.track != int(t))
                continue;
            // Detached a little so repeated notes speak; drums are hits, not held.
            const std::uint32_t gap = drums ? 0 : std::min<std::uint32_t>(note.length / 8, 40);
            // A 480-tick note sounds for 440 ticks and a 240-tick note for 210, while a drum hit
            // lasts 120 at most.
            const std::uint32_t length = drums ? std::min<std::uint32_t>(note.length, 120) : note.length - gap;
            const int accent = note.start % bar == 0 ? 10 : 0; // lean on the downbeat
            // The lower limit is 1 because a note-on with velocity 0 means note-off.
            const std::uint8_t velocity = std::uint8_t(std::clamp(note.velocity + accent, 1, 127));
            events.push_back({note.start, 2, {std::uint8_t(0x90 | ch), std::uint8_t(note.pitch), velocity}});
            events.push_back({note.start + length, 0, {std::uint8_t(0x80 | ch), std::uint8_t(note.pitch), 0}});
            if (note.start + length > song.endTick) {
                std::fprintf(stderr, "assetgen: %s: a note outlasts the loop\n", path.string().c_str());
                return false;
            }
        }
        PutTrack(file, events, song.endTick);
    }

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // A stream that failed to open stays failed through the write, so this test reports that case
    // as well.
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace Assetgen
