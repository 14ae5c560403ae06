#include "board/verify.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace Board {

namespace {

long long NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int value) : fd(value) {}
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// What the verifier's process is set up with before it becomes the verifier.
struct Child {
    const char* program;
    const char* const* argv;
    const char* const* envp;
    const char* folder;
    int input, output, errors;
    rlimit cpu, memory;
    bool limitMemory;
    int niceness;
    sigset_t noSignals;
    struct sigaction defaultAction;
};

[[noreturn]] void BecomeVerifier(const Child& c)
{
    // Its own process group, so that a kill reaches anything it might start; the server's blocked and
    // ignored signals are the server's business, not the verifier's.
    setpgid(0, 0);
    sigprocmask(SIG_SETMASK, &c.noSignals, nullptr);
    sigaction(SIGPIPE, &c.defaultAction, nullptr);
    if (dup2(c.input, 0) < 0 || dup2(c.output, 1) < 0 || dup2(c.errors, 2) < 0)
        _exit(127);
    // Nothing else of the server's (its sockets, its database) stays open in the verifier.
    syscall(SYS_close_range, 3U, ~0U, 0U);
    if (chdir(c.folder) != 0)
        _exit(127);
    const rlimit none{0, 0};
    const rlimit files{64, 64};
    setrlimit(RLIMIT_CPU, &c.cpu);
    if (c.limitMemory)
        setrlimit(RLIMIT_AS, &c.memory);
    setrlimit(RLIMIT_CORE, &none);
    setrlimit(RLIMIT_FSIZE, &none);
    setrlimit(RLIMIT_NOFILE, &files);
    // Replays yield to the server's own threads: reads are answered while runs are verified.
    setpriority(PRIO_PROCESS, 0, c.niceness);
    execve(c.program, const_cast<char* const*>(c.argv), const_cast<char* const*>(c.envp));
    _exit(127);
}

// vfork, not fork: the child borrows the server's memory until execve instead of copying its page
// tables (hundreds of threads' stacks), and the server's threads do not stall on the copy-on-write
// faults and processor-wide TLB flushes that follow a fork. This thread waits meanwhile; the child
// never returns here.
pid_t Start(const Child& child)
{
    const pid_t pid = vfork();
    if (pid == 0)
        BecomeVerifier(child);
    return pid;
}

Refusal Failed(const std::string& message) { return {"verifier-failed", "the replay failed: " + message}; }

} // namespace

Refusal VerifyGame(const VerifierLimits& limits, const std::string& recording, int game, GameResult& result)
{
    // The recording goes in as a file in memory, read from the start.
    Fd input(static_cast<int>(syscall(SYS_memfd_create, "recording", MFD_CLOEXEC)));
    if (input.fd < 0 || !WriteAll(input.fd, recording) || lseek(input.fd, 0, SEEK_SET) != 0)
        return Failed("no memory for the recording");
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return Failed("no pipe");
    Fd output(pipeEnds[0]);
    Fd childOutput(pipeEnds[1]);
    Fd devNull(open("/dev/null", O_RDWR | O_CLOEXEC));

    // Everything the child needs is made before it starts: until exec it makes system calls only.
    const std::string gameArg = std::to_string(game);
    const std::string framesArg = std::to_string(limits.maxFrames);
    const char* const argv[] = {limits.program.c_str(), "--replay-game",   gameArg.c_str(),
                                "--max-frames",         framesArg.c_str(), nullptr};
    const char* const envp[] = {"PATH=/usr/bin:/bin", "LC_ALL=C", nullptr};
    Child child{};
    child.program = limits.program.c_str();
    child.argv = argv;
    child.envp = envp;
    child.folder = limits.gameFolder.c_str();
    child.input = input.fd;
    child.output = childOutput.fd;
    child.errors = devNull.fd;
    child.cpu = {static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1};
    child.memory = {static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
    child.limitMemory = limits.memoryBytes > 0;
    errno = 0;
    const int serverNice = getpriority(PRIO_PROCESS, 0);
    child.niceness = std::min(19, (errno ? 0 : serverNice) + limits.niceness);
    sigemptyset(&child.noSignals);
    child.defaultAction.sa_handler = SIG_DFL;

    const pid_t pid = Start(child);
    if (pid < 0)
        return Failed("cannot start the verifier");
    close(childOutput.fd);
    childOutput.fd = -1;

    // Reads its line (a few dozen bytes; anything past 4 KB is nonsense) until it closes its output or
    // its time is up.
    const long long deadline = NowMs() + static_cast<long long>(limits.wallSeconds) * 1000;
    std::string text;
    bool timedOut = false;
    for (;;) {
        const long long left = deadline - NowMs();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{output.fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(output.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > 4096)
            break;
    }
    int status = 0;
    if (timedOut) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return {"verifier-timeout", "the replay took longer than " + std::to_string(limits.wallSeconds) + " seconds"};
    }
    // Its output is closed: it has ended or is ending; it gets until the deadline, then the kill.
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return Failed("lost the verifier");
        if (NowMs() >= deadline) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {"verifier-timeout", "the replay did not end"};
        }
        usleep(2000);
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU || signal == SIGKILL)
            return {"verifier-timeout", "the replay used more than its processor time"};
        return Failed(std::string("the verifier died of signal ") + std::to_string(signal));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Failed("the verifier ended with status " + std::to_string(WEXITSTATUS(status)));

    char word[16] = "";
    if (std::sscanf(text.c_str(), "%15s", word) != 1)
        return Failed("the verifier said nothing");
    if (!std::strcmp(word, "refused")) {
        std::string message = text.substr(8);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        return {"broken", message};
    }
    if (!std::strcmp(word, "nogame")) {
        long long games = 0;
        long long frames = 0;
        std::sscanf(text.c_str(), "nogame %lld %lld", &games, &frames);
        return {"no-such-game", "the recording holds " + std::to_string(games) + (games == 1 ? " game" : " games") +
                                    "; game " + std::to_string(game) + " (counted from 0) is not among them"};
    }
    int over = 0;
    if (std::strcmp(word, "game") != 0 ||
        std::sscanf(text.c_str(), "game %d %d %d %d %d %d", &result.character, &result.score, &result.hits,
                    &result.playTime, &result.lives, &over) != 6)
        return Failed("the verifier's answer makes no sense");
    result.over = over == 1;
    if (!result.over)
        return {"not-over", "the game never ends in a game over in this recording"};
    return {};
}

} // namespace Board
