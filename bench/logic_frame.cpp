// The game's own work in one crowded frame (bench/crowded_game.h): Update and Draw on the record
// backend with nothing written, timed with plain timers so that the same program builds natively and
// for WebAssembly (run under Node), for the comparison of the two.
//   logic_frame [FRAMES]      prints "logic_frame_us MEDIAN" (the median of 7 rounds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "crowded_game.h"

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    CrowdedGame crowded;
    std::vector<double> rounds;
    for (int round = 0; round < 8; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            crowded.Restore();
            crowded.Frame();
            crowded.game->Draw();
        }
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        if (round > 0) // the first round warms up
            rounds.push_back(spent.count() / frames);
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("logic_frame_us %.2f (live objects %d)\n", rounds[rounds.size() / 2], crowded.Live());
    return 0;
}
