// What the board checks in a submitted recording before it spends a replay on it: that it is a
// recording of this format, made by this version of the game, with none of the settings that change
// the game, not too long, and the seed it was played with.
#pragma once

#include <cstdint>
#include <string>

namespace Board {

struct RecordingFacts {
    std::uint32_t seed = 0;
    long long frames = 0; // the frames the recording speaks for
};

// A refusal: a short machine-readable reason ("version", "setting", "broken", ...) and a sentence for
// the player.
struct Refusal {
    std::string reason;
    std::string message;
    explicit operator bool() const { return !reason.empty(); }
};

// Checks the whole text; on success fills `facts` and returns an empty refusal.
Refusal CheckRecording(const std::string& text, const char* gameVersion, long long maxFrames, RecordingFacts& facts);

} // namespace Board
