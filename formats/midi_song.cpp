/*
 * Turns the tracks of a MIDI file into one list of messages timed in seconds. ReadTrack appends
 * each track's messages and tempo changes to a shared list, stamped with absolute ticks;
 * ParseMidiSong sorts that list by tick and walks it once, converting ticks to seconds with the
 * tempo in force. The song receives events only after every track has been read, so a broken track
 * leaves it empty. MidiFileComplete is a separate check that walks chunk lengths alone.
 */
#include "formats/midi_song.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"

namespace Platform {

namespace {

constexpr double DefaultTempo = 500000.0; // microseconds per quarter note: 120 beats a minute

// One message of a track before the tempo map is applied; tempo changes ride along as status 0xFF.
struct TickEvent {
    std::uint64_t tick;
    MidiEvent event;
    // Microseconds per quarter note when the status is 0xFF; 0 and unused for channel messages.
    std::uint32_t tempo;
};

// Reads one track chunk's events from bytes[at, end) into `out`; its end-of-track tick into `endTick`.
bool ReadTrack(const unsigned char* bytes, std::size_t at, std::size_t end, std::vector<TickEvent>& out,
               std::uint64_t& endTick)
{
    std::size_t p = at;
    // Seven bits a byte, high group first, with the top bit set on all but the last: 0x81 0x48
    // gives 1 * 128 + 72 = 200. A fourth byte that still has its top bit set is refused.
    auto readVariable = [&](std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (p >= end)
                return false;
            const unsigned char b = bytes[p++];
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    bool ended = false;
    while (p < end && !ended) {
        std::uint32_t delta;
        if (!readVariable(delta))
            return false;
        tick += delta;
        if (p >= end)
            return false;
        // A byte below 0x80 is already the first data byte of a message that repeats the last
        // channel status, so p stays on it.
        std::uint8_t status = bytes[p];
        if (status & 0x80)
            ++p;
        else if (running)
            status = running;
        else
            return false;
        if (status == 0xFF) {
            if (p >= end)
                return false;
            const std::uint8_t type = bytes[p++];
            std::uint32_t length;
            // Compared with what remains rather than added to p, so a huge length cannot wrap past
            // the test.
            if (!readVariable(length) || length > end - p)
                return false;
            if (type == 0x51 && length == 3)
                out.push_back({tick, {0xFF, 0, 0}, ReadBigEndian(bytes + p, 3)});
            // Reading stops here even if the chunk has bytes left. A chunk that runs out without
            // this event is accepted too, and ends at its last tick.
            if (type == 0x2F)
                ended = true;
            p += length;
        } else if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length;
            if (!readVariable(length) || length > end - p)
                return false;
            p += length;
        } else if (status >= 0x80 && status < 0xF0) {
            running = status;
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
            // channel messages two.
            const std::size_t dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (dataBytes > end - p)
                return false;
            const std::uint8_t d1 = bytes[p] & 0x7F;
            const std::uint8_t d2 = dataBytes == 2 ? (bytes[p + 1] & 0x7F) : 0;
            p += dataBytes;
            out.push_back({tick, {status, d1, d2}, 0});
        } else {
            return false;
        }
    }
    endTick = tick;
    return true;
}

} // namespace

bool MidiFileComplete(const unsigned char* bytes, std::size_t size)
{
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0)
        return false;
    const std::uint32_t headerLength = ReadBigEndian(bytes + 4, 4);
    if (headerLength < 6 || headerLength > size - 8)
        return false;
    const std::uint32_t tracks = ReadBigEndian(bytes + 10, 2);
    if (tracks == 0)
        return false;
    std::size_t at = 8 + headerLength;
    // Chunks of other types may stand between the tracks; each must fit too.
    for (std::uint32_t found = 0; found < tracks;) {
        // The checks keep at no greater than size, so this unsigned subtraction cannot wrap.
        if (size - at < 8)
            return false;
        const std::uint32_t length = ReadBigEndian(bytes + at + 4, 4);
        if (length > size - at - 8)
            return false;
        if (std::memcmp(bytes + at, "MTrk", 4) == 0)
            ++found;
        at += 8 + length;
    }
    return true;
}

bool ParseMidiSong(const unsigned char* bytes, std::size_t size, MidiSong& song)
{
    song = MidiSong();
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0 || ReadBigEndian(bytes + 4, 4) < 6)
        return false;
    const std::uint32_t format = ReadBigEndian(bytes + 8, 2);
    const std::uint32_t trackCount = ReadBigEndian(bytes + 10, 2);
    const std::uint32_t division = ReadBigEndian(bytes + 12, 2);
    if (format > 1 || trackCount == 0 || division == 0 || (division & 0x8000))
        return false;

    std::vector<TickEvent> all;
    std::uint64_t endTick = 0;
    // Positions are 64-bit, so adding a 32-bit chunk length cannot overflow before it is compared
    // with size.
    std::uint64_t pos = 8 + std::uint64_t(ReadBigEndian(bytes + 4, 4));
    for (std::uint32_t t = 0; t < trackCount; ++t) {
        if (pos + 8 > size || std::memcmp(bytes + pos, "MTrk", 4) != 0)
            return false;
        const std::uint64_t end = pos + 8 + ReadBigEndian(bytes + pos + 4, 4);
        if (end > size)
            return false;
        std::uint64_t trackEnd = 0;
        if (!ReadTrack(bytes, std::size_t(pos + 8), std::size_t(end), all, trackEnd))
            return false;
        endTick = std::max(endTick, trackEnd);
        pos = end;
    }
    // Stable, so events on the same tick keep track order: a tempo change in the first track comes
    // before the notes of later tracks on that tick.
    std::stable_sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });

    // Ticks to seconds through the tempo map.
    double tempo = DefaultTempo;
    std::uint64_t lastTick = 0;
    double lastSeconds = 0.0;
    // Counts from the last tempo change. With 480 ticks a quarter note at the default tempo, tick
    // 960 gives 960 * 500000 / 1e6 / 480 = 1 second.
    auto toSeconds = [&](std::uint64_t tick) { return lastSeconds + double(tick - lastTick) * tempo / 1e6 / division; };
    song.events.reserve(all.size());
    for (const TickEvent& e : all) {
        if (e.event.status == 0xFF) {
            // The time of the change is worked out with the old tempo, so this must come before
            // lastTick and tempo are replaced.
            lastSeconds = toSeconds(e.tick);
            lastTick = e.tick;
            tempo = e.tempo ? e.tempo : DefaultTempo;
            continue;
        }
        song.events.push_back({toSeconds(e.tick), e.event});
    }
    // No event lies beyond endTick, so the subtraction inside toSeconds stays non-negative here as
    // well.
    song.endSeconds = toSeconds(endTick);
    return true;
}

} // namespace Platform
