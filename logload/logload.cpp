/*
 * Builds a version 8 log from a text and gives it the log's name only when the input was read
 * without a problem. run() settles the format from --from or from the first bytes, then
 * open_target() takes the log that is there, or its free name, before a new file is made. A reader
 * chosen by the format fills that file through a LogBuilder and notes its complaints in a
 * Problems. When the result equals the log there, byte for byte, that log is left alone and no
 * backup is made.
 */
#include "logload.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstring>

#include "log_reader.hpp"
#include "builder.hpp"
#include "console.hpp"
#include "json_reader.hpp"
#include "log_names.hpp"
#include "log_open.hpp"
#include "log_replacement.hpp"
#include "new_file.hpp"
#include "problems.hpp"
#include "text_input.hpp"

namespace logload {

namespace {

// Indexes into options[] below, as set_option() receives them: the two lists must keep the same
// order, or a value would reach the wrong option.
enum OptionIndex : std::size_t {
    from_option, header_from_option, station_field_option, skip_others_option, sent_fields_option, backup_index,
    quiet_index,
};

constexpr logfile::OptionSpec options[] = {
    {"from", 0, "FORMAT", "json, adif or cabrillo (default: from the text)"},
    {"header-from", 0, "LOG", "take the whole header from the log LOG"},
    {"station-field", 0, "NAME", "ADIF: the field of the station, 0 run, 1 other"},
    {"skip-others", 0, nullptr, "ADIF: leave out QSOs of other bands and modes"},
    {"sent-fields", 0, "N", "Cabrillo: the fields of each exchange"},
    logfile::backup_option,
    logfile::quiet_option,
};

} // namespace

const logfile::ToolInfo info{
    .name = "logload",
    .version = ZQ_VERSION_LINE,
    .summary = "Build the version 8 log LOG.BIN from INPUT: the JSON that logdump writes, an ADIF file or a "
               "Cabrillo file; INPUT - reads standard input. A log that is there is replaced, and kept as LOG.OLD.",
    .operand = "INPUT LOG",
    .options = options,
    .notes = "Examples:\n"
             "  logdump --format=json K9ZQ > k.json; (edit k.json); logload k.json K9ZQ\n"
             "  logload w3lpl.log W3LPL && bandrule --period-start=first-qso --minutes W3LPL\n",
    .most_operands = 2,
    .failure = "the input had a problem, or a file could not be read, written or replaced",
};

namespace {

using namespace logfile;
using console::Stream;

// The UTF-8 byte order mark. run() drops it before the text is looked at: told_from() does not
// count it as blank, so a JSON file that starts with it would be taken for ADIF.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// After any blank lines: JSON begins with "{", Cabrillo with its first
// line; anything else is taken for ADIF.
Logload::Format told_from(std::string_view start)
{
    const std::size_t text = start.find_first_not_of(" \t\r\n");
    if (text == std::string_view::npos)
        return Logload::Format::adif;
    start.remove_prefix(text);
    if (start.front() == '{')
        return Logload::Format::json;
    if (start.starts_with("START-OF-LOG:"))
        return Logload::Format::cabrillo;
    return Logload::Format::adif;
}

// A file that is no text: a log itself (the operands swapped), or any file
// with a NUL byte near its start.
bool is_binary(std::string_view start)
{
    // A shorter text is searched whole, as substr() cuts the count to what is left. A NUL at
    // offset 5000 is not looked for here.
    constexpr std::size_t looked_at = 4096;
    return is_version8(as_bytes(start)) || start.substr(0, looked_at).find('\0') != std::string_view::npos;
}

// The log that the text becomes: the one there, replaced with a backup, or
// a new one.
struct Target {
    OpenedLog log;
    // True when `log` is an open version 8 log that the new file will replace. run() picks the
    // folder by it, and whether to compare contents and to tell of a backup.
    bool replacing = false;
    LogFileNames names;
};

// Opens the log that is there, and takes it for the run; or finds the name
// free, and takes the folder. False, with the line said, when neither: the
// file there is no version 8 log, or another run has it.
bool open_target(const std::string& base, BackupControl backup, Target& t)
{
    const OpenError error = open_log(base + std::string(log_extension), t.log);
    const Folder& folder = t.log.typed_folder;
    if (!error) {
        const std::string shown = t.log.where.shown;
        // A file that is no log may give no version at all; an empty optional also differs from 8,
        // so it is turned away here too.
        if (const std::optional<int> version = log_version(t.log.file); version != 8) {
            if (version == 7)
                console::print(Stream::err, "%s is a version 7 log; lift it first, or name another log\n", shown.c_str());
            else
                console::print(Stream::err, "%s is not a log; nothing was changed\n", shown.c_str());
            return false;
        }
        t.replacing = true;
        t.names = names_beside(t.log, base, new_extension, old_extension, backup, 8);
        return take_for_replacement(t.log, t.names);
    }
    // No log of that name (and no link that leads nowhere): a new one. The
    // folder is this run's while it makes it, so that no other run shares
    // its new file.
    if (error.why == OpenError::Why::system && error.error == ENOENT && folder.fd() >= 0 &&
        !folder.entry(t.log.typed_file)) {
        if (!folder.lock()) {
            console::print(Stream::err, "%s\n", in_use(folder.prefix().empty() ? "." : folder.prefix()).c_str());
            return false;
        }
        const std::string file = std::string(split_path(base).file);
        // With no log there, nothing is kept as a backup, so no old name is filled in; run()
        // prints old_name() only when it replaces a log.
        t.names.directory = folder.prefix();
        t.names.log_file = t.log.typed_file;
        t.names.new_file = folder.match_letter_case(file + std::string(new_extension));
        return true;
    }
    console::say_reason(Stream::err, t.log.named(), error);
    return false;
}

// The new log is the log there, byte for byte.
bool same_contents(const NewFile& out, InputFile& log)
{
    // Opens the new file again by its name, and first makes sure that the name still leads to the
    // file that was written. Differing sizes settle the answer before any contents are read.
    InputFile made;
    if (made.open(out.folder().fd(), out.name(), out.folder().shown(out.name())) ||
        !same_file(made.status(), out.status()) || made.status().st_size != log.status().st_size)
        return false;
    log.seek(0);
    std::array<std::uint8_t, 64 * 1024> a, b;
    for (;;) {
        const std::size_t n = made.read(a);
        if (log.read(MutableBytes(b).first(n)) != n || !std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()))
            return false;
        // A read that does not fill the array is taken as the end. A log of 150,000 bytes gives
        // blocks of 65,536, 65,536 and 18,928; the third ends the loop, and one more byte asked of
        // the old log must give none. After an exact multiple of the block, the last read gives 0
        // bytes and ends it the same way.
        if (n < a.size())
            return log.read(MutableBytes(b).first(1)) == 0;
    }
}

// The header of the log `name`, for --header-from: a log of either version.
std::optional<LogHeaderV8> header_of(const std::string& name)
{
    LogReader from;
    if (OpenError e = from.open_any(name)) {
        console::say_reason(Stream::err, from.shown(), e);
        return std::nullopt;
    }
    if (std::optional<Refusal> refusal = from.read_header(VersionTest::either_whole)) {
        console::write(Stream::err, refusal->lines);
        return std::nullopt;
    }
    // The header is returned as a copy, so the file need not stay open. LOG here may be the very
    // log that run() opens next as its target.
    from.file().close();
    return from.header();
}

} // namespace

std::optional<std::string> Logload::set_option(std::size_t index, const char* value)
{
    // Must come before `v` is made, since a std::string cannot be built from a null pointer.
    if (index == backup_index)
        return take_backup_control(value, backup_); // its value may be none
    const std::string v = value;
    switch (index) {
    case from_option:
        if (v == "json")
            format_ = Format::json;
        else if (v == "adif")
            format_ = Format::adif;
        else if (v == "cabrillo")
            format_ = Format::cabrillo;
        else
            return "invalid value '" + v + "' for --from: json, adif or cabrillo";
        break;
    case header_from_option: header_from_ = v; break;
    case station_field_option:
        if (v.empty())
            return "--station-field needs the name of a field";
        adif_.station_field = v;
        break;
    case skip_others_option: adif_.skip_others = true; break;
    case sent_fields_option: {
        unsigned n = 0;
        // The whole value must be the number: "12x" stops short of the end, "-1" is no unsigned
        // number, and one too large for `n` sets the error. 0 and 20 are taken, 21 is not.
        auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (v.empty() || error != std::errc() || end != v.data() + v.size() || n > 20)
            return "invalid value '" + v + "' for --sent-fields: a number from 0 to 20";
        cabrillo_.sent_fields = n;
        break;
    }
    }
    return std::nullopt;
}

Outcome Logload::run(const Operands& operands)
{
    if (operands.size() < 2)
        return wrong_command_line(info, operands.empty() ? "missing operands INPUT and LOG"
                                                         : "missing the log's name after '" + operands[0] + "'");
    const std::string& input_name = operands[0];
    const std::string base = log_base_name(operands[1], true);
    if (split_path(base).file.empty())
        return wrong_command_line(info, "'" + operands[1] + "' names no log: LOG is a name such as K9ZQ");

    // The header of another log, when asked for: read before anything is made.
    std::optional<LogHeaderV8> header_from;
    if (header_from_ && !(header_from = header_of(*header_from_)))
        return Outcome::failed;

    InputFile in;
    if (input_name == "-") {
        in.adopt(STDIN_FILENO, input_name);
    } else if (OpenError e = open_input(input_name, in, input_name)) {
        console::say_reason(Stream::err, input_name, e);
        return Outcome::failed;
    }
    TextInput text(in);
    if (text.peek().starts_with(byte_order_mark))
        text.consume(byte_order_mark.size(), 0);
    // Tested before open_target(), so that swapped operands end here, with no folder locked and no
    // new file made.
    if (is_binary(text.peek())) {
        console::print(Stream::err, "%s: %s is a binary file, not a text to load (logload INPUT LOG: INPUT is the text)\n",
                       info.name, input_name.c_str());
        return Outcome::failed;
    }
    const Format format = format_ ? *format_ : told_from(text.peek());

    Target target;
    if (!open_target(base, backup_, target))
        return Outcome::failed;
    // A log that is replaced gets its new file in the folder where it was found; a new log goes to
    // the folder as typed, the one open_target() locked.
    const Folder& folder = target.replacing ? target.log.where.folder : target.log.typed_folder;
    const LogFileNames& names = target.names;
    NewFile out;
    if (OpenError e = out.create(folder, names.log_file, names.new_file)) {
        console::say_reason(Stream::err, names.new_name(), e);
        return Outcome::failed;
    }

    // Every problem is told, and then nothing is made.
    LogBuilder log(out.file());
    Problems problems(input_name);
    LogHeaderV8 header{};
    bool empty_log_asked = false;
    switch (format) {
    case Format::json: empty_log_asked = read_json(text, problems, log, header); break;
    case Format::adif: read_adif(text, problems, log, header, adif_); break;
    case Format::cabrillo: read_cabrillo(text, problems, log, header, cabrillo_); break;
    }
    if (problems.any()) {
        problems.say();
        return Outcome::failed;
    }
    // Only read_json() can ask for an empty log, by a `qsos` array with nothing in it. An ADIF or
    // Cabrillo text without a QSO is refused, so that a wrong file does not replace a good log
    // with an empty one.
    if (log.count() == 0 && !empty_log_asked) {
        console::print(Stream::err, "%s: %s: no QSO in it; nothing was changed\n", info.name, input_name.c_str());
        return Outcome::failed;
    }
    // The header of --header-from wins whole: no field that the reader put in `header` is mixed
    // into it.
    log.finish(header_from ? *header_from : header);
    // same_contents() reads the new file back by its name, so bytes still held in the buffer must
    // be written out first.
    out.file().flush();
    console::check_standard_output();

    // Returning here skips put_new_log(), so a second load of the same text does not push a copy
    // of the same log into the backup.
    if (target.replacing && same_contents(out, target.log.file)) {
        console::print(Stream::out, "%s already holds this log; nothing was changed\n", names.log_name().c_str());
        return Outcome::completed;
    }
    close_after(put_new_log(out, target.replacing ? &target.log.file : nullptr, names), in);

    console::print(Stream::out, "%" PRIu64 " QSOs loaded into %s\n", log.count(), names.log_name().c_str());
    if (target.replacing)
        console::print(Stream::out, "The original %s has been saved in %s.\n", names.log_name().c_str(),
                       names.old_name().c_str());
    console::write(Stream::err, log.cut_warning());
    for (const std::string& warning : log.warnings())
        console::write(Stream::err, warning);
    return Outcome::completed;
}

} // namespace logload
