// What a program undoes when a signal stops it (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
// and SIGBUS for a log cut short while it is read): its unfinished new
// files are removed and the terminal gets its own colours back; then the
// program ends with the signal, so that the shell sees it.
#pragma once

#include <sys/stat.h>

#include <csignal>
#include <string>

namespace logfile::cleanup {

// Installed by the shell before the run; a signal that the program was
// started with ignored stays ignored. SIGXFSZ is ignored, so that a write
// beyond the size limit fails as any other write does and is reported.
void install();

// While the object lives, the file is removed if a signal stops the
// program: the entry `name` of the folder `dir`, as long as it leads to
// `file` (the same device and inode) and not to what another process has
// put there meanwhile.
class Removal {
public:
    Removal(int dir, const std::string& name, const struct stat& file);
    ~Removal();
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;

private:
    int slot_;
};

// While the object lives, the stopping signals wait: the steps in between
// (the final renames) are done whole, and a signal that came meanwhile
// stops the program once they are.
class Deferred {
public:
    Deferred();
    ~Deferred();
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;

private:
    sigset_t before_;
};

// Bytes written to standard output when a signal stops the program (at most
// 31), or nullptr for none.
void set_terminal_reset(const char* bytes);

} // namespace logfile::cleanup
