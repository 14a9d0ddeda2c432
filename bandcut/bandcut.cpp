#include "bandcut.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console.hpp"
#include "decimal.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_open.hpp"
#include "log_reader.hpp"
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
    .version = ZQ_VERSION_LINE,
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

// A file that cannot be opened or made: the console's words, then the
// system's reason.
Refusal failed_open(const OpenError& error, const std::string& name, const std::string& otherwise)
{
    const std::string message = error.why == OpenError::Why::not_regular_file ? "Bad file name"
                                                                              : message_for(error.error, otherwise);
    return {message + "\n" + console::reason_line(name, error) + "\n"};
}

Refusal refusal(const std::string& line)
{
    return {line + "\n"};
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
        if (std::optional<std::string> item = parse_reply(reply))
            return item;
        screen.message("Redo from start");
    }
}

std::optional<Refusal> open_log_named(const std::string& item, LogReader& log)
{
    const OpenError error = log.open_named(typed_log_name(item));
    // The folder is there, the log is not.
    if (error.why == OpenError::Why::system && error.error == ENOENT && log.opened().typed_folder.fd() >= 0)
        return Refusal{"File not found\n" + console::reason_line(log.shown(), error) + "\n"};
    if (error)
        return failed_open(error, log.shown(), "cannot open " + log.shown());
    return std::nullopt;
}

// No band log may be the log or another band log, through a link or not:
// the QSOs of one would be written over those of the other.
std::optional<Refusal> shared_files(const Folder& folder, const struct stat& log, const std::array<std::string, band_count>& names)
{
    std::vector<OutputPlace> places;
    for (const std::string& name : names)
        places.push_back({&folder, name});
    for (std::size_t b = 0; b < band_count; ++b) {
        if (output_clash(places[b], log, std::span(places).subspan(b + 1)) != OutputClash::none)
            return refusal("File already open");
    }
    return std::nullopt;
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
std::optional<Refusal> open_band_folder(const std::string& dir, Folder& folder)
{
    const std::string prefix = dir.empty() || dir.ends_with('/') ? dir : dir + "/";
    if (int error = folder.open(dir, prefix))
        return failed_open(OpenError::of(error), dir, "Path not found");
    if (!folder.lock())
        return refusal(in_use(dir.empty() ? std::string(".") : dir));
    return std::nullopt;
}

// The whole split, or the refusal that ends it.
std::optional<Refusal> split(Screen& screen, const std::optional<std::string>& given, const std::string& band_log_dir)
{
    const std::optional<std::string> item = given ? given : ask_name(screen);
    if (!item || item->empty())
        return refusal(std::string(info.name) + ": no log name given");
    if (item->find('\0') != std::string::npos)
        return refusal("Bad file name");
    LogReader log;
    if (std::optional<Refusal> r = open_log_named(*item, log))
        return r;
    InputFile& in = log.file();
    if (!log.lock())
        return refusal(in_use(log.shown()));
    // Any other file would be cut into band logs of nothing.
    if (std::optional<Refusal> r = log.read_header(VersionTest::version8))
        return r;
    const LogHeaderV8& header = log.header();

    Folder folder;
    if (std::optional<Refusal> r = open_band_folder(band_log_dir, folder))
        return r;
    std::array<std::string, band_count> names;
    for (std::size_t b = 0; b < band_count; ++b)
        names[b] = folder.match_letter_case(std::string(band_metres[b]) + ".bin");
    if (std::optional<Refusal> r = shared_files(folder, in.status(), names))
        return r;
    // The band logs take the place of the earlier ones only when all six are
    // complete; until then those stay as they are.
    std::array<NewFile, band_count> band_logs;
    for (std::size_t b = 0; b < band_count; ++b) {
        if (OpenError error = band_logs[b].create(folder, names[b], beside(names[b], ".new")))
            return failed_open(error, folder.shown(names[b]), "cannot create " + folder.shown(names[b]));
    }

    for (NewFile& out : band_logs)
        write_header_v8(out.file(), header);
    screen.text("160      80      40      20      15      10");
    screen.new_line();
    screen.mark();

    std::array<std::uint64_t, band_count> counts{};
    std::uint64_t records = 0;
    for (Bytes r; !(r = log.next_record()).empty();) {
        ++records;
        const std::uint8_t band = load_u8(r, record_v8::band);
        if (!band_name(band)) {
            std::string lines = "Bad file name or number\nRecord ";
            append_decimal(lines, records);
            lines += " has band ";
            append_decimal(lines, band);
            return Refusal{lines + "\n"};
        }
        ++counts[band - 1];
        band_logs[band - 1].file().write(r);
        if (records % refresh_interval == 0 && screen.escapes())
            refresh_counts(screen, counts);
    }
    // Every band log is complete and in its place before the last lines tell
    // so; a screen that cannot be written to leaves every file as it was.
    console::check_standard_output();
    const struct stat now = unchanged_log(in, log.opened().where.folder, log.opened().where.file);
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
    if (log.fragment() != 0)
        screen.failure(console::fragment_warning(log.fragment()));
    return std::nullopt;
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
    Screen& screen = screen_.emplace(::isatty(STDOUT_FILENO) == 1);
    screen.clear();
    screen.colors(light_cyan, blue);
    screen.text("                 BANDCUT VERSION 1.0                                       ");
    screen.new_line();
    screen.text("This program splits a ZQ contest file into a individual band files     ");
    screen.new_line();
    screen.text("The original file is not changed.                                       ");
    screen.new_line();
    if (std::optional<Refusal> refusal = split(screen, log, band_log_dir_))
        return refuse(*refusal);
    return Outcome::completed;
}

void Bandcut::report(const std::string& lines, int error)
{
    // Once the screen is gone, the lines go as every program's do.
    if (!screen_ || console::standard_output_failed()) {
        Tool::report(lines, error);
        return;
    }
    // The console's words for what the system reported, then the lines
    // that name the file and the step.
    std::string_view rest = lines;
    const std::string message = message_for(error, "");
    if (!message.empty() && !rest.starts_with(message + "\n"))
        screen_->failure(message);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        screen_->failure(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}

} // namespace bandcut
