// Runs the verifier for one submitted game in a process of its own, bounded in processor time, memory,
// frames and wall-clock time. Whatever the recording does to that process (a crash, a hang, memory
// without end), the board only sees a refused run.
#pragma once

#include <string>

#include "board/recording_check.h"

namespace Board {

struct VerifierLimits {
    std::string program;       // the verifier: the board's own program unless told otherwise
    std::string gameFolder;    // the folder that holds Resource/: the verifier runs there
    long long maxFrames = 0;   // frames it replays at most
    int cpuSeconds = 20;       // RLIMIT_CPU
    long long memoryBytes = 0; // RLIMIT_AS; 0: none (sanitizer builds reserve far more address space)
    int wallSeconds = 30;      // then it is killed
    int niceness = 5;          // added to the server's nice value: replays yield to the server's answers
};

struct GameResult {
    int character = 0;
    int score = 0;
    int hits = 0;
    int playTime = 0;
    int lives = 0;
    bool over = false; // the game ended in a game over
};

// Replays game `game` (from 0) of `recording`. On success fills `result`; otherwise the refusal says
// why: "no-such-game", "not-over" (the game never ended in a game over), "verifier-timeout",
// "verifier-failed" (a crash, a limit reached, output that makes no sense).
Refusal VerifyGame(const VerifierLimits& limits, const std::string& recording, int game, GameResult& result);

} // namespace Board
