/*
 * Gathers a reader's complaints as finished lines and prints them together, with a count of those
 * beyond the limit.
 */
#include "problems.hpp"

#include <cinttypes>

#include "console.hpp"
#include "decimal.hpp"
#include "log_error.hpp"

namespace logload {

using namespace logfile;

void Problems::add(std::uint64_t line, const std::string& reason)
{
    // Past the limit a problem is counted but its text is dropped: 25 problems leave 20 lines and
    // more_ at 5.
    if (shown_.size() == most_shown) {
        ++more_;
        return;
    }
    std::string text = std::string(program_name()) + ": " + input_ + ":";
    append_decimal(text, line);
    // The values it quotes come from the input: its control bytes shown.
    shown_.push_back(text + ": " + console::escaped_controls(reason) + "\n");
}

void Problems::say() const
{
    for (const std::string& line : shown_)
        console::write(console::Stream::err, line);
    if (more_ != 0)
        console::print(console::Stream::err, "%s: … and %" PRIu64 " more problems\n", program_name(), more_);
}

} // namespace logload
