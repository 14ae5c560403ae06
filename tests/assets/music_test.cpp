// The three pieces of music: their files, and their mix as the game plays them (through FluidSynth
// with the game's SoundFont and music gain), measured part by part.
#include "midi_file.h"
#include "music_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace AssetTests;

const char* const Pieces[] = {"morobito_l.mid", "jinglebells_l.mid", "kiyosi_l.mid"};

MidiFile Piece(const std::string& name) { return ReadMidiFile("Resource/sound/" + name); }

TEST(Music, GeneralMidiPiecesOfAMinuteOrTwoLoopingOnABarLine)
{
    for (const char* name : Pieces) {
        SCOPED_TRACE(name);
        const MidiFile m = Piece(name);
        ASSERT_TRUE(m.Valid());
        ASSERT_EQ(m.format, 1);
        ASSERT_GE(m.tracks.size(), 5u);
        const std::uint64_t end = m.End();
        int busyChannels = 0;
        std::map<int, int> notesPerChannel;
        for (const MidiTrack& t : m.tracks) {
            EXPECT_EQ(t.end, end) << t.name << ": every track ends on the loop point";
            EXPECT_EQ(t.hangingNotes, 0) << t.name;
            for (const MidiEvent& e : t.events)
                notesPerChannel[e.status & 0x0F] += (e.status & 0xF0) == 0x90 && e.data2;
        }
        for (const auto& [channel, notes] : notesPerChannel)
            busyChannels += notes >= 8;
        EXPECT_GE(busyChannels, 4) << "melody, harmony and bass at least";
        EXPECT_EQ(end % m.BarTicks(), 0u) << "the loop point is a bar line";
        EXPECT_GE(m.Seconds(end), 60.0);
        EXPECT_LE(m.Seconds(end), 120.0);
        ASSERT_FALSE(m.markers.empty()) << "sections are marked";
        EXPECT_EQ(m.markers.front().tick, 0u);
    }
}

// A section of a piece as its marker names it: "chorus; melody: flute glock".
struct Section {
    std::string name;
    std::uint64_t start, end; // ticks
    std::vector<int> melodyTracks;
};

std::vector<Section> Sections(const MidiFile& m)
{
    std::vector<Section> sections;
    for (std::size_t i = 0; i < m.markers.size(); ++i) {
        const std::string& text = m.markers[i].text;
        Section s{text.substr(0, text.find(';')),
                  m.markers[i].tick,
                  i + 1 < m.markers.size() ? m.markers[i + 1].tick : m.End(),
                  {}};
        if (const std::size_t at = text.find("; melody:"); at != std::string::npos) {
            std::istringstream names(text.substr(at + 9));
            for (std::string name; names >> name;)
                for (std::size_t t = 0; t < m.tracks.size(); ++t)
                    if (m.tracks[t].name == name)
                        s.melodyTracks.push_back(int(t));
        }
        sections.push_back(s);
    }
    return sections;
}

// The melody's notes (pitch and tick from the window's start) in [from, to), for comparing passages.
std::vector<std::pair<int, std::uint64_t>> TuneNotes(const MidiFile& m, const std::vector<int>& tracks,
                                                     std::uint64_t from, std::uint64_t to)
{
    std::vector<std::pair<int, std::uint64_t>> notes;
    for (int t : tracks)
        for (const MidiEvent& e : m.tracks[std::size_t(t)].events)
            if ((e.status & 0xF0) == 0x90 && e.data2 && e.tick >= from && e.tick < to)
                notes.push_back({e.data1 % 12, e.tick - from});
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

// After the loop point the player hears the first bars straight after the last ones: a piece that
// opens with the cadence it just closed on says the same thing twice.
TEST(Music, TheLoopDoesNotRepeatTheClosingCadence)
{
    for (const char* name : Pieces) {
        SCOPED_TRACE(name);
        const MidiFile m = Piece(name);
        ASSERT_TRUE(m.Valid());
        const std::vector<Section> sections = Sections(m);
        ASSERT_FALSE(sections.empty());
        const std::uint64_t span = 4 * m.BarTicks(), end = m.End();
        const auto closing = TuneNotes(m, sections.back().melodyTracks, end - span, end);
        const auto opening = TuneNotes(m, sections.front().melodyTracks, 0, span);
        ASSERT_FALSE(closing.empty());
        EXPECT_NE(opening, closing);
    }
}

// The character that runs in the snow gets sleigh bells on every beat.
TEST(Music, TokiPieceRingsSleighBellsOnTheBeat)
{
    const MidiFile m = Piece("jinglebells_l.mid");
    ASSERT_TRUE(m.Valid());
    std::vector<bool> rung(m.End() / std::uint64_t(m.division), false);
    for (const MidiTrack& t : m.tracks)
        for (const MidiEvent& e : t.events)
            if (e.status == 0x99 && e.data1 == 83 && e.data2 && e.tick % std::uint64_t(m.division) == 0)
                rung[e.tick / std::uint64_t(m.division)] = true;
    EXPECT_GE(double(std::count(rung.begin(), rung.end(), true)), 0.9 * double(rung.size()));
}

double Frequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Each piece as the game plays it: every track rendered alone (the synthesiser adds voices
// linearly, so their sum is the mix), then measured section by section.
TEST(Music, MixedForTheGameSoundFont)
{
    constexpr int Rate = 11025;   // enough for levels up to the melody's harmonics, and quick
    constexpr double Gain = 0.45; // the game's music gain
    MusicRenderer synth(Rate, Gain);
    ASSERT_TRUE(synth.Ready()) << "no SoundFont at " << synth.SoundFont();
    std::map<std::string, double> loudness;
    for (const char* name : Pieces) {
        SCOPED_TRACE(name);
        const MidiFile m = Piece(name);
        ASSERT_TRUE(m.Valid());
        const std::size_t tracks = m.tracks.size();
        std::vector<Stereo> solo(tracks);
        Stereo mix;
        for (std::size_t t = 0; t < tracks; ++t) {
            std::vector<bool> only(tracks, false);
            only[t] = true;
            solo[t] = synth.Render(m, only);
            mix.left.resize(solo[t].Size()), mix.right.resize(solo[t].Size());
            for (std::size_t i = 0; i < mix.Size(); ++i)
                mix.left[i] += solo[t].left[i], mix.right[i] += solo[t].right[i];
        }
        auto at = [&](std::uint64_t tick) { return std::min(mix.Size(), std::size_t(m.Seconds(tick) * Rate)); };
        const Stereo weighted = KWeighted(mix, Rate);
        loudness[name] = LevelDb(weighted, 0, weighted.Size());
        float peak = 0;
        for (std::size_t i = 0; i < mix.Size(); ++i)
            peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
        std::printf("%s: loudness %.1f dB, peak %.1f dBFS\n", name, loudness[name], 20 * std::log10(peak));
        // Room for the burst effect (-8 dBFS) on top: with the reverb, at the full rate, the game's
        // peaks come out about a decibel higher than here, under -6 dBFS.
        EXPECT_LE(20 * std::log10(peak), -7.0);

        // The tune stands at least 4 dB over everything else in its own band, in every section,
        // and no section strays far from the piece's loudness.
        for (const Section& s : Sections(m)) {
            const std::size_t from = at(s.start), to = at(s.end);
            const double level = LevelDb(weighted, from, to);
            EXPECT_NEAR(level, loudness[name], 2.5) << s.name << " at " << m.Seconds(s.start) << " s";
            if (s.melodyTracks.empty()) {
                std::printf("  %-8s %5.1f s  loudness %.1f\n", s.name.c_str(), m.Seconds(s.start), level);
                continue;
            }
            int low = 127, high = 0;
            Stereo lead{std::vector<float>(mix.Size()), std::vector<float>(mix.Size())}, rest = mix;
            for (int t : s.melodyTracks) {
                const Stereo& part = solo[std::size_t(t)];
                for (const MidiEvent& e : m.tracks[std::size_t(t)].events)
                    if ((e.status & 0xF0) == 0x90 && e.data2 && e.tick >= s.start && e.tick < s.end)
                        low = std::min(low, int(e.data1)), high = std::max(high, int(e.data1));
                for (std::size_t i = from; i < to; ++i) {
                    lead.left[i] += part.left[i], lead.right[i] += part.right[i];
                    rest.left[i] -= part.left[i], rest.right[i] -= part.right[i];
                }
            }
            ASSERT_LE(low, high) << s.name << ": a melody track without notes";
            const double bandLow = Frequency(low) * 0.8, bandHigh = std::min(Frequency(high) * 2.5, Rate * 0.45);
            const Stereo leadBand = BandPass(lead, from, to, Rate, bandLow, bandHigh);
            const Stereo restBand = BandPass(rest, from, to, Rate, bandLow, bandHigh);
            const double leadDb = LevelDb(leadBand, 0, leadBand.Size()), restDb = LevelDb(restBand, 0, restBand.Size());
            std::printf("  %-8s %5.1f s  loudness %.1f  tune %.1f over the rest in %.0f-%.0f Hz\n", s.name.c_str(),
                        m.Seconds(s.start), level, leadDb - restDb, bandLow, bandHigh);
            EXPECT_GE(leadDb - restDb, 4.0) << s.name << " at " << m.Seconds(s.start) << " s";
        }

        // Every written part is heard: while a note of it sounds (up to half a second), the part
        // is not buried under the rest.
        for (std::size_t t = 0; t < tracks; ++t) {
            std::vector<double> margins;
            std::map<int, std::uint64_t> down; // key -> tick of its note-on
            for (const MidiEvent& e : m.tracks[t].events) {
                const int kind = e.status & 0xF0;
                if (kind == 0x90 && e.data2) {
                    down[e.data1] = e.tick;
                } else if ((kind == 0x80 || kind == 0x90) && down.count(e.data1)) {
                    const std::size_t from = at(down[e.data1]);
                    const std::size_t to = std::clamp(at(e.tick), from + Rate / 10, from + Rate / 2);
                    margins.push_back(LevelDb(solo[t], from, to) - LevelDb(mix, from, to));
                    down.erase(e.data1);
                }
            }
            if (margins.empty())
                continue;
            std::nth_element(margins.begin(), margins.begin() + long(margins.size() / 2), margins.end());
            const double median = margins[margins.size() / 2];
            std::printf("  part %-8s %5.1f dB under the mix\n", m.tracks[t].name.c_str(), -median);
            EXPECT_GE(median, -14.0) << m.tracks[t].name << " is buried";
        }

        // The level runs on smoothly across the loop point (three seconds either side).
        const std::size_t seam = std::size_t(3 * Rate);
        const double jump = LevelDb(weighted, 0, seam) - LevelDb(weighted, weighted.Size() - seam, weighted.Size());
        std::printf("  loop: %+.1f dB\n", jump);
        EXPECT_LE(std::fabs(jump), 1.0) << "level jump at the loop point";
    }
    const auto [quietest, loudest] = std::minmax_element(
        loudness.begin(), loudness.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(loudest->second - quietest->second, 2.0) << quietest->first << " against " << loudest->first;
}

} // namespace
