// The board's HTTP side: its settings, and the server that answers the page (seeds, submissions, the
// top runs, a run and its recording, the operator's hiding) and serves the web build's site.
#pragma once

#include <string>

#include "board/verify.h"

namespace Board {

struct Settings {
    std::string address = "127.0.0.1";
    int port = 8000;
    std::string database = "mimi-board.sqlite";
    std::string site;        // the web build's site folder; empty: the board's API only
    VerifierLimits verifier; // program, game folder, frames, processor time, memory, wall time
    int verifiers = 0;       // replays at once; 0: one per processor
    int queueSeconds = 10;   // how long a submission waits for a free verifier
    std::size_t maxBody = 1 << 20;
    int threads = 256;   // connections served at once (a thread each)
    int readTimeout = 5; // seconds; also the write timeout
    int seedLifetime = 2 * 3600;
    double submitPerMinute = 6; // per client address, with a burst of submitBurst
    double submitBurst = 10;
    double seedPerMinute = 30;
    double seedBurst = 30;
    bool behindProxy = false;  // the client's address is the last of X-Forwarded-For
    std::string operatorToken; // empty: hiding is off
};

// Serves until SIGINT or SIGTERM; prints "mimi-board: listening on http://ADDRESS:PORT/" once ready.
// Returns the process's exit status.
int Serve(const Settings& settings);

} // namespace Board
