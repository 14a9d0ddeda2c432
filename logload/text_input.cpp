/*
 * Hands out the input from one 256 KiB buffer, counting lines as bytes are consumed.
 */
#include "text_input.hpp"

#include <algorithm>

namespace logload {

namespace {

constexpr std::size_t buffer_size = 256 * 1024;

} // namespace

TextInput::TextInput(logfile::InputFile& in) : in_(in), buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)) {}

bool TextInput::refill()
{
    // The buffer is overwritten, so any view from an earlier peek() is invalid after this.
    begin_ = 0;
    end_ = in_.read(logfile::MutableBytes(reinterpret_cast<std::uint8_t*>(buffer_.get()), buffer_size));
    return end_ != 0;
}

void TextInput::consume(std::size_t n, int lines)
{
    const char* from = buffer_.get() + begin_;
    line_ += lines >= 0 ? static_cast<std::uint64_t>(lines) : static_cast<std::uint64_t>(std::count(from, from + n, '\n'));
    begin_ += n;
}

bool TextInput::next_line(std::string& line)
{
    line.clear();
    for (;;) {
        const std::string_view rest = peek();
        // A last line without a line end still counts as a line.
        if (rest.empty())
            return !line.empty();
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            line.append(rest);
            consume(rest.size());
            continue;
        }
        line.append(rest.substr(0, end));
        consume(end + 1, 1);
        // Tested on the joined line, because CR and LF may arrive in different buffers.
        if (line.ends_with('\r'))
            line.pop_back();
        return true;
    }
}

} // namespace logload
