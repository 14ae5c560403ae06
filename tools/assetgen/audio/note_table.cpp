/*
 * Parses a text note table into a Song in two passes. The first reads the settings, tracks and
 * parts, keeping note and chord times in ticks from the start of their part, and sets the play
 * lines aside. Once the parts are measured, the second pass lays them end to end in play order,
 * copying voices onto tracks and making accompaniment from the chords. A meter line must come
 * before the bars it governs, but tracks and parts may follow the play lines that name them. On
 * failure the song may be left partly filled.
 */
#include "audio/note_table.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace Assetgen {

namespace {

struct Chord {
    std::uint32_t start, length;   // ticks from the part's start
    std::vector<int> pitchClasses; // root first
    int bass;                      // pitch class under the chord
};

// Ticks count from the part's start. The pitch is as written in the table, before any track shift.
struct PartNote {
    std::uint32_t start, length;
    int pitch;
};

// Keyed by voice name. voiceBars counts bars of rest as well, which the note lists can't show.
// bars stays -1 until the part has been measured.
struct Part {
    int bars = -1;
    std::map<std::string, std::vector<PartNote>> voices;
    std::map<std::string, int> voiceBars; // bars written so far per voice
    std::vector<Chord> chords;
};

// clang-format off
const std::map<std::string, int> DrumNames = {
    {"kick", 36}, {"snare", 38}, {"stick", 37}, {"hat", 42}, {"phat", 44}, {"ohat", 46}, {"ride", 51},
    {"bell", 53}, {"tamb", 54}, {"crash", 49}, {"cabasa", 69}, {"shaker", 70}, {"mtri", 80}, {"tri", 81},
    {"jingle", 83}, {"belltree", 84},
};
// clang-format on

bool Fail(const std::filesystem::path& path, int line, const std::string& why)
{
    std::fprintf(stderr, "assetgen: %s:%d: %s\n", path.string().c_str(), line, why.c_str());
    return false;
}

// "3/4", "1.5", "2" in quarter notes, to ticks. -1 when it is none of them.
long ParseLength(const std::string& text)
{
    double value = 0;
    const std::size_t slash = text.find('/');
    try {
        std::size_t used = 0;
        if (slash == std::string::npos) {
            value = std::stod(text, &used);
            // stod stops at the first character it can't use, so comparing the count with the text
            // size turns away trailing letters such as "1.5x".
            if (used != text.size())
                return -1;
        } else {
            const double top = std::stod(text.substr(0, slash), &used);
            if (used != slash)
                return -1;
            const double bottom = std::stod(text.substr(slash + 1), &used);
            if (used != text.size() - slash - 1 || bottom <= 0)
                return -1;
            value = top / bottom;
        }
    } catch (...) {
        // stod throws when there is no number or it is out of range, and both count as a bad
        // length.
        return -1;
    }
    const double ticks = value * TicksPerQuarter;
    // A length must fall on a whole tick, since rounding would let bars drift. The small tolerance
    // absorbs the floating-point error of fractions such as 1/3.
    if (ticks <= 0 || std::fabs(ticks - std::round(ticks)) > 1e-6)
        return -1;
    return long(std::round(ticks));
}

// Pitch class of a note letter with its accidentals ("F#", "Bb"), advancing pos. -1 if none.
int ParsePitchClass(const std::string& text, std::size_t& pos)
{
    static const int letters[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (pos >= text.size() || text[pos] < 'A' || text[pos] > 'G')
        return -1;
    int pc = letters[text[pos++] - 'A'];
    // Accidentals may be stacked, and each moves the pitch class by a semitone: "Bb" is 11 - 1 =
    // 10.
    while (pos < text.size() && (text[pos] == '#' || text[pos] == 'b'))
        pc += text[pos++] == '#' ? 1 : -1;
    // Brings the result back into 0..11: Cb gives -1 and becomes 11, B# gives 12 and becomes 0.
    return (pc + 12) % 12;
}

// "C#5" (middle C is C4) or a drum name. -1 if neither.
int ParsePitch(const std::string& text)
{
    // Drum names are lower case and note letters upper case, so the two can't be confused.
    if (auto drum = DrumNames.find(text); drum != DrumNames.end())
        return drum->second;
    std::size_t pos = 0;
    const int pc = ParsePitchClass(text, pos);
    if (pc < 0 || pos >= text.size())
        return -1;
    int octave = 0;
    try {
        std::size_t used = 0;
        octave = std::stoi(text.substr(pos), &used);
        if (used != text.size() - pos)
            return -1;
    } catch (...) {
        return -1;
    }
    // the octave belongs to the written letter: Cb4 is B3, B#3 is C4
    int pitch = (octave + 1) * 12 + pc;
    if (text.rfind("Cb", 0) == 0)
        pitch += 12;
    if (text.rfind("B#", 0) == 0)
        pitch -= 12;
    return pitch >= 0 && pitch <= 127 ? pitch : -1;
}

// Reads a root, a quality and an optional slash bass. "G7/B" has root 7 and quality "7", so
// pitchClasses becomes 7, 11, 2, 5 and bass is 11. Without a slash the bass is the root. A quality
// missing from the table makes the chord fail.
bool ParseChord(const std::string& text, Chord& chord)
{
    std::size_t pos = 0;
    const int root = ParsePitchClass(text, pos);
    if (root < 0)
        return false;
    std::string rest = text.substr(pos);
    chord.bass = root;
    if (const std::size_t slash = rest.find('/'); slash != std::string::npos) {
        std::size_t bassPos = 0;
        const std::string bassText = rest.substr(slash + 1);
        chord.bass = ParsePitchClass(bassText, bassPos);
        if (chord.bass < 0 || bassPos != bassText.size())
            return false;
        // The slash part is cut off so that the lookup below sees the quality alone.
        rest = rest.substr(0, slash);
    }
    // clang-format off
    static const std::map<std::string, std::vector<int>> qualities = {
        {"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},      {"sus4", {0, 5, 7}},  {"6", {0, 4, 7, 9}},
        {"add9", {0, 4, 7, 14}},
    };
    // clang-format on
    const auto quality = qualities.find(rest);
    if (quality == qualities.end())
        return false;
    chord.pitchClasses.clear();
    // The order of the table is kept, root first, because the voicing and the bass and arp
    // patterns pick tones by position. Intervals beyond an octave fold back, so the 14 of add9
    // counts as 2.
    for (int interval : quality->second)
        chord.pitchClasses.push_back((root + interval) % 12);
    return true;
}

// Splits "VOICE | bar | bar |" into the name and the bars.
std::vector<std::string> SplitBars(const std::string& line)
{
    // ReadNoteTable has already taken the name off, so what arrives here is the bars. Blank
    // stretches, such as those outside the first and last '|', are dropped and don't count as
    // bars.
    std::vector<std::string> bars;
    std::stringstream stream(line);
    std::string bar;
    while (std::getline(stream, bar, '|')) {
        if (bar.find_first_not_of(" \t") != std::string::npos)
            bars.push_back(bar);
    }
    return bars;
}

// Lowest pitch of pitch class pc at or above floor.
int AtOrAbove(int pc, int floor) { return floor + ((pc - floor) % 12 + 12) % 12; }

} // namespace

bool ReadNoteTable(const std::filesystem::path& path, Song& song)
{
    std::ifstream in(path);
    if (!in)
        return Fail(path, 0, "cannot open");
    std::map<std::string, Part> parts;
    std::vector<std::pair<int, std::string>> plays; // done once every part is read and measured
    // Points into parts. A std::map never moves its elements, so the pointer stays valid while
    // more parts are added.
    Part* current = nullptr;
    // The song tick where the next played part begins. It moves only in the second pass.
    std::uint32_t position = 0;
    std::string raw;
    int lineNumber = 0;
    auto trackIndex = [&](const std::string& name) {
        for (std::size_t i = 0; i < song.tracks.size(); ++i)
            if (song.tracks[i].name == name)
                return int(i);
        return -1;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        // '#' after a space starts a comment; within a word it is a sharp (C#5)
        std::size_t comment = 0;
        while (comment < raw.size() &&
               !(raw[comment] == '#' && (comment == 0 || raw[comment - 1] == ' ' || raw[comment - 1] == '\t')))
            ++comment;
        const std::string line = raw.substr(0, comment);
        std::istringstream words(line);
        std::string head;
        if (!(words >> head))
            continue;
        // Worked out afresh for each line, so a meter line takes effect from the next line on.
        const std::uint32_t barTicks = song.BarTicks();
        if (head == "tempo") {
            if (!(words >> song.tempo) || song.tempo <= 0)
                return Fail(path, lineNumber, "bad tempo");
        } else if (head == "meter") {
            // The lower figure has to be a power of two, because WriteMidi stores it as an
            // exponent.
            if (!(words >> song.meterTop >> song.meterBottom) || song.meterTop <= 0 ||
                (song.meterBottom != 2 && song.meterBottom != 4 && song.meterBottom != 8))
                return Fail(path, lineNumber, "bad meter");
        } else if (head == "track") {
            SongTrack track;
            if (!(words >> track.name))
                return Fail(path, lineNumber, "track without a name");
            std::string setting;
            // Settings may come in any order, and those left out keep the defaults of SongTrack.
            while (words >> setting) {
                const std::size_t eq = setting.find('=');
                if (eq == std::string::npos)
                    return Fail(path, lineNumber, "expected key=value: " + setting);
                const std::string key = setting.substr(0, eq), value = setting.substr(eq + 1);
                try {
                    if (key == "ch")
                        track.channel = std::stoi(value);
                    else if (key == "prog")
                        track.program = std::stoi(value);
                    else if (key == "vol")
                        track.volume = std::stoi(value);
                    else if (key == "pan")
                        track.pan = std::stoi(value);
                    else if (key == "vel")
                        track.velocity = std::stoi(value);
                    else if (key == "oct")
                        track.octave = std::stoi(value);
                    else if (key == "style")
                        track.style = value;
                    else if (key == "step")
                        track.step = std::stod(value);
                    else if (key == "shift")
                        track.shift = std::stoi(value);
                    else
                        return Fail(path, lineNumber, "unknown setting " + key);
                } catch (...) {
                    // stoi and stod throw on text that isn't a number or is out of range.
                    return Fail(path, lineNumber, "bad value in " + setting);
                }
            }
            static const char* const styles[] = {"notes", "pad", "bass", "arp", "comp", "drums"};
            // The accompaniment code treats any style it doesn't recognise as arp, so a misspelt
            // one has to be stopped here.
            if (std::find(std::begin(styles), std::end(styles), track.style) == std::end(styles))
                return Fail(path, lineNumber, "unknown style " + track.style);
            song.tracks.push_back(track);
        } else if (head == "part") {
            std::string name;
            if (!(words >> name))
                return Fail(path, lineNumber, "part without a name");
            // The first mention creates the part. Naming it again later reopens it, and its voices
            // go on from where they stopped.
            current = &parts[name];
        } else if (head == "play") {
            // The line number is kept so that errors found in the second pass still point at the
            // right line.
            plays.push_back({lineNumber, line});
        } else if (head == "chords" || head.find_first_of("|") == std::string::npos) {
            if (!current)
                return Fail(path, lineNumber, "bars outside a part: " + head);
            // Any other word in this branch is taken as the name of a voice.
            const bool chords = head == "chords";
            std::string restOfLine;
            std::getline(words, restOfLine);
            // "%" repeats the bar before it, "%3" three times
            std::vector<std::string> bars;
            // Repeats are expanded into plain bar text first, so the parsing below needs no
            // special case for them.
            for (const std::string& bar : SplitBars(restOfLine)) {
                const std::size_t mark = bar.find_first_not_of(" \t");
                if (bar[mark] != '%') {
                    bars.push_back(bar);
                    continue;
                }
                // The count is of extra copies: a bar followed by "%3" sounds four times in all.
                const int times =
                    bar.find_first_of("0123456789") == std::string::npos ? 1 : std::atoi(bar.c_str() + mark + 1);
                // The list starts empty for each line, so '%' can't reach back to a bar on the
                // line before.
                if (bars.empty() || times <= 0)
                    return Fail(path, lineNumber, "nothing to repeat");
                for (int i = 0; i < times; ++i)
                    bars.push_back(bars.back());
            }
            // The lookup creates the voice even if its bars hold nothing but rests.
            std::vector<PartNote>* voice = chords ? nullptr : &current->voices[head];
            // continuation lines of a voice go on from where it stopped
            std::uint32_t at = 0;
            if (chords) {
                if (!current->chords.empty())
                    at = current->chords.back().start + current->chords.back().length;
                // Rounds up to a bar line and leaves exact multiples alone: with 1440-tick bars,
                // 1440 stays and 1441 becomes 2880.
                at = (at + barTicks - 1) / barTicks * barTicks;
            } else {
                // Counted in bars and not taken from the last note, so rests at the end of the
                // previous line keep their time.
                at = std::uint32_t(current->voiceBars[head]) * barTicks;
            }
            for (const std::string& bar : bars) {
                std::istringstream tokens(bar);
                std::string token;
                // The items are collected before any is parsed, because the even share of a chord
                // depends on how many there are.
                std::vector<std::string> list;
                while (tokens >> token)
                    list.push_back(token);
                std::uint32_t used = 0;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const std::string& item = list[i];
                    const std::size_t colon = item.rfind(':');
                    long length;
                    std::string what = item;
                    if (colon != std::string::npos) {
                        length = ParseLength(item.substr(colon + 1));
                        what = item.substr(0, colon);
                    } else if (chords) {
                        // The division drops any remainder, and the bar check below then rejects
                        // the line: seven chords in 1920 ticks get 274 each, which makes 1918.
                        length = long(barTicks) / long(list.size()); // chords share the bar evenly
                    } else {
                        return Fail(path, lineNumber, "no length in " + item);
                    }
                    if (length <= 0)
                        return Fail(path, lineNumber, "bad length in " + item);
                    if (chords) {
                        Chord chord;
                        if (!ParseChord(what, chord))
                            return Fail(path, lineNumber, "bad chord " + what);
                        chord.start = at + used;
                        chord.length = std::uint32_t(length);
                        current->chords.push_back(chord);
                    } else if (what != "r") {
                        // Pitches joined by '+' start together and share one length. A rest skips
                        // this branch and only moves the time on.
                        std::stringstream pitches(what);
                        std::string one;
                        while (std::getline(pitches, one, '+')) {
                            const int pitch = ParsePitch(one);
                            if (pitch < 0)
                                return Fail(path, lineNumber, "bad pitch " + one);
                            voice->push_back({at + used, std::uint32_t(length), pitch});
                        }
                    }
                    used += std::uint32_t(length);
                }
                // The sum must be exact. This catches mistyped lengths and keeps later bars
                // starting on bar lines.
                if (used != barTicks)
                    return Fail(path, lineNumber,
                                "a bar adds up to " + std::to_string(double(used) / TicksPerQuarter) +
                                    " quarters: " + bar);
                at += barTicks;
                if (!chords)
                    ++current->voiceBars[head];
            }
        }
    }
    // Every voice and the chords of a part agree on its length.
    for (auto& [name, part] : parts) {
        // -1 means that nothing has been measured yet, so the first voice sets the length the
        // others must match.
        int bars = -1;
        for (const auto& [voice, count] : part.voiceBars) {
            if (bars >= 0 && count != bars)
                return Fail(path, 0, "voice " + voice + " of part " + name + " differs in length");
            bars = count;
        }
        if (!part.chords.empty()) {
            // Chords keep no bar count of their own, so the end of the last one is turned into
            // bars.
            const int chordBars = int((part.chords.back().start + part.chords.back().length) / song.BarTicks());
            if (bars >= 0 && chordBars != bars)
                return Fail(path, 0, "chords of part " + name + " differ in length");
            bars = chordBars;
        }
        // A part without any bars counts as zero and takes no time when played.
        part.bars = std::max(bars, 0);
    }
    for (const auto& [lineNumber, line] : plays) {
        // Read after the first pass, so this is the final meter of the table.
        const std::uint32_t barTicks = song.BarTicks();
        std::istringstream words(line);
        std::string head, name;
        words >> head >> name;
        const auto found = parts.find(name);
        if (found == parts.end())
            return Fail(path, lineNumber, "no part " + name);
        const Part& part = found->second;
        // Maps a voice to the tracks named for it. A voice with no entry goes to the track that
        // shares its name.
        std::map<std::string, std::string> sendTo;
        std::vector<int> accompany;
        std::string option;
        while (words >> option) {
            if (option[0] == '+') {
                const int t = trackIndex(option.substr(1));
                // The notes and drums styles have no pattern for turning chords into notes, so
                // such tracks can't accompany.
                if (t < 0 || song.tracks[t].style == "notes" || song.tracks[t].style == "drums")
                    return Fail(path, lineNumber, "no chord track " + option.substr(1));
                accompany.push_back(t);
            } else if (const std::size_t eq = option.find('='); eq != std::string::npos) {
                sendTo[option.substr(0, eq)] = option.substr(eq + 1);
            } else {
                return Fail(path, lineNumber, "bad option " + option);
            }
        }
        SongSection section{position, name, {}};
        for (const auto& [voice, notes] : part.voices) {
            // "-" leaves the voice out this time; "a,b" doubles it on two tracks
            std::stringstream targets(sendTo.count(voice) ? sendTo[voice] : voice);
            std::string target;
            while (std::getline(targets, target, ',')) {
                if (target == "-")
                    continue;
                const int t = trackIndex(target);
                if (t < 0)
                    return Fail(path, lineNumber, "no track " + target);
                // The voice called melody is the one recorded for the section markers. If it is
                // doubled, both tracks are listed.
                if (voice == "melody")
                    section.melodyTracks.push_back(t);
                const int shift = song.tracks[t].shift;
                for (const PartNote& n : notes) {
                    // On a drum track the pitch selects an instrument, so shifting it would choose
                    // a different drum.
                    const int pitch = song.tracks[t].style == "drums" ? n.pitch : n.pitch + shift;
                    if (pitch < 0 || pitch > 127)
                        return Fail(path, lineNumber, "shifted out of range on " + target);
                    // Adding position turns part time into song time. Playing a part twice
                    // therefore copies its notes at two offsets.
                    song.notes.push_back({t, position + n.start, n.length, pitch, song.tracks[t].velocity});
                }
            }
        }
        // Stored after the voice loop because push_back copies the section, melody tracks
        // included.
        song.sections.push_back(section);
        for (int t : accompany) {
            const SongTrack& track = song.tracks[t];
            const std::uint32_t step = std::uint32_t(track.step * TicksPerQuarter);
            // Uses the same octave numbering as ParsePitch, so octave 3 starts at 48.
            const int floor = (track.octave + 1) * 12;
            for (const Chord& chord : part.chords) {
                std::vector<int> tones; // the chord voiced upward from the track's octave
                // Each tone is placed at or above the one before, so the chord rises from its
                // root: G7 from a floor of 48 becomes 55, 59, 62, 65.
                int below = AtOrAbove(chord.pitchClasses[0], floor);
                for (int pc : chord.pitchClasses)
                    tones.push_back(below = AtOrAbove(pc, below));
                // Placed from the floor independently of the tones, so a slash bass may lie above
                // the root: G7/B has its bass at 59 and its root at 55.
                const int bass = AtOrAbove(chord.bass, floor);
                if (track.style == "pad") {
                    for (int pitch : tones)
                        song.notes.push_back({t, position + chord.start, chord.length, pitch, track.velocity});
                } else if (track.style == "comp") {
                    // Plays the chord in the second half of each step, the off-beat. With a step
                    // of 480, a chord of 960 ticks is struck at 240 and 720 for 240 ticks each.
                    // The condition skips a strike that would start at or after the chord's end.
                    for (std::uint32_t at = 0; at + step / 2 < chord.length; at += step) {
                        const std::uint32_t length = std::min(step / 2, chord.length - at - step / 2);
                        for (int pitch : tones)
                            song.notes.push_back(
                                {t, position + chord.start + at + step / 2, length, pitch, track.velocity});
                    }
                } else {
                    // Counts steps from the start of the chord, so the pattern begins again with
                    // each change.
                    int k = 0;
                    for (std::uint32_t at = 0; at < chord.length; at += step, ++k) {
                        // The last note is cut short where the chord ends.
                        const std::uint32_t length = std::min(step, chord.length - at);
                        int pitch;
                        if (track.style == "bass") {
                            // Even steps play the bass, odd ones the fifth above the root. For C/E
                            // from 48 the bass is 52, the next C is 60 and its fifth 67. That is
                            // 15 above the bass, so it drops to 55. The result never goes more
                            // than an octave above the bass.
                            pitch = k % 2 == 0 ? bass : AtOrAbove(chord.pitchClasses[0], bass) + 7;
                            if (pitch - bass > 12)
                                pitch -= 12;
                        } else { // arp: up and back down the chord, the octave at the top
                            static const int shape[] = {0, 1, 2, 3, 2, 1};
                            // Four rungs for the shape to climb: the bass, the second and third
                            // chord tones, and the root an octave up. C from 48 gives 48, 52, 55,
                            // 60 and then 55, 52 on the way down. A fourth chord tone, such as a
                            // seventh, is not used here.
                            std::vector<int> up = {bass, tones[1 % tones.size()], tones[2 % tones.size()],
                                                   tones[0] + 12};
                            // A slash bass can lie above the next chord tones, so they are lifted
                            // to keep the climb from the bass rising: for C/G from 48 the bass is
                            // 55, 52 becomes 64 and then 55 becomes 67.
                            if (up[1] < bass)
                                up[1] += 12;
                            if (up[2] < up[1])
                                up[2] += 12;
                            pitch = up[shape[k % 6]];
                        }
                        // The first note of a chord has the track's full velocity and the rest are
                        // 8 softer, which marks the change of harmony.
                        song.notes.push_back(
                            {t, position + chord.start + at, length, pitch, track.velocity - (at == 0 ? 0 : 8)});
                    }
                }
            }
        }
        // Advances by whole bars and not to the last note, so closing rests keep their length.
        position += std::uint32_t(part.bars) * barTicks;
    }
    song.endTick = position;
    // Reached when there are no play lines or the parts played have no bars. A song of zero length
    // would give an empty loop.
    if (position == 0)
        return Fail(path, 0, "nothing is played");
    return true;
}

} // namespace Assetgen
