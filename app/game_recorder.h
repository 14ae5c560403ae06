// Each game of a session as a recording of its own, in the desktop's recording format, so that a
// single game can be kept, shared and replayed by "mimi --replay" without the games before it.
//
// A recording always replays from the program's start, so the recorder writes a short walk from the
// start to the title (Button1 on the logo, the menu moved to where the player had it) and arrives at
// the frame the player chose the character on with the same buttons down as then. From that moment on
// the game depends on nothing that came before but the random numbers, so the game is given a seed of
// its own at that moment (nothing draws a random number before a game begins, so a replay seeded with
// it from its start draws the same ones); the player's buttons follow, shifted to the walk's frames.
#pragma once

#include <cstdint>
#include <string>

#include "replay/pad_tape.h"
#include "framework/scene_base.h"
#include "replay/input_script.h"

class GameRecorder : public Platform::FrameListener {
public:
    struct Hooks {
        std::uint32_t (*nextSeed)();            // the seed of the game that begins
        void (*reseed)(std::uint32_t seed);     // seeds the backend's random numbers
        Platform::RecordingWriter::Clock clock; // for the writer's "reached" lines; null: the steady clock
    };
    GameRecorder(const char* path, Hooks hooks);

    void Frame(int frame, int bits) override;

    enum class Step { Nothing, Started, Finished };
    // After every frame step: a game that began (recording from now on) or ended (its recording
    // closed with its end line) in that step.
    Step AfterStep();

    // The program ends (Escape, the window closed) in the middle of a game: its recording is closed
    // with its end line there, as the desktop's is; true when a game was being recorded.
    bool Quit();

    // The game being recorded or last recorded.
    int Character() const { return character; }
    std::uint32_t Seed() const { return seed; }
    bool Recording() const { return inGame; }
    const char* Path() const { return path.c_str(); }

    // The frame of the recording that the live frame `frame` of the game in progress becomes.
    int Shift() const { return shift; }

private:
    void Begin(int chosenCharacter);

    std::string path;
    Hooks hooks;
    Platform::RecordingWriter writer;
    const Framework::SceneBase* lastScene = nullptr; // compared only: it is gone once replaced
    bool onTitle = false;                            // lastScene was the title
    int titleSelection = 0;                          // the title's menu position after the last frame it ran
    int lastFrame = -1;
    int lastBits = 0;
    int prevBits = 0; // the frame before lastFrame
    bool inGame = false;
    int character = -1;
    std::uint32_t seed = 0;
    int shift = 0;
};
