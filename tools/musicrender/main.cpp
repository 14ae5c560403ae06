// musicrender: renders each piece of the game's music as the desktop plays it (the game's own MIDI
// sequencer on FluidSynth, the same SoundFont, settings and gain), finds where it loops seamlessly,
// and encodes it with opusenc for the browser; with FFMPEG, also as AAC in MP4 for browsers that do not
// decode Ogg Opus.
// Usage: musicrender OUT_DIR CHECK_DIR OPUSENC BITRATE_KBPS SOUND_DIR [FFMPEG AAC_BITRATE_KBPS]
// Writes OUT_DIR/NAME.opus (and NAME.m4a) for each SOUND_DIR/NAME.mid and OUT_DIR/music.json (loop
// points in frames at 48 kHz); CHECK_DIR/NAME.seam.wav holds the desktop's own sound around the loop
// end, for the checks.
//
// The MP4 file carries the AAC encoder's start-up delay in its edit list, and decoders that honour it
// (Chromium and Safari do) give the frames of the input from the first on: the loop points are the same
// as the Opus file's. (Its decoded end may fall a few frames short of the input's, well past the loop
// end: music.json gives no length for it.)
#include "loop_points.h"
#include "playback.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Opus runs at 48 kHz; rendering at that rate keeps every loop point a whole frame of the file.
constexpr int SampleRate = 48000;
// Frames of the loop's continuation kept past the loop end, so the encoder sees the music go on there.
constexpr std::size_t Margin = SampleRate / 10;
// The fade into the loop start just before the loop end.
constexpr std::size_t Fade = SampleRate / 10;
// A ring-out this quiet (about -72 dB) is lost under the music without a trace.
constexpr int SilenceLevel = 8;
// Longest ring-out looked at.
constexpr std::size_t MaxRingOut = 10 * SampleRate;
// The check file holds the game's playback this long before and after the loop end.
constexpr std::size_t SeamHalf = SampleRate / 4;

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void PutLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

bool WriteWav(const fs::path& path, const std::int16_t* pcm, std::size_t frames)
{
    const std::uint32_t dataBytes = std::uint32_t(frames * 4);
    std::string header = "RIFF";
    PutLittle(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    PutLittle(header, 16, 4);
    PutLittle(header, 1, 2); // PCM
    PutLittle(header, 2, 2);
    PutLittle(header, SampleRate, 4);
    PutLittle(header, SampleRate * 4, 4);
    PutLittle(header, 4, 2);
    PutLittle(header, 16, 2);
    header += "data";
    PutLittle(header, dataBytes, 4);
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), std::streamsize(header.size()));
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<std::uint16_t>(pcm[i]);
        const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
        out.write(bytes, 2);
    }
    return bool(out);
}

bool Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 8) {
        std::fprintf(stderr,
                     "usage: musicrender OUT_DIR CHECK_DIR OPUSENC BITRATE_KBPS SOUND_DIR [FFMPEG AAC_BITRATE_KBPS]\n");
        return 2;
    }
    const fs::path outDir = argv[1], checkDir = argv[2];
    const std::string opusenc = argv[3], bitrate = argv[4];
    const std::string ffmpeg = argc == 8 ? argv[6] : "", aacBitrate = argc == 8 ? std::string(argv[7]) + "k" : "";
    std::error_code ec;
    fs::create_directories(outDir, ec);
    fs::create_directories(checkDir, ec);

    std::vector<fs::path> pieces;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[5], ec))
        if (entry.path().extension() == ".mid")
            pieces.push_back(entry.path());
    std::sort(pieces.begin(), pieces.end());
    if (pieces.empty()) {
        std::fprintf(stderr, "musicrender: no .mid files in %s\n", argv[5]);
        return 1;
    }

    std::string json = "{\n";
    for (const fs::path& midi : pieces) {
        const std::string name = midi.stem().string();
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(midi, bytes)) {
            std::fprintf(stderr, "musicrender: cannot read %s\n", midi.c_str());
            return 1;
        }
        std::string error;
        const auto renderStart = std::chrono::steady_clock::now();
        // Once through with the last notes ringing out, to learn how long the ring-out lasts ...
        MusicRender::Rendered once, looping;
        if (!MusicRender::RenderPlayback(bytes, SampleRate, false, MaxRingOut, once, error)) {
            std::fprintf(stderr, "musicrender: %s: %s\n", midi.c_str(), error.c_str());
            return 1;
        }
        const std::size_t period = once.period;
        const std::size_t ringOut =
            MusicRender::RingOutFrames(once.pcm.data() + 2 * period, once.pcm.size() / 2 - period, SilenceLevel);
        if (ringOut >= MaxRingOut)
            std::fprintf(stderr, "musicrender: warning: %s still rings %zu s after its end; the loop cuts it there\n",
                         midi.c_str(), MaxRingOut / SampleRate);
        const std::size_t loopStart = std::max(ringOut, Fade);
        if (loopStart + Margin > period || SeamHalf > period) {
            std::fprintf(stderr, "musicrender: %s: a pass of %zu frames is too short for its ring-out of %zu\n",
                         midi.c_str(), period, ringOut);
            return 1;
        }
        // ... then looping, as the game plays it, until the ring-out of the first pass has died away (and
        // a little longer, for the check file).
        if (!MusicRender::RenderPlayback(bytes, SampleRate, true, loopStart + SeamHalf, looping, error)) {
            std::fprintf(stderr, "musicrender: %s: %s\n", midi.c_str(), error.c_str());
            return 1;
        }
        const double renderSeconds = Since(renderStart);
        const MusicRender::LoopFile file =
            MusicRender::MakeLoopFile(looping.pcm.data(), period, loopStart, Fade, Margin);
        const std::size_t frames = file.pcm.size() / 2, loopEnd = file.loopEnd;

        const fs::path wav = checkDir / (name + ".wav");
        const fs::path opus = outDir / (name + ".opus");
        const auto encodeStart = std::chrono::steady_clock::now();
        // The encoder's input, and the check file: the game's own playback around the moment the loop
        // end is reached.
        if (!WriteWav(wav, file.pcm.data(), frames) ||
            !WriteWav(checkDir / (name + ".seam.wav"), looping.pcm.data() + 2 * (loopEnd - SeamHalf), 2 * SeamHalf) ||
            !Run({opusenc, "--quiet", "--bitrate", bitrate, "--serial", "1", "--comp", "10", wav.string(),
                  opus.string()})) {
            std::fprintf(stderr, "musicrender: encoding %s with %s failed\n", name.c_str(), opusenc.c_str());
            return 1;
        }
        const fs::path aac = outDir / (name + ".m4a");
        if (!ffmpeg.empty() &&
            !Run({ffmpeg,      "-v",        "error",      "-nostdin",      "-y", "-i",      wav.string(), "-c:a",
                  "aac",       "-b:a",      aacBitrate,   "-map_metadata", "-1", "-fflags", "+bitexact",  "-flags:a",
                  "+bitexact", "-movflags", "+faststart", aac.string()})) {
            std::fprintf(stderr, "musicrender: encoding %s with %s failed\n", name.c_str(), ffmpeg.c_str());
            return 1;
        }
        fs::remove(wav, ec);
        const double encodeSeconds = Since(encodeStart);
        std::printf("musicrender: %s: %.2f s a pass, ring-out %.2f s, loop %zu..%zu of %zu frames, %ju bytes; "
                    "render %.1f s, encode %.1f s\n",
                    name.c_str(), double(period) / SampleRate, double(ringOut) / SampleRate, loopStart, loopEnd, frames,
                    std::uintmax_t(fs::file_size(opus, ec)), renderSeconds, encodeSeconds);
        char entry[512];
        char fallback[192] = "";
        if (!ffmpeg.empty())
            std::snprintf(fallback, sizeof fallback,
                          ", \"fallback\": {\"url\": \"music/%s.m4a\", \"loopStart\": %zu, \"loopEnd\": %zu}",
                          name.c_str(), loopStart, loopEnd);
        std::snprintf(entry, sizeof entry,
                      "  \"%s\": {\"url\": \"music/%s.opus\", \"rate\": %d, \"loopStart\": %zu, \"loopEnd\": %zu, "
                      "\"frames\": %zu%s}%s\n",
                      name.c_str(), name.c_str(), SampleRate, loopStart, loopEnd, frames, fallback,
                      midi == pieces.back() ? "" : ",");
        json += entry;
    }
    json += "}\n";
    std::ofstream out(outDir / "music.json");
    out << json;
    if (!out) {
        std::fprintf(stderr, "musicrender: cannot write %s\n", (outDir / "music.json").c_str());
        return 1;
    }
    return 0;
}
