#include "log_error.hpp"

#include <cstring>

namespace logfile {

void fail_errno(const std::string& what, const std::string& name, int error)
{
    throw LogError("cannot " + what + " " + name + ": " + std::strerror(error), error);
}

} // namespace logfile
