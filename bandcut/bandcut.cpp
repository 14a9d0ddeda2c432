#include "bandcut.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_v8.hpp"
#include "reply.hpp"
#include "screen.hpp"

namespace bandcut {

namespace {

using namespace logfile;

struct Band {
    const char* file;
    int column; // of its count on the screen
};

constexpr std::array<Band, 6> bands{{
    {"160.bin", 1}, {"80.bin", 8}, {"40.bin", 16}, {"20.bin", 24}, {"15.bin", 32}, {"10.bin", 40},
}};

constexpr int light_cyan = 11;
constexpr int blue = 1;

// A failure that ends the run with one line on the screen.
struct Stop {
    std::string message;
};

// The console's words for what the system reports.
std::string message_for(int error, const std::string& otherwise)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "Path not found";
    case EISDIR:
    case ENAMETOOLONG: return "Bad file name";
    case EACCES:
    case EPERM: return "Permission denied";
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return "Disk full";
    default: return otherwise;
    }
}

bool is_directory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// " 123 ": a blank where a sign would be, the digits, a blank.
std::string count_text(std::uint64_t n)
{
    return " " + std::to_string(n) + " ";
}

// The reply's item, or nothing at the end of the input.
std::optional<std::string> ask_name(Screen& screen)
{
    std::unique_ptr<char, decltype(&std::free)> line(nullptr, std::free);
    std::size_t room = 0;
    for (;;) {
        screen.text("Enter file name (no extension) : ");
        screen.flush();
        char* buffer = line.release();
        ssize_t n = ::getline(&buffer, &room, stdin);
        line.reset(buffer);
        if (n < 0)
            return std::nullopt;
        std::string_view reply(line.get(), static_cast<std::size_t>(n));
        if (reply.ends_with('\n'))
            reply.remove_suffix(1);
        if (reply.ends_with('\r'))
            reply.remove_suffix(1);
        // A terminal echoes the reply and its Enter; elsewhere the line end
        // stands in for them.
        if (screen.terminal() && ::isatty(STDIN_FILENO) == 1)
            screen.line_entered();
        else
            screen.new_line();
        if (std::optional<std::string> item = parse_reply(reply))
            return item;
        screen.message("Redo from start");
    }
}

InputFile open_log(const std::string& name)
{
    InputFile in;
    int error = in.open(name);
    if (error == ENOENT && is_directory(directory_of(name)))
        throw Stop{"File not found"};
    if (error != 0)
        throw Stop{message_for(error, std::string("cannot open ") + name + ": " + std::strerror(error))};
    return in;
}

void refuse_band_log_of_same_file(const InputFile& in, const std::array<std::string, 6>& names)
{
    struct stat log {};
    if (::fstat(in.fd(), &log) != 0)
        fail_errno("examine", in.name(), errno);
    for (const std::string& name : names) {
        struct stat band {};
        if (::stat(name.c_str(), &band) == 0 && band.st_dev == log.st_dev && band.st_ino == log.st_ino)
            throw Stop{"File already open"};
    }
}

// The counts go on the line below the heading, written over at each refresh.
void refresh_counts(Screen& screen, const std::array<std::uint64_t, 6>& counts)
{
    screen.return_to_mark();
    for (std::size_t b = 0; b < bands.size(); ++b) {
        screen.to_column(bands[b].column);
        screen.text(count_text(counts[b]));
    }
}

Outcome split(Screen& screen)
{
    const std::optional<std::string> item = ask_name(screen);
    if (!item)
        return Outcome::failed;
    InputFile in = open_log(match_letter_case(log_file_name(*item)));

    std::array<std::string, 6> names;
    for (std::size_t b = 0; b < bands.size(); ++b)
        names[b] = match_letter_case(bands[b].file);
    refuse_band_log_of_same_file(in, names);
    std::array<OutputFile, 6> band_logs;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        if (int error = band_logs[b].create(names[b]))
            throw Stop{message_for(error, "cannot create " + names[b] + ": " + std::strerror(error))};
    }

    LogHeaderV8 header{};
    read_header_v8(in, header);
    for (OutputFile& out : band_logs)
        write_header_v8(out, header);
    screen.text("160      80      40      20      15      10");
    screen.new_line();
    screen.mark();

    std::array<std::uint64_t, 6> counts{};
    std::uint64_t records = 0;
    QsoRecordV8 r{};
    std::size_t fragment = 0;
    for (;;) {
        std::size_t got = read_record_v8(in, r);
        if (got < r.size()) {
            fragment = got;
            break;
        }
        ++records;
        const std::uint8_t band = r[record_v8::band.offset];
        if (band < 1 || band > bands.size()) {
            for (OutputFile& out : band_logs)
                out.close();
            char line[80];
            std::snprintf(line, sizeof line, "Record %llu has band %u", static_cast<unsigned long long>(records),
                          static_cast<unsigned>(band));
            screen.message("Bad file name or number");
            screen.text(line);
            screen.new_line();
            return Outcome::failed;
        }
        ++counts[band - 1];
        write_record_v8(band_logs[band - 1], r);
        if (records % 20 == 0 && screen.terminal())
            refresh_counts(screen, counts);
    }
    // Every band log is complete before the last lines tell so.
    for (OutputFile& out : band_logs)
        out.close();
    in.close();

    refresh_counts(screen, counts);
    screen.new_line();
    screen.text(count_text(records) + "records read");
    screen.new_line();
    if (fragment != 0) {
        char line[80];
        std::snprintf(line, sizeof line, "WARNING: ignored %zu trailing bytes that are not a whole record", fragment);
        screen.message(line);
    }
    return Outcome::completed;
}

} // namespace

Outcome run(const std::optional<std::string>&)
{
    Screen screen(stdout, ::isatty(STDOUT_FILENO) == 1);
    screen.clear();
    screen.colors(light_cyan, blue);
    screen.text("                 BANDCUT VERSION 1.0                                       ");
    screen.new_line();
    screen.text("This program splits a ZQ contest file into a individual band files     ");
    screen.new_line();
    screen.text("The original file is not changed.                                       ");
    screen.new_line();
    try {
        return split(screen);
    } catch (const Stop& stop) {
        screen.message(stop.message);
    } catch (const LogError& e) {
        screen.message(message_for(e.error(), e.what()));
    }
    return Outcome::failed;
}

} // namespace bandcut
