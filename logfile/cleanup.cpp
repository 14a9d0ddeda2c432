#include "cleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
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

// The windows of the files being read: a log and, at the end of a run, the
// new file it is compared with or a copy's source.
constexpr int window_count = 4;
constexpr std::size_t shown_room = 1024;
struct Window {
    std::uintptr_t start;
    std::size_t length;
    char line[shown_room + 64]; // the whole line the run ends with
    std::size_t line_size;
};
Window windows[window_count];
volatile sig_atomic_t window_in_use[window_count];

// The signals whose default action ends the program, found at the start:
// the real-time ones are numbered by the C library.
sigset_t stopping_set()
{
    sigset_t all;
    sigemptyset(&all);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                    SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS})
        sigaddset(&all, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        sigaddset(&all, sig);
    return all;
}

void remove_unfinished()
{
    for (int i = 0; i < slot_count; ++i) {
        struct stat st {};
        if (in_use[i] && ::fstatat(slots[i].dir, slots[i].name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_dev == slots[i].device && st.st_ino == slots[i].inode)
            ::unlinkat(slots[i].dir, slots[i].name, 0);
    }
    if (terminal_reset_size > 0 && ::write(STDOUT_FILENO, terminal_reset, static_cast<std::size_t>(terminal_reset_size)) < 0) {
        // nothing more can be done for the terminal
    }
}

// The window that holds `address`, or -1.
int window_of(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < window_count; ++i) {
        if (window_in_use[i] && at >= windows[i].start && at - windows[i].start < windows[i].length)
            return i;
    }
    return -1;
}

extern "C" void on_stopping_signal(int sig, siginfo_t* info, void*)
{
    const int saved = errno;
    remove_unfinished();
    if (sig == SIGBUS && info) {
        if (const int w = window_of(info->si_addr); w >= 0) {
            if (::write(STDERR_FILENO, windows[w].line, windows[w].line_size) < 0) {
                // the status says it all the same
            }
            ::_exit(1);
        }
    }
    // Only now the default: a signal whose action is the default one ends
    // the program the moment it is sent, even while it is held, so one sent
    // during the clean-up above would have cut it short. Held until the
    // handler returns, the signal then ends the program.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(sig, &default_action, nullptr);
    ::raise(sig);
    errno = saved;
}

int free_slot(const volatile sig_atomic_t* used, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!used[i])
            return i;
    }
    return -1;
}

} // namespace

void install()
{
    const sigset_t all = stopping_set();
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!sigismember(&all, sig))
            continue;
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        // A host's handler stays; a SIGBUS is ours to tell, whoever else
        // watches for it.
        const bool ours = (old.sa_flags & SA_SIGINFO) && old.sa_sigaction == on_stopping_signal;
        if (old.sa_handler != SIG_DFL && !ours && sig != SIGBUS)
            continue;
        struct sigaction action {};
        action.sa_sigaction = on_stopping_signal;
        sigfillset(&action.sa_mask); // a second signal waits until the clean-up is done
        action.sa_flags = SA_SIGINFO;
        ::sigaction(sig, &action, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

Deferred::Deferred()
{
    sigset_t all;
    sigfillset(&all);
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
    slot_ = free_slot(in_use, slot_count);
    if (slot_ < 0)
        fail("too many new files at once");
    Slot& s = slots[slot_];
    s.dir = dir;
    std::memcpy(s.name, name.c_str(), name.size() + 1);
    s.device = file.st_dev;
    s.inode = file.st_ino;
    in_use[slot_] = 1;
}

Removal::~Removal()
{
    Deferred deferred;
    in_use[slot_] = 0;
}

MappedWindow::MappedWindow(const void* start, std::size_t length, const std::string& shown) : slot_(-1)
{
    Deferred deferred;
    slot_ = free_slot(window_in_use, window_count);
    if (slot_ < 0)
        return; // a SIGBUS there then ends the program as any other signal
    Window& w = windows[slot_];
    w.start = reinterpret_cast<std::uintptr_t>(start);
    w.length = length;
    const std::string line = shown.substr(0, shown_room) + " was cut short while it was being read; nothing was replaced\n";
    std::memcpy(w.line, line.data(), line.size());
    w.line_size = line.size();
    window_in_use[slot_] = 1;
}

MappedWindow::~MappedWindow()
{
    if (slot_ < 0)
        return;
    Deferred deferred;
    window_in_use[slot_] = 0;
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
