/*
 * Sets up the two output streams once and then passes a program's lines through them. start() must
 * run before anything is printed, since it picks the buffering and fills in the terminal and
 * shared-file flags that later calls read. print() and write() both go through switch_to(), which
 * keeps the lines of a shared file in order. The rest build message lines on top of write(), or
 * remember failures until the program asks for them.
 */
#include "console.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "decimal.hpp"
#include "files.hpp"
#include "log_error.hpp"
#include "outcome.hpp"

namespace logfile::console {

namespace {

// Static, since stdio goes on using the buffer until stdout is closed, which may be as late as the
// program's exit.
char stdout_buffer[64 * 1024];

bool failure = false;
bool output_failed = false;
bool quiet = false;
bool shared_file = false; // both streams end in the same file
Stream last_written = Stream::out;
bool terminal[2] = {false, false};

std::FILE* file_of(Stream s)
{
    return s == Stream::out ? stdout : stderr;
}

// Has to run before output goes to a stream: in a shared file the other stream's waiting bytes
// must leave first, or they would land after lines printed later.
void switch_to(Stream s)
{
    if (shared_file && s != last_written)
        std::fflush(file_of(last_written));
    last_written = s;
}

// A file or pipe that both streams end in, where somebody will read the
// lines in the order they arrive. Not a device: nobody reads /dev/null, and
// a terminal's own buffering (stderr unbuffered, stdout by line) keeps the
// lines in order there.
bool one_file_for_both(int a, int b)
{
    struct stat sa {}, sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino &&
        !S_ISCHR(sa.st_mode);
}

} // namespace

void start(const char* name)
{
    set_program_name(name);
    // Cleared so that a second run in the same process does not inherit the failures or the quiet
    // of the first.
    failure = false;
    output_failed = false;
    quiet = false;
    // Upwards from 0, so that when fd is found closed the lower numbers are taken already and
    // open() has to return fd itself. A failure here shows in the exit status alone.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // open() takes the lowest free number, which is this one.
            if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
                ::_exit(exit_status(Outcome::failed));
        }
    }
    // Asked after the descriptors are settled. The buffering below and the masking of log text go
    // by these answers, and setvbuf has to come before the first output on its stream.
    terminal[0] = ::isatty(STDOUT_FILENO) == 1;
    terminal[1] = ::isatty(STDERR_FILENO) == 1;
    // Where nobody watches, a report of many lines costs few system calls.
    if (!terminal[0])
        std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    if (!terminal[1])
        std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    shared_file = one_file_for_both(STDOUT_FILENO, STDERR_FILENO);
}

void print(Stream s, const char* format, ...)
{
    switch_to(s);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(file_of(s), format, args);
    va_end(args);
}

void write(Stream s, std::string_view text)
{
    switch_to(s);
    // One thread writes: the stream's lock is not needed.
    fwrite_unlocked(text.data(), 1, text.size(), file_of(s));
}

void set_quiet()
{
    quiet = true;
}

void progress(std::string_view line)
{
    if (!quiet)
        write(Stream::err, line);
}

bool is_terminal(Stream s)
{
    return terminal[s == Stream::out ? 0 : 1];
}

std::string shown(Stream s, std::string_view log_text)
{
    std::string text(log_text);
    if (is_terminal(s))
        mask_controls(text);
    return text;
}

void write_log_text(Stream s, std::string_view log_text)
{
    write(s, shown(s, log_text));
}

std::string escaped_controls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Without the cast a byte from 0x80 on could be a negative char and be taken for a
        // control.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
            continue;
        }
        static constexpr char hex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(c);
        // The byte 0x1B becomes \x1B: its high half, 1, and its low half, 11, pick the digits 1
        // and B.
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

void mask_name(std::string& name)
{
    // One terminal is enough, as the same masked name may go into lines on either stream.
    if (terminal[0] || terminal[1])
        mask_controls(name);
}

std::string shown_name(std::string_view prefix, std::string_view file)
{
    std::string name = std::string(prefix) + std::string(file);
    mask_name(name);
    return name;
}

void note_failure()
{
    failure = true;
}

bool failure_noted()
{
    return failure;
}

void check_standard_output()
{
    // The flush may succeed although an earlier write was lost. ferror() tells of that without
    // setting errno, and EIO then serves as the reason.
    errno = 0;
    if (output_failed || (std::fflush(stdout) == 0 && !std::ferror(stdout)))
        return; // a failure is told once
    // Set before fail_errno() throws, so that a later call returns early.
    output_failed = true;
    fail_errno("write", "standard output", errno != 0 ? errno : EIO);
}

bool standard_output_failed()
{
    return output_failed;
}

void usage_line()
{
    write(Stream::err, "USAGE: filename\n");
}

std::string fragment_warning(std::size_t bytes)
{
    std::string line = "WARNING: ignored ";
    append_decimal(line, bytes);
    return line + " trailing bytes that are not a whole record";
}

std::string qso_numbers(std::span<const std::uint64_t> qsos, bool more)
{
    std::string text = "QSO ";
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        if (i > 0)
            text += ", ";
        append_decimal(text, qsos[i]);
    }
    return more ? text + ", …" : text;
}

std::string cut_warning(std::string_view where, std::span<const FieldCount> counts, std::span<const std::uint64_t> qsos,
                        bool more)
{
    std::uint64_t total = 0;
    std::string fields;
    // Counts of call 1, mode 0 and exchange 9 give the total 10 and the list "call 1, exchange 9".
    // If every count is 0, the result is empty.
    for (const FieldCount& c : counts) {
        if (c.count == 0)
            continue;
        total += c.count;
        fields += (fields.empty() ? "" : ", ") + std::string(c.field) + " ";
        append_decimal(fields, c.count);
    }
    if (total == 0)
        return "";
    std::string line = "WARNING: ";
    append_decimal(line, total);
    line += " texts were cut to fit " + std::string(where) + " (" + fields + ")";
    if (!qsos.empty())
        line += ": " + qso_numbers(qsos, more);
    return line + "\n";
}

void say_fragment(std::size_t bytes)
{
    write(Stream::err, fragment_warning(bytes) + "\n");
}

std::string reason_line(const std::string& name, const OpenError& error)
{
    return std::string(program_name()) + ": " + name + ": " + error.reason();
}

void say_reason(Stream s, const std::string& name, const OpenError& error)
{
    write(s, reason_line(name, error) + "\n");
}

} // namespace logfile::console
