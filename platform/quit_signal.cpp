/*
 * Turns SIGINT and SIGTERM into a flag for the program to poll, since a signal handler may do
 * little more than set one.
 */
#include "platform/quit_signal.h"

#include <csignal>
#include <initializer_list>

namespace Platform {

namespace {
volatile std::sig_atomic_t quitSignalled = 0;

void NoteQuitSignal(int) { quitSignalled = 1; }
} // namespace

void CatchQuitSignals()
{
    for (const int number : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        // A null new action only reads the current one.
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = NoteQuitSignal;
        sigemptyset(&action.sa_mask);
        // Lets interrupted system calls such as read resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

bool QuitSignalled() { return quitSignalled != 0; }

} // namespace Platform
