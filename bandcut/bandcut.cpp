#include "bandcut.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "console.hpp"
#include "decimal.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_open.hpp"
#include "log_v8.hpp"
#include "log_replacement.hpp"
#include "new_file.hpp"
#include "reply.hpp"
#include "screen.hpp"

namespace bandcut {

namespace {

constexpr logfile::OptionSpec options[] = {
    {"dir", 0, "DIR", "put the band logs in DIR, not the current folder"},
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

// A failure that ends the run with a line, and the system's reason on the
// next when there is one.
struct Failure {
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
    case ENAMETOOLONG: return "Bad file name";
    case EACCES:
    case EPERM: return "Permission denied";
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return "Disk full";
    default: return otherwise;
    }
}

Failure failed_open(const OpenError& error, const std::string& name, const std::string& otherwise)
{
    const std::string message = error.why == OpenError::Why::not_regular_file ? "Bad file name"
                                                                              : message_for(error.error, otherwise);
    return {message, console::reason_line(name, error)};
}

// " 123 ": a blank where a sign would be, the digits, a blank.
std::string count_text(std::uint64_t n)
{
    std::string text = " ";
    append_decimal(text, n);
    return text + " ";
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
                throw Failure{"Bad file name", ""};
            return item;
        }
        screen.message("Redo from start");
    }
}

void open_log_named(const std::string& item, OpenedLog& log)
{
    const OpenError error = open_log(typed_log_name(item), log);
    // The folder is there, the log is not.
    if (error.why == OpenError::Why::system && error.error == ENOENT && log.typed_folder.fd() >= 0)
        throw Failure{"File not found", console::reason_line(log.named(), error)};
    if (error)
        throw failed_open(error, log.named(), "cannot open " + log.named());
}

// No band log may be the log or another band log, through a link or not:
// the QSOs of one would be written over those of the other.
void refuse_shared_files(const Folder& folder, const struct stat& log, const std::array<std::string, band_count>& names)
{
    for (std::size_t b = 0; b < band_count; ++b) {
        const std::optional<struct stat> band = folder.target(names[b]);
        if (!band)
            continue;
        bool shared = same_file(*band, log);
        for (std::size_t other = b + 1; other < band_count; ++other)
            shared = shared || folder.leads_to(names[other], *band);
        if (shared)
            throw Failure{"File already open", ""};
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

// The folder of the band logs, taken for this run alone: a second bandcut
// there would mix its band logs with these.
void open_band_folder(const std::string& dir, Folder& folder)
{
    const std::string prefix = dir.empty() || dir.ends_with('/') ? dir : dir + "/";
    if (int error = folder.open(dir, prefix))
        throw failed_open(OpenError::of(error), dir, "Path not found");
    if (!folder.lock())
        throw Failure{in_use(dir.empty() ? std::string(".") : dir), ""};
}

Outcome split(Screen& screen, const std::optional<std::string>& given, const std::string& band_log_dir)
{
    const std::optional<std::string> item = given ? given : ask_name(screen);
    if (!item || item->empty()) {
        screen.failure(std::string(info.name) + ": no log name given");
        return Outcome::failed;
    }
    OpenedLog log;
    open_log_named(*item, log);
    InputFile& in = log.file;
    if (!lock_log(log))
        throw Failure{in_use(log.where.shown), ""};
    // Any other file would be cut into band logs of nothing.
    LogHeaderV8 header{};
    read_header_v8(in, header);
    if (!is_version8(header))
        throw Failure{log.where.shown + " is not a Version 8 log!", ""};

    Folder folder;
    open_band_folder(band_log_dir, folder);
    std::array<std::string, band_count> names;
    for (std::size_t b = 0; b < band_count; ++b)
        names[b] = folder.match_letter_case(std::string(band_metres[b]) + ".bin");
    refuse_shared_files(folder, in.status(), names);
    // The band logs take the place of the earlier ones only when all six are
    // complete; until then those stay as they are.
    std::array<NewFile, band_count> band_logs;
    for (std::size_t b = 0; b < band_count; ++b) {
        if (OpenError error = band_logs[b].create(folder, names[b], beside(names[b], ".new")))
            throw failed_open(error, folder.shown(names[b]), "cannot create " + folder.shown(names[b]));
    }

    for (NewFile& out : band_logs)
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
            screen.failure("Bad file name or number");
            std::string line = "Record ";
            append_decimal(line, records);
            line += " has band ";
            append_decimal(line, band);
            screen.failure(line);
            return Outcome::failed;
        }
        ++counts[band - 1];
        write_record_v8(band_logs[band - 1].file(), r);
        if (records % refresh_interval == 0 && screen.escapes())
            refresh_counts(screen, counts);
    }
    // Every band log is complete and in its place before the last lines tell
    // so; a screen that cannot be written to leaves every file as it was.
    console::check_standard_output();
    const struct stat now = unchanged_log(in, log.where.folder, log.where.file);
    std::array<Placement, band_count> placements;
    for (std::size_t b = 0; b < band_count; ++b) {
        band_logs[b].finish(nullptr, copy_mode(now));
        placements[b] = {&band_logs[b]};
    }
    close_after(put_in_place(placements), in);

    refresh_counts(screen, counts);
    screen.new_line();
    screen.text(count_text(records) + "records read");
    screen.new_line();
    if (fragment != 0)
        screen.failure(console::fragment_warning(fragment));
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

Outcome Bandcut::run(const Operands& operands)
{
    const std::optional<std::string> log = first_operand(operands);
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
    } catch (const Failure& failure) {
        screen.failure(failure.message);
        if (!failure.reason.empty())
            screen.failure(failure.reason);
    } catch (const LogError& e) {
        if (console::standard_output_failed())
            throw; // the screen is gone: the line goes as every program's does
        // The console's words, then the file and the step they are about.
        const std::string message = message_for(e.error(), e.what());
        screen.failure(message);
        if (message != e.what())
            screen.failure(e.what());
    }
    return Outcome::failed;
}

} // namespace bandcut
