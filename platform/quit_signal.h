// SIGINT and SIGTERM end the game as closing its window does: the frame under way is finished, then
// the game shuts down normally (sound stopped, recording closed, status 0). Caught from the first
// line of main, so a signal during start-up or loading is honoured at the next frame rather than
// killing the process half-way (DIFFERENCES.md D19).
#pragma once

namespace Platform {

// Installs the handlers. A signal the game was started with ignored (nohup, a background job of a
// script) stays ignored.
void CatchQuitSignals();

// True once SIGINT or SIGTERM has arrived.
bool QuitSignalled();

} // namespace Platform
