// Standard output and standard error, as every program uses them: how they
// are buffered, the order of their lines, and the lines all programs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files.hpp"

namespace logfile::console {

enum class Stream { out, err };

// First thing in every program: descriptors 0 to 2 are made sure to be open
// (a closed one on /dev/null, so that no file of ours can take its number),
// and standard error is fully buffered unless it is a terminal: a progress
// line every hundred records would otherwise cost a system call each.
// `program` prefixes the program's error lines.
void start(const char* program);

// Writes to one of the streams. Where both go to the same file or pipe
// (`>f 2>&1`), a switch from one stream to the other first flushes the one
// written before, so the file holds the lines in the order printed.
void print(Stream s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void write(Stream s, std::string_view text);

// A text that comes from a log, as it is to be shown on the stream: on a
// terminal each control byte shows as "?", so that a log cannot steer the
// terminal; files and pipes get the bytes as they are.
std::string shown(Stream s, std::string_view log_text);
bool is_terminal(Stream s);
// The bytes that a terminal would take as controls.
constexpr bool is_control_byte(unsigned char c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}
// The text with each byte below 0x20 and DEL as \xNN, for a value quoted in
// a message (bytes from 0x80 on stay, as the parts of UTF-8 they may be).
std::string escaped_controls(std::string_view text);

// Each such byte of a log's text, in place, as "?".
inline void mask_controls(std::span<char> text)
{
    for (char& c : text) {
        if (is_control_byte(static_cast<unsigned char>(c)))
            c = '?';
    }
}
void write_log_text(Stream s, std::string_view log_text);
// A name that comes from the file system (the target of a link), in place,
// for the program's lines: where either stream is a terminal, each control
// byte as "?".
void mask_name(std::string& name);
// A file's name as the program's lines show it: the folder as the user
// named it, then the file, masked so.
std::string shown_name(std::string_view prefix, std::string_view file);

// Flushes standard output; throws LogError if anything written to it was
// lost, once: later calls leave that told.
void check_standard_output();
bool standard_output_failed();

// A line has told of a failure that the run went on from (a file that
// could not be removed): the run ends with exit status 1 all the same.
void note_failure();
bool failure_noted();

// A progress line on standard error ("300 calls read\r"), unless --quiet
// asked for none.
void progress(std::string_view line);
void set_quiet();

// Progress lines come every this many records.
inline constexpr std::uint64_t progress_interval = 100;
constexpr bool progress_due(std::uint64_t count)
{
    return count % progress_interval == 0;
}

// "USAGE: filename\n" on standard error: a program started without a log.
void usage_line();

// A log whose body ends in a piece shorter than a record.
std::string fragment_warning(std::size_t bytes);
void say_fragment(std::size_t bytes);

// Texts cut to fit their rooms, by field in the order given: "WARNING: 10
// texts were cut to fit WHERE (call 1, exchange 9)\n", or empty for none;
// with the QSOs that hold them, ": QSO 5, 17, ..." before the line end (the
// first twenty; `more` beyond them).
struct FieldCount {
    std::string_view field;
    std::uint64_t count;
};
std::string cut_warning(std::string_view where, std::span<const FieldCount> counts,
                        std::span<const std::uint64_t> qsos = {}, bool more = false);
// "QSO 5, 17, 23", and ", …" where there are more.
std::string qso_numbers(std::span<const std::uint64_t> qsos, bool more);

// The line that follows a program's own message for a file it could not
// open or create: "PROGRAM: NAME: reason".
std::string reason_line(const std::string& name, const OpenError& error);
void say_reason(Stream s, const std::string& name, const OpenError& error);

} // namespace logfile::console
