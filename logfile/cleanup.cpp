#include "cleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "log_error.hpp"

namespace logfile::cleanup {

namespace {

// The handler may only touch fixed storage: a few files at a time are ever
// unfinished (a new log and a copy of the log, a report, or six band logs
// and copies of the earlier ones).
constexpr int slot_count = 16;
struct Slot {
    int dir;
    char name[NAME_MAX + 1];
    dev_t device;
    ino_t inode;
};
Slot slots[slot_count];
volatile sig_atomic_t in_use[slot_count];
char terminal_reset[32];
volatile sig_atomic_t terminal_reset_size = 0;

// SIGBUS: a log cut short by another program while it is mapped.
constexpr int stopping_signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM,
                                    SIGUSR1, SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF, SIGBUS};

extern "C" void on_stopping_signal(int sig)
{
    const int saved = errno;
    for (int i = 0; i < slot_count; ++i) {
        struct stat st {};
        if (in_use[i] && ::fstatat(slots[i].dir, slots[i].name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_dev == slots[i].device && st.st_ino == slots[i].inode)
            ::unlinkat(slots[i].dir, slots[i].name, 0);
    }
    if (terminal_reset_size > 0 && ::write(STDOUT_FILENO, terminal_reset, static_cast<std::size_t>(terminal_reset_size)) < 0)
        errno = saved; // nothing more can be done for the terminal
    // The handler was reset to the default on entry: end with the signal.
    ::raise(sig);
    errno = saved;
}

sigset_t stopping_set()
{
    sigset_t all;
    sigemptyset(&all);
    for (int sig : stopping_signals)
        sigaddset(&all, sig);
    return all;
}

} // namespace

void install()
{
    for (int sig : stopping_signals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_stopping_signal;
        action.sa_mask = stopping_set();
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        ::sigaction(sig, &action, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

Deferred::Deferred()
{
    const sigset_t all = stopping_set();
    ::sigprocmask(SIG_BLOCK, &all, &before_);
}

Deferred::~Deferred()
{
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

Removal::Removal(int dir, const std::string& name, const struct stat& file) : slot_(-1)
{
    if (name.size() > NAME_MAX)
        fail("the name " + name + " is too long");
    Deferred deferred;
    for (int i = 0; i < slot_count; ++i) {
        if (!in_use[i]) {
            slots[i].dir = dir;
            std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
            slots[i].device = file.st_dev;
            slots[i].inode = file.st_ino;
            in_use[i] = 1;
            slot_ = i;
            return;
        }
    }
    fail("too many new files at once");
}

Removal::~Removal()
{
    Deferred deferred;
    in_use[slot_] = 0;
}

void set_terminal_reset(const char* bytes)
{
    Deferred deferred;
    terminal_reset_size = 0;
    if (!bytes)
        return;
    const std::size_t n = std::min(std::strlen(bytes), sizeof terminal_reset);
    std::memcpy(terminal_reset, bytes, n);
    terminal_reset_size = static_cast<sig_atomic_t>(n);
}

} // namespace logfile::cleanup
