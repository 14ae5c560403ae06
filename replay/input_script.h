// Input scripts and recordings: which buttons are down on which frame.
//
// An input script is "FRAME [BUTTON...]" lines: from that application frame on, exactly those buttons
// are down. A recording is an input script behind a header that holds everything else the game
// depends on (format version, the game's version, the random seed, the settings), written by the
// game while it is played (--record) and read back by the game (--replay) and by mimi-trace. The
// format is described in docs/trace-format.md.
//
// One reader takes both; the writer writes recordings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/ini_file.h"

namespace Platform {

// The recording format this build reads and writes. Input files over MaxScriptFileBytes
// (platform/file_read.h) are refused, and a recording stops growing at that size.
constexpr int RecordingFormat = 1;

struct InputStep {
    int frame;
    int bits;    // pad bits, as ReadPadInput reports them
    bool escape; // Escape held
};

struct InputScript {
    bool recording = false; // it began with a recording's header
    std::string gameVersion;
    std::uint32_t seed = 0;
    std::vector<int> settings; // one value per key of the table given to the reader, in its order
    std::vector<InputStep> steps;
    // Frames the file speaks for: after its "end" line the number given there (the game ended
    // normally then); otherwise one past the last frame it names.
    long long frames = 0;
    bool ended = false; // it closes with an "end" line
};

// Parses a whole script or recording; `settings` is the table of settings a recording must hold, each
// once. On anything malformed returns false with `error` naming the line ("line 7: ...").
bool ParseInputScript(const std::string& text, InputScript& script, std::string& error,
                      std::span<const IniKey> settings = {});

// Adds the button a script names (Up, Button1, Z, Escape, ...) to `step`: its pad bit, or Escape. False
// for a name that is none of them.
bool AddButton(const std::string& name, InputStep& step);

// The step in force on `frame` (the last one at or before it), or null before the first.
const InputStep* StepAt(const std::vector<InputStep>& steps, int frame);

// ReadInputFile, then ParseInputScript; a parse error is given as "PATH: line N: ...".
bool LoadInputScript(const char* path, InputScript& script, std::string& error, std::span<const IniKey> settings = {});

// Reads an input file whole ("-": standard input) through ReadWholeFile. Refuses what is not a regular
// file (a FIFO would block, a device never ends) and anything over MaxScriptFileBytes; `error` says why.
bool ReadInputFile(const char* path, std::string& text, std::string& error);

// Writes a recording as the game goes: the header when started, then a line for every frame whose
// buttons differ from the frame before, each written to the file at once, and a "reached FRAME" line
// after a second without one, so a crash or a killed process loses at most the last second. A file
// that cannot be created or written is reported once on standard error and recording stops; the
// game goes on. Nothing is allocated per frame.
class RecordingWriter {
public:
    // Milliseconds of a clock that never goes back.
    using Clock = std::int64_t (*)();
    explicit RecordingWriter(Clock clock = nullptr);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Creates (or empties) the file and writes the header: `settings` gives one value per key.
    // False after reporting the failure.
    bool Start(const char* path, const char* gameVersion, std::uint32_t seed, std::span<const IniKey> keys,
               std::span<const int> settings);
    // The pad bits of one frame; frames come in increasing order.
    void Frame(int frame, int bits);
    // The game ended normally: the "end" line (the frames played), and the file is closed.
    void Finish();
    bool Recording() const { return fd >= 0; }

private:
    bool Write(const char* text, std::size_t length);

    Clock clock;
    int fd = -1;
    std::string path;
    long long written = 0;
    int lastBits = 0;
    long long framesSeen = 0;  // one past the last frame given to Frame
    int lastFrameWritten = -1; // the frame of the last line written
    std::int64_t lastWriteMs = 0;
};

} // namespace Platform
