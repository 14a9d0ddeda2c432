#include "cleanup.hpp"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

#include "log_error.hpp"

namespace logfile::cleanup {

namespace {

// The handler may only touch fixed storage: a few paths at a time are
// ever unfinished (a new log, or a report, or six band logs).
constexpr int slot_count = 8;
char paths[slot_count][PATH_MAX];
volatile sig_atomic_t in_use[slot_count];
char terminal_reset[32];
volatile sig_atomic_t terminal_reset_size = 0;

// SIGBUS: a log cut short by another program while it is mapped.
constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGBUS};

extern "C" void on_stopping_signal(int sig)
{
    const int saved = errno;
    for (int i = 0; i < slot_count; ++i) {
        if (in_use[i])
            ::unlink(paths[i]);
    }
    if (terminal_reset_size > 0 && ::write(STDOUT_FILENO, terminal_reset, static_cast<std::size_t>(terminal_reset_size)) < 0)
        errno = saved; // nothing more can be done for the terminal
    // The handler was reset to the default on entry: end with the signal.
    ::raise(sig);
    errno = saved;
}

// Keeps the signals away while the fixed storage changes.
class Blocked {
public:
    Blocked()
    {
        sigset_t all;
        sigemptyset(&all);
        for (int sig : stopping_signals)
            sigaddset(&all, sig);
        ::sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~Blocked() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
};

} // namespace

void install()
{
    for (int sig : stopping_signals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_stopping_signal;
        sigemptyset(&action.sa_mask);
        for (int other : stopping_signals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        ::sigaction(sig, &action, nullptr);
    }
}

Removal::Removal(const std::string& path) : slot_(-1)
{
    if (path.size() >= PATH_MAX)
        throw LogError("the name " + path + " is too long");
    Blocked blocked;
    for (int i = 0; i < slot_count; ++i) {
        if (!in_use[i]) {
            std::memcpy(paths[i], path.c_str(), path.size() + 1);
            in_use[i] = 1;
            slot_ = i;
            return;
        }
    }
    throw LogError("too many new files at once");
}

Removal::~Removal()
{
    Blocked blocked;
    in_use[slot_] = 0;
}

void set_terminal_reset(const char* bytes)
{
    Blocked blocked;
    terminal_reset_size = 0;
    if (!bytes)
        return;
    const std::size_t n = std::min(std::strlen(bytes), sizeof terminal_reset);
    std::memcpy(terminal_reset, bytes, n);
    terminal_reset_size = static_cast<sig_atomic_t>(n);
}

} // namespace logfile::cleanup
