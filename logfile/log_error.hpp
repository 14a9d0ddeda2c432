// The one error type of the programs: a failure that ends the run, carrying
// the whole line the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace logfile {

// `line` is the whole line, without its line end. `error` is the errno
// behind it, or 0.
class LogError : public std::runtime_error {
public:
    explicit LogError(const std::string& line, int error = 0) : std::runtime_error(line), error_(error) {}
    int error() const { return error_; }

private:
    int error_;
};

// The program whose lines these are; set once at its start.
void set_program_name(const char* name);
const char* program_name();

// Throws "PROGRAM: cannot <what> <name>: <the system's reason for error>".
[[noreturn]] void fail_errno(const std::string& what, const std::string& name, int error);
// Throws "PROGRAM: <message>".
[[noreturn]] void fail(const std::string& message);
// Throws a refusal whose line stands as it is, without the program's name.
[[noreturn]] void refuse(const std::string& line);

} // namespace logfile
