// mimi-board: the game's leaderboard. Every run on it was replayed by the game's own code from its
// recording; see docs/board.md.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "board/replay_run.h"
#include "board/server.h"
#include "framework/application.h"

namespace {

const char* const Usage = R"(usage: mimi-board [OPTION...]
Serves the board (and the web build's site) until SIGINT or SIGTERM.

  --address ADDR         listen on this address (default 127.0.0.1)
  --port N               listen on this port; 0 picks a free one (default 8000)
  --database DB          an SQLite file, or a postgresql:// address (default mimi-board.sqlite)
  --site DIR             serve the web build's site folder at / as well
  --resources DIR        the game's Resource folder (default ./Resource), needed for replays
  --behind-proxy         take the client's address from the last X-Forwarded-For entry
  --operator-token-file F  the token that lets an operator hide runs (also: the environment
                         variable MIMI_BOARD_OPERATOR_TOKEN); without one hiding is off
Limits:
  --max-body BYTES       largest request body (default 1048576)
  --max-frames N         longest recording replayed, in frames (default 216000: an hour)
  --verify-cpu SECONDS   processor time of one replay (default 20)
  --verify-memory MIB    address space of one replay (default 512)
  --verify-timeout SECONDS  wall-clock time of one replay, then it is killed (default 30)
  --verifiers N          replays at once (default: one per processor)
  --queue-seconds N      how long a run waits for a free verifier (default 10)
  --threads N            connections served at once, a thread each (default 256)
  --timeout SECONDS      read and write timeout of a connection (default 5)
  --seed-lifetime SECONDS  how long an issued seed can be played and sent (default 7200)
  --submit-rate N        runs per minute from one address (default 6)
  --submit-burst N       runs one address may send at once before the rate counts (default 10)
  --seed-rate N          seeds per minute from one address (default 30)
  --seed-burst N         seeds one address may ask for at once (default 30)
  --verifier PROGRAM     the replaying program (default: this one)
  --help, --version
)";

// Returns 2 so that main can pass it straight on as the exit status, setting bad arguments apart
// from --help and --version, which return 0.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "mimi-board: %s (mimi-board --help)\n", message.c_str());
    return 2;
}

// Accepts a decimal number only if the whole text is used and it lies in low to high, both
// included. "80" passes for a port, while "80x" stops at the x and "70000" is over 65535. The
// value is written even when the result is false, so callers must test the result first.
bool Number(const char* text, long long low, long long high, long long& value)
{
    // On an empty text strtoll would give 0 with end at the terminator, which would pass as a real
    // 0 wherever low allows it.
    if (!*text)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an error left by an earlier call
    // would make a good number fail.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

std::string SelfPath()
{
    char path[4096];
    // readlink adds no terminator, so the string is built from the returned length. An error or an
    // empty result gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    return std::string(path, static_cast<std::size_t>(length));
}

bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat s {};
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Strips only the end of the text: a token file usually ends in a newline, which would otherwise
// become part of the token. Spaces at the front are kept.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // Looked for anywhere in the arguments and before any option is parsed, because the loop below
    // does not know --replay-game and would refuse it. This is what lets one program be both the
    // server and its own verifier.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--replay-game"))
            return Board::RunReplay(argc, argv);
    }
    Board::Settings settings;
    std::string resources = "Resource";
    std::string tokenFile;
    // Held in MiB apart from the settings until parsing is done, since the choice of verifier
    // further down can still change it.
    long long memoryMib = 512;
    settings.verifier.maxFrames = 216000;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (option == "--version") {
            std::printf("mimi-board %s\n", Framework::GameVersion);
            return 0;
        }
        if (option == "--behind-proxy") {
            settings.behindProxy = true;
            continue;
        }
        // Every option that reaches this point takes a value. An unknown option in last place is
        // therefore reported as needing a value, and as unknown only when something follows it.
        if (i + 1 >= argc)
            return UsageError(option.rfind("--", 0) == 0 ? option + " needs a value"
                                                         : "unknown argument \"" + option + "\"");
        // The next argument is taken as it is, even if it starts with --: in "--site --port" the
        // site folder becomes "--port".
        const char* value = argv[++i];
        long long n = 0;
        // clang-format off
        struct NumberOption { const char* name; long long low; long long high; };
        // Both limits are inclusive, and none is above 1 << 30, so the casts to int below cannot
        // lose anything. A new row also needs a branch in the chain below: without one its value
        // would be checked and then dropped in silence, because isNumber holds back the unknown
        // argument error.
        const NumberOption numbers[] = {
            {"--port", 0, 65535}, {"--max-body", 1024, 1 << 24}, {"--max-frames", 1, 1 << 30},
            {"--verify-cpu", 1, 3600}, {"--verify-memory", 0, 1 << 20}, {"--verify-timeout", 1, 3600},
            {"--verifiers", 1, 1024}, {"--queue-seconds", 0, 3600}, {"--threads", 1, 4096},
            {"--timeout", 1, 3600}, {"--seed-lifetime", 1, 1 << 30}, {"--submit-rate", 1, 1 << 20},
            {"--seed-rate", 1, 1 << 20}, {"--submit-burst", 1, 1 << 20}, {"--seed-burst", 1, 1 << 20},
        };
        // clang-format on
        bool isNumber = false;
        for (const NumberOption& o : numbers) {
            if (option != o.name)
                continue;
            isNumber = true;
            if (!Number(value, o.low, o.high, n))
                return UsageError(option + " takes a whole number from " + std::to_string(o.low) + " to " +
                                  std::to_string(o.high) + ", got \"" + value + "\"");
        }
        // Each option simply overwrites its setting, so when one is given twice the last value
        // counts.
        if (option == "--port")
            settings.port = static_cast<int>(n);
        else if (option == "--max-body")
            settings.maxBody = static_cast<std::size_t>(n);
        else if (option == "--max-frames")
            settings.verifier.maxFrames = n;
        else if (option == "--verify-cpu")
            settings.verifier.cpuSeconds = static_cast<int>(n);
        else if (option == "--verify-memory")
            memoryMib = n;
        else if (option == "--verify-timeout")
            settings.verifier.wallSeconds = static_cast<int>(n);
        else if (option == "--verifiers")
            settings.verifiers = static_cast<int>(n);
        else if (option == "--queue-seconds")
            settings.queueSeconds = static_cast<int>(n);
        else if (option == "--threads")
            settings.threads = static_cast<int>(n);
        else if (option == "--timeout")
            settings.readTimeout = static_cast<int>(n);
        else if (option == "--seed-lifetime")
            settings.seedLifetime = static_cast<int>(n);
        else if (option == "--submit-rate")
            settings.submitPerMinute = static_cast<double>(n);
        else if (option == "--seed-rate")
            settings.seedPerMinute = static_cast<double>(n);
        else if (option == "--submit-burst")
            settings.submitBurst = static_cast<double>(n);
        else if (option == "--seed-burst")
            settings.seedBurst = static_cast<double>(n);
        else if (option == "--address")
            settings.address = value;
        else if (option == "--database")
            settings.database = value;
        else if (option == "--site")
            settings.site = value;
        else if (option == "--resources")
            resources = value;
        else if (option == "--operator-token-file")
            tokenFile = value;
        else if (option == "--verifier")
            settings.verifier.program = value;
        else if (!isNumber)
            return UsageError("unknown argument \"" + option + "\"");
    }

    // The verifier runs in the folder that holds Resource/, as the game does.
    while (resources.size() > 1 && resources.back() == '/')
        resources.pop_back();
    // With the trailing slashes gone, the last slash splits the parent from the name:
    // "/srv/game/Resource/" gives base "Resource" and game folder "/srv/game".
    const auto slash = resources.rfind('/');
    const std::string base = slash == std::string::npos ? resources : resources.substr(slash + 1);
    // The folder must have exactly this name, because only its parent is handed on to the
    // verifier.
    if (base != "Resource" || !IsFolder(resources))
        return UsageError("--resources names the game's Resource folder; \"" + resources + "\" is not one");
    // No slash means the parent is the current folder. A slash at 0, as in "/Resource", needs its
    // own case, since substr(0, 0) would give an empty path instead of the root.
    settings.verifier.gameFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : resources.substr(0, slash);
    if (settings.verifier.program.empty()) {
        settings.verifier.program = SelfPath();
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves terabytes of address space: the limit would stop every replay
        // by this program (another verifier keeps it).
        memoryMib = 0;
#endif
    }
    // MiB to bytes: 512 << 20 is 536870912. The largest value accepted, 1 << 20 MiB, becomes 1 <<
    // 40, which needs the 64 bits of long long. 0 stays 0.
    settings.verifier.memoryBytes = memoryMib << 20;

    // A token file takes precedence: when one is named, the environment variable is not looked at,
    // even if the file turns out to be empty.
    if (!tokenFile.empty()) {
        std::ifstream file(tokenFile);
        std::stringstream text;
        // A file that failed to open leaves its stream in a failed state, which the test after the
        // copy finds. An empty file marks only the text stream as failed, so it passes and gives
        // an empty token.
        text << file.rdbuf();
        if (!file)
            return UsageError("cannot read the operator token from " + tokenFile);
        settings.operatorToken = Trimmed(text.str());
    } else if (const char* token = std::getenv("MIMI_BOARD_OPERATOR_TOKEN")) {
        settings.operatorToken = Trimmed(token);
    }
    // The length is counted in bytes after trimming. An empty token is let through, as it means
    // that hiding is off.
    if (!settings.operatorToken.empty() && settings.operatorToken.size() < 16)
        return UsageError("the operator token is shorter than 16 characters");
    // What Serve returns becomes the exit status of the process.
    return Board::Serve(settings);
}
