// The browser's music (build/web/music): each piece decoded as a player decodes it and looped between
// its loop points sounds like the game's own playback through the moment of the jump: the same
// level, no gap, no click, and no shift from the encoder's delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/wav_decode.h"

namespace fs = std::filesystem;

namespace {

struct Piece {
    std::string name, url;
    long rate = 0, loopStart = 0, loopEnd = 0, frames = 0;
};

// The entries of music.json, which the tool writes one to a line.
std::vector<Piece> ReadIndex(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<Piece> pieces;
    auto number = [](const std::string& line, const std::string& key) {
        const std::size_t at = line.find("\"" + key + "\": ");
        return at == std::string::npos ? -1L : std::atol(line.c_str() + at + key.size() + 4);
    };
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find('"'), close = line.find('"', open + 1);
        const std::size_t url = line.find("\"url\": \"");
        if (open == std::string::npos || close == std::string::npos || url == std::string::npos)
            continue;
        Piece p;
        p.name = line.substr(open + 1, close - open - 1);
        p.url = line.substr(url + 8, line.find('"', url + 8) - url - 8);
        p.rate = number(line, "rate");
        p.loopStart = number(line, "loopStart");
        p.loopEnd = number(line, "loopEnd");
        p.frames = number(line, "frames");
        pieces.push_back(p);
    }
    return pieces;
}

// 16-bit stereo frames of a WAV file at `expectRate`, or nothing.
std::vector<std::int16_t> ReadWav(const fs::path& path, int expectRate)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(in ? std::size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    Platform::DecodedSound sound;
    std::vector<std::int16_t> pcm;
    if (in && Platform::DecodeWav(bytes.data(), bytes.size(), sound) && sound.rate == expectRate &&
        sound.channels == 2) {
        pcm.resize(sound.samples.size());
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = std::int16_t(std::lround(sound.samples[i] * 32768.0f));
    }
    return pcm;
}

// Left plus right of frame i.
double Mono(const std::vector<std::int16_t>& pcm, long i) { return double(pcm[2 * i]) + pcm[2 * i + 1]; }

double Correlation(const std::vector<std::int16_t>& a, long aFrom, const std::vector<std::int16_t>& b, long bFrom,
                   long n)
{
    double ab = 0, aa = 0, bb = 0;
    for (long i = 0; i < n; ++i) {
        const double x = Mono(a, aFrom + i), y = Mono(b, bFrom + i);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return ab / std::sqrt(aa * bb + 1e-9);
}

double LevelDb(const std::vector<std::int16_t>& pcm, long from, long n)
{
    double sum = 0;
    for (long i = from; i < from + n; ++i)
        sum += Mono(pcm, i) * Mono(pcm, i) / 2;
    return 10 * std::log10(sum / double(n) / (32768.0 * 32768.0) + 1e-12);
}

double LargestStep(const std::vector<std::int16_t>& pcm, long from, long to)
{
    double largest = 0;
    for (long i = std::max(from, 1L); i < to; ++i)
        for (int c = 0; c < 2; ++c)
            largest = std::max(largest, std::abs(double(pcm[2 * i + c]) - pcm[2 * (i - 1) + c]));
    return largest;
}

TEST(Music, EachPieceLoopsAsTheGamePlaysIt)
{
    const fs::path web = MIMI_WEB_DIR;
    const std::vector<Piece> pieces = ReadIndex(web / "music" / "music.json");
    // Every piece of the game's music is there.
    std::vector<std::string> midi, listed;
    for (const auto& entry : fs::directory_iterator(web.parent_path() / "Resource" / "sound"))
        if (entry.path().extension() == ".mid")
            midi.push_back(entry.path().stem().string());
    for (const Piece& p : pieces)
        listed.push_back(p.name);
    std::sort(midi.begin(), midi.end());
    ASSERT_FALSE(midi.empty());
    ASSERT_EQ(listed, midi);
    const fs::path scratch = fs::temp_directory_path() / ("mimi-music-test-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(p.rate, 48000);
        ASSERT_TRUE(0 < p.loopStart && p.loopStart < p.loopEnd && p.loopEnd <= p.frames);
        const fs::path decoded = scratch / (p.name + ".wav");
        const std::string command =
            "opusdec --quiet --rate 48000 '" + (web / p.url).string() + "' '" + decoded.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<std::int16_t> file = ReadWav(decoded, 48000);
        ASSERT_EQ(long(file.size() / 2), p.frames) << "the decoded length is not the file's length";
        // The game's own playback around the moment the loop end is reached, rendered with the file.
        const std::vector<std::int16_t> game = ReadWav(fs::path(MIMI_WEB_CHECK_DIR) / (p.name + ".seam.wav"), 48000);
        const long half = long(game.size() / 4);
        ASSERT_GT(half, 4800);

        // What a player sounds around the jump: up to the loop end, then on from the loop start.
        std::vector<std::int16_t> played(file.begin() + 2 * (p.loopEnd - half), file.begin() + 2 * p.loopEnd);
        played.insert(played.end(), file.begin() + 2 * p.loopStart, file.begin() + 2 * (p.loopStart + half));

        // Well before the jump the file is the game's sound: it must line up with it (an encoder delay
        // left in would shift it by hundreds of frames; the lossy coding blurs the peak by a frame or two).
        const long window = 4800, slack = 400;
        long bestLag = 0;
        double best = -2;
        for (long lag = -slack; lag <= slack; ++lag) {
            const double c = Correlation(played, slack + lag, game, slack, window);
            if (c > best) {
                best = c;
                bestLag = lag;
            }
        }
        EXPECT_LE(std::abs(bestLag), 4);
        EXPECT_GT(best, 0.8);

        // Through the jump, the level follows the game's: over the 100 ms before it (where the file fades
        // into the loop start) and the 250 ms after it, within what the game's own passes differ by ...
        EXPECT_NEAR(LevelDb(played, half - 4800, 4800), LevelDb(game, half - 4800, 4800), 1.5) << "before the jump";
        EXPECT_NEAR(LevelDb(played, half, half), LevelDb(game, half, half), 1.5) << "after the jump";
        // ... with no gap: no 2.5 ms near the jump falls far below the game's sound ...
        for (long from = half - 960; from < half + 960; from += 120) {
            const double gameLevel = LevelDb(game, from, 120);
            if (gameLevel > -50) {
                EXPECT_GT(LevelDb(played, from, 120), gameLevel - 12) << "2.5 ms from " << from - half << " frames";
            }
        }
        // ... and no click: no sample steps further at the jump than the game's sound does around it.
        EXPECT_LE(LargestStep(played, half - 48, half + 48), 1.25 * LargestStep(game, 0, 2 * half) + 100);
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
