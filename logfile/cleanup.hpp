// What a program undoes when a signal stops it (every signal whose default
// action ends a program, but SIGKILL and SIGSTOP, which cannot be caught):
// its unfinished new files are removed and the terminal gets its own colours
// back; then the program ends with the signal, so that the shell sees it. A
// log cut short by another program while it is mapped (SIGBUS there) ends
// the run with exit status 1 and a line that says so.
#pragma once

#include <sys/stat.h>

#include <csignal>
#include <cstddef>
#include <string>

namespace logfile::cleanup {

// Installed by the shell before the run. A signal that the program was
// started with ignored stays ignored, and one that its host handles (a
// fuzzer running the program in its own process) keeps that handler.
// SIGXFSZ is ignored, so that a write beyond the size limit fails as any
// other write does and is reported.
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

// While the object lives, every signal that can be held waits: the steps in
// between (the final renames) are done whole, and a signal that came
// meanwhile stops the program once they are.
class Deferred {
public:
    Deferred();
    ~Deferred();
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;

private:
    sigset_t before_;
};

// While the object lives, the bytes from `start` are a window mapped onto
// the file shown as `shown`: a SIGBUS there means the file was cut short.
class MappedWindow {
public:
    MappedWindow(const void* start, std::size_t length, const std::string& shown);
    ~MappedWindow();
    MappedWindow(const MappedWindow&) = delete;
    MappedWindow& operator=(const MappedWindow&) = delete;

private:
    int slot_;
};

// Bytes written to standard output when a signal stops the program (at most
// 31), or nullptr for none.
void set_terminal_reset(const char* bytes);

} // namespace logfile::cleanup
