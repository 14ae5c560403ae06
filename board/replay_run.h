// The verifier: the board's own program started as "mimi-board --replay-game N --max-frames M" in a
// process of its own (run from the folder that holds Resource/), with the recording on standard input.
// It replays the recording with the game's code on the record backend (nothing drawn, no trace) up to
// the end of game N (counted from 0) and prints one line:
//   game CHARACTER SCORE HITS TIME LIVES OVER      game N was reached; OVER is 1 if it ended in a game over
//   nogame GAMES FRAMES                            the recording ends after GAMES games, FRAMES frames
//   refused MESSAGE                                the recording cannot be replayed
// Exit status 0 when a line was printed.
#pragma once

namespace Board {

int RunReplay(int argc, char** argv);

} // namespace Board
