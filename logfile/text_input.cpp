/*
 * Splits the input into lines across buffer boundaries: peek() refills an empty buffer,
 * next_line() and skip_line() search it for LF, and consume() moves on and keeps the line number
 * in step.
 */
#include "text_input.hpp"

#include <algorithm>

#include "text.hpp"

namespace logfile {

TextInput::TextInput(InputFile& in) : in_(in) {}

bool TextInput::refill()
{
    // Replaces the buffer whole, so it may be called only when begin_ has reached end_; unread
    // bytes would be lost.
    const Bytes view = in_.next_view();
    data_ = reinterpret_cast<const char*>(view.data());
    begin_ = 0;
    end_ = view.size();
    return end_ != 0;
}

void TextInput::consume(std::size_t n, int lines)
{
    const char* from = data_ + begin_;
    line_ += lines >= 0 ? static_cast<std::uint64_t>(lines) : static_cast<std::uint64_t>(std::count(from, from + n, '\n'));
    begin_ += n;
}

bool TextInput::next_line(std::string& line)
{
    line.clear();
    line_cut_ = false;
    bool any = false;
    for (;;) {
        const std::string_view rest = peek();
        if (rest.empty())
            return any;
        any = true;
        const std::size_t end = rest.find('\n');
        const std::string_view part = rest.substr(0, std::min(end, rest.size()));
        const std::size_t room = longest_text_line - line.size();
        if (part.size() > room) {
            line.append(part.substr(0, room));
            // The line number stays, as the LF is still ahead: without a skip_line() now, the next
            // next_line() would return the rest as a line of its own.
            consume(room, 0);
            line_cut_ = true;
            return true;
        }
        line.append(part);
        if (end == std::string_view::npos) {
            consume(rest.size(), 0);
            continue;
        }
        consume(end + 1, 1);
        // Tested on the whole line, not on `part`, since CR and LF may lie in different buffers.
        if (line.ends_with('\r'))
            line.pop_back();
        return true;
    }
}

void TextInput::skip_line()
{
    for (std::string_view rest = peek(); !rest.empty(); rest = peek()) {
        const std::size_t end = rest.find('\n');
        if (end != std::string_view::npos) {
            consume(end + 1, 1);
            return;
        }
        consume(rest.size(), 0);
    }
}

} // namespace logfile
