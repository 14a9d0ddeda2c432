// A text that a program reads (a file to load, a header file), a buffer
// at a time, with the number of the line that its next byte is on. The
// buffer is the file's own (its mapped window): the text is not copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files.hpp"

namespace logfile {

class TextInput {
public:
    explicit TextInput(InputFile& in);

    // The bytes from here to the end of the buffer; empty only at the end of
    // the input.
    std::string_view peek()
    {
        if (begin_ == end_)
            refill();
        return {data_ + begin_, end_ - begin_};
    }
    // Moves on by `n` bytes of what peek() gave, which hold `lines` line
    // ends when the caller knows (-1: they are counted).
    void consume(std::size_t n, int lines = -1);
    // The line of the next byte, from 1.
    std::uint64_t line() const { return line_; }

    // The next byte, or -1 at the end.
    int get()
    {
        if (begin_ == end_ && !refill())
            return -1;
        const char c = data_[begin_++];
        line_ += c == '\n';
        return static_cast<unsigned char>(c);
    }
    // The next line without its line end (LF, or CR LF), into `line`; false
    // at the end of the input. Of a line longer than the longest a text may
    // have, only that much is read, and line_cut() tells so: the rest is
    // left for skip_line(), which reads it without holding it.
    bool next_line(std::string& line);
    bool line_cut() const { return line_cut_; }
    void skip_line();

private:
    bool refill();

    InputFile& in_;
    const char* data_ = nullptr;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t line_ = 1;
    bool line_cut_ = false;
};

} // namespace logfile
