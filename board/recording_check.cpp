#include "board/recording_check.h"

#include <cstring>

#include "board/utf8.h"
#include "framework/config.h"
#include "replay/input_script.h"

namespace Board {

namespace {

// A recording is text: UTF-8 with no control characters but tab and line ends. The game writes
// ASCII only; comments may hold any script, nothing else may hide in them.
bool IsCleanText(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
                return false;
            ++i;
            continue;
        }
        std::uint32_t point = 0;
        const int length = NextUtf8(bytes, size, i, point);
        if (length == 0)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

} // namespace

Refusal CheckRecording(const std::string& text, const char* gameVersion, long long maxFrames, RecordingFacts& facts)
{
    if (text.empty())
        return {"broken", "the recording is empty"};
    if (!IsCleanText(text))
        return {"broken", "the recording is not text (control characters or broken UTF-8)"};
    Platform::InputScript script;
    std::string error;
    if (!Platform::ParseInputScript(text, script, error, Framework::IniValues::Keys))
        return {"broken", "the recording is broken: " + error};
    if (!script.recording)
        return {"broken", "this is an input script, not a recording (no \"mimi-recording\" header)"};
    if (script.gameVersion != gameVersion)
        return {"version", "the recording was made by version " + script.gameVersion +
                               " of the game; the board takes " + gameVersion};
    // The settings that change the game itself must be at their defaults; the window, drawing, sound
    // and log settings only change how it looks and sounds.
    for (int i = 0; i < Framework::IniValues::KeyCount; ++i) {
        const char* key = Framework::IniValues::Keys[i].key;
        const bool changesGame =
            !std::strcmp(key, "SmallWindow") || !std::strcmp(key, "HalfDraw") || !std::strcmp(key, "Invincibility");
        if (changesGame && script.settings[static_cast<std::size_t>(i)] != 0)
            return {"setting", std::string("the game was played with ") + key + " on, which changes the game"};
    }
    if (script.frames > maxFrames)
        return {"too-long", "the recording is " + std::to_string(script.frames) +
                                " frames long; the board replays at most " + std::to_string(maxFrames)};
    facts.seed = script.seed;
    facts.frames = script.frames;
    return {};
}

} // namespace Board
