#include "bandcut.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "console.hpp"
#include "files.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_v8.hpp"
#include "new_file.hpp"
#include "reply.hpp"
#include "screen.hpp"
#include "sys.hpp"

namespace bandcut {

namespace {

constexpr logfile::OptionSpec options[] = {
    {"dir", 0, "DIR", "write the band logs into DIR instead of the current folder"},
};

} // namespace

const logfile::ToolInfo info{
    .name = "bandcut",
    .version = "BANDCUT Version 1.0",
    .summary = "Split the log LOG.BIN into the band logs 160.bin, 80.bin, 40.bin, 20.bin, 15.bin and 10.bin, each "
               "the log's header and its band's QSOs; without LOG, ask for its name.",
    .operand = "[LOG]",
    .options = options,
};

namespace {

using namespace logfile;
using console::Stream;

// The screen column of each band's count.
constexpr std::array<int, band_count> count_columns{1, 8, 16, 24, 32, 40};

// The counts are shown again every this many records.
constexpr std::uint64_t refresh_interval = 20;

constexpr int light_cyan = 11;
constexpr int blue = 1;

// A failure that ends the run with a line on the screen, and the system's
// reason on the next when there is one.
struct Stop {
    std::string message;
    std::string reason;
};

// The console's words for what the system reports.
std::string message_for(int error, const std::string& otherwise)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "Path not found";
    case EISDIR:
    case ENAMETOOLONG:
    case not_regular_file: return "Bad file name";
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
    return sys::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// " 123 ": a blank where a sign would be, the digits, a blank.
std::string count_text(std::uint64_t n)
{
    return " " + std::to_string(n) + " ";
}

Stop failed_open(int error, const std::string& name, const std::string& otherwise)
{
    return {message_for(error, otherwise), console::reason_line(name, error)};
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
        if (std::optional<std::string> item = parse_reply(reply)) {
            if (item->find('\0') != std::string::npos)
                throw Stop{"Bad file name", ""};
            return item;
        }
        screen.message("Redo from start");
    }
}

InputFile open_log(const std::string& name)
{
    InputFile in;
    int error = in.open(name);
    if (error == ENOENT && is_directory(directory_of(name)))
        throw Stop{"File not found", console::reason_line(name, error)};
    if (error != 0)
        throw failed_open(error, name, "cannot open " + name);
    return in;
}

// No band log may be the log or another band log, through a link or not:
// the QSOs of one would be written over those of the other.
void refuse_shared_files(const struct stat& log, const std::array<std::string, band_count>& names)
{
    for (std::size_t b = 0; b < band_count; ++b) {
        struct stat band {};
        if (sys::stat(names[b].c_str(), &band) != 0)
            continue;
        bool shared = band.st_dev == log.st_dev && band.st_ino == log.st_ino;
        for (std::size_t other = b + 1; other < band_count; ++other)
            shared = shared || same_file(names[other], band);
        if (shared)
            throw Stop{"File already open", ""};
    }
}

// The counts go on the line below the heading, written over at each refresh.
void refresh_counts(Screen& screen, const std::array<std::uint64_t, band_count>& counts)
{
    screen.return_to_mark();
    for (std::size_t b = 0; b < band_count; ++b) {
        screen.to_column(count_columns[b]);
        screen.text(count_text(counts[b]));
    }
}

// "160.bin" to "10.bin", in `dir` (empty: the current folder).
std::array<std::string, band_count> band_log_names(const std::string& dir)
{
    if (!dir.empty() && !is_directory(dir))
        throw failed_open(ENOENT, dir, "Path not found");
    const std::string prefix = dir.empty() || dir.ends_with('/') ? dir : dir + "/";
    std::array<std::string, band_count> names;
    for (std::size_t b = 0; b < band_count; ++b)
        names[b] = log_file_name(prefix + std::string(band_metres[b]), ".bin");
    return names;
}

Outcome split(Screen& screen, const std::optional<std::string>& given, const std::string& band_log_dir)
{
    const std::optional<std::string> item = given ? given : ask_name(screen);
    if (!item)
        return Outcome::failed;
    InputFile in = open_log(match_letter_case(typed_log_name(*item)));

    struct stat log {};
    if (sys::fstat(in.fd(), &log) != 0)
        fail_errno("examine", in.name(), errno);
    const std::array<std::string, band_count> names = band_log_names(band_log_dir);
    refuse_shared_files(log, names);
    // The band logs take the place of the earlier ones only when all six are
    // complete; until then those stay as they are.
    std::array<Replacement, band_count> band_logs;
    for (std::size_t b = 0; b < band_count; ++b) {
        if (int error = band_logs[b].create(names[b]))
            throw failed_open(error, names[b], "cannot create " + names[b]);
    }

    LogHeaderV8 header{};
    read_header_v8(in, header);
    for (Replacement& out : band_logs)
        write_header_v8(out.file(), header);
    screen.text("160      80      40      20      15      10");
    screen.new_line();
    screen.mark();

    std::array<std::uint64_t, band_count> counts{};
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
        const std::uint8_t band = load_u8(r, record_v8::band);
        if (!band_name(band)) {
            screen.message("Bad file name or number");
            screen.message("Record " + std::to_string(records) + " has band " + std::to_string(band));
            return Outcome::failed;
        }
        ++counts[band - 1];
        write_record_v8(band_logs[band - 1].file(), r);
        if (records % refresh_interval == 0 && screen.terminal())
            refresh_counts(screen, counts);
    }
    // Every band log is complete and in its place before the last lines tell so.
    const std::vector<std::string> left_over = commit_together(band_logs, copy_mode(log));
    sync_directory(directory_of(names.front()));
    in.close();

    refresh_counts(screen, counts);
    screen.new_line();
    screen.text(count_text(records) + "records read");
    screen.new_line();
    if (fragment != 0)
        screen.message(console::fragment_warning(fragment));
    for (const std::string& name : left_over)
        screen.message("WARNING: could not remove " + name + ", the band log replaced");
    return Outcome::completed;
}

} // namespace

std::optional<std::string> Bandcut::set_option(std::size_t, const char* value)
{
    band_log_dir_ = value;
    if (band_log_dir_.empty())
        return "--dir needs a folder";
    return std::nullopt;
}

Outcome Bandcut::run(const std::optional<std::string>& log)
{
    Screen screen(::isatty(STDOUT_FILENO) == 1);
    screen.clear();
    screen.colors(light_cyan, blue);
    screen.text("                 BANDCUT VERSION 1.0                                       ");
    screen.new_line();
    screen.text("This program splits a ZQ contest file into a individual band files     ");
    screen.new_line();
    screen.text("The original file is not changed.                                       ");
    screen.new_line();
    try {
        return split(screen, log, band_log_dir_);
    } catch (const Stop& stop) {
        screen.message(stop.message);
        if (!stop.reason.empty())
            screen.message(stop.reason);
    } catch (const LogError& e) {
        screen.message(message_for(e.error(), e.what()));
    }
    return Outcome::failed;
}

} // namespace bandcut
