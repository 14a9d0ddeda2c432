// What a program undoes when a signal stops it (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE, and SIGBUS for a log cut short while it is read): its
// unfinished new files are removed and the terminal gets its
// own colours back; then the program ends with the signal, so that the
// shell sees it.
#pragma once

#include <string>

namespace logfile::cleanup {

// Installed by the shell before the run; a signal that the program was
// started with ignored stays ignored.
void install();

// While the object lives, the file is removed if a signal stops the program.
class Removal {
public:
    explicit Removal(const std::string& path);
    ~Removal();
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;

private:
    int slot_;
};

// Bytes written to standard output when a signal stops the program (at most
// 31), or nullptr for none.
void set_terminal_reset(const char* bytes);

} // namespace logfile::cleanup
