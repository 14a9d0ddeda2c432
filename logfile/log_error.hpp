#pragma once

#include <stdexcept>
#include <string>

namespace logfile {

// A failure that ends the run. The message is the whole line the user sees,
// without the program's name and the line end, which `main` adds. `error` is
// the errno behind it, or 0.
class LogError : public std::runtime_error {
public:
    explicit LogError(const std::string& message, int error = 0)
        : std::runtime_error(message), error_(error)
    {
    }
    int error() const { return error_; }

private:
    int error_;
};

// Throws "cannot <what> <name>: <the system's reason for error>".
[[noreturn]] void fail_errno(const std::string& what, const std::string& name, int error);

} // namespace logfile
