/*
 * Parses a Standard MIDI File into tracks of channel events, with tempo, meter and markers
 * gathered for the whole file. ReadMidiFile loads all the bytes, then walks the track chunks in
 * order, turning delta times into absolute ticks. Big reads the fixed-width numbers, and its
 * bounds-checked access throws into ReadMidiFile's catch, which answers with an empty MidiFile.
 */
#include "midi_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace AssetTests {

namespace {

// Most significant byte first: 01 E0 gives 480. Four bytes are the most that fit the result.
std::uint32_t Big(const std::vector<std::uint8_t>& b, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | b.at(at + i);
    return v;
}

} // namespace

std::uint64_t MidiFile::End() const
{
    std::uint64_t end = 0;
    for (const MidiTrack& t : tracks)
        end = std::max(end, t.end);
    return end;
}

MidiFile ReadMidiFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MidiFile m;
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd")
        return {};
    try {
        m.format = int(Big(b, 8, 2));
        m.division = int(Big(b, 12, 2));
        const int tracks = int(Big(b, 10, 2));
        // The first track follows the header's declared length, so a header longer than the usual
        // 6 bytes is skipped correctly.
        std::size_t pos = 8 + Big(b, 4, 4);
        for (int t = 0; t < tracks; ++t) {
            if (std::string(b.begin() + long(pos), b.begin() + long(pos) + 4) != "MTrk")
                return {};
            const std::size_t end = pos + 8 + Big(b, pos + 4, 4);
            std::size_t p = pos + 8;
            MidiTrack track;
            std::uint64_t tick = 0;
            std::uint8_t running = 0;
            std::map<int, int> sounding; // channel * 128 + key -> count
            // Variable-length number, 7 bits per byte, high bit set on all but the last: 81 48
            // gives 1 * 128 + 72 = 200.
            auto var = [&] {
                std::uint32_t v = 0;
                std::uint8_t c;
                do
                    v = v << 7 | ((c = b.at(p++)) & 0x7F);
                while (c & 0x80);
                return v;
            };
            bool ended = false;
            while (p < end && !ended) {
                tick += var();
                // A byte below 0x80 is already data: it stays unread and the previous channel
                // status applies again (running status).
                std::uint8_t status = b.at(p);
                if (status & 0x80)
                    ++p;
                else
                    status = running;
                if (status == 0xFF) {
                    const std::uint8_t type = b.at(p++);
                    const std::uint32_t len = var();
                    const std::string text(b.begin() + long(p), b.begin() + long(p + len));
                    if (type == 0x51)
                        m.tempo = Big(b, p, 3);
                    // The denominator is stored as a power of two: 6/8 arrives as 6 and 3.
                    if (type == 0x58)
                        m.meterTop = b.at(p), m.meterBottom = 1u << b.at(p + 1);
                    if (type == 0x03)
                        track.name = text;
                    if (type == 0x06)
                        m.markers.push_back({tick, text});
                    if (type == 0x2F)
                        ended = true, track.end = tick;
                    p += len;
                } else if (status == 0xF0 || status == 0xF7) {
                    p += var();
                } else {
                    running = status;
                    const int kind = status & 0xF0;
                    const bool oneByte = kind == 0xC0 || kind == 0xD0;
                    const MidiEvent e{tick, status, b.at(p), oneByte ? std::uint8_t(0) : b.at(p + 1)};
                    p += oneByte ? 1 : 2;
                    track.events.push_back(e);
                    const int key = (status & 0x0F) * 128 + e.data1;
                    // A note-on with velocity 0 counts as a note-off.
                    if (kind == 0x90 && e.data2 > 0)
                        ++sounding[key];
                    else if (kind == 0x80 || kind == 0x90)
                        --sounding[key];
                }
            }
            // A track without an end-of-track event rejects the whole file.
            if (!ended)
                return {};
            // Counts channel and key pairs left unbalanced, not single notes; a surplus note-off
            // counts too.
            for (const auto& [key, count] : sounding)
                track.hangingNotes += count != 0;
            m.tracks.push_back(std::move(track));
            pos = end;
        }
    } catch (const std::out_of_range&) {
        return {};
    }
    return m;
}

} // namespace AssetTests
