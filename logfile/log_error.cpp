/*
 * Builds the line of a failure, led by the program's name except in refuse, and throws it as a
 * LogError.
 */
#include "log_error.hpp"

#include <cstring>

namespace logfile {

namespace {

const char* program = "";

} // namespace

void set_program_name(const char* name)
{
    // Keeps only the pointer, so the text must outlive later messages.
    program = name;
}

const char* program_name()
{
    return program;
}

void fail_errno(const std::string& what, const std::string& name, int error)
{
    throw LogError(std::string(program) + ": cannot " + what + " " + name + ": " + std::strerror(error), error);
}

void fail(const std::string& message)
{
    throw LogError(std::string(program) + ": " + message);
}

void refuse(const std::string& line)
{
    throw LogError(line);
}

} // namespace logfile
