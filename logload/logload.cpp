/*
 * Turns a text into a version 8 log. set_option stores the choices; run settles the format, opens
 * the target and lets one reader send QSOs to a LogBuilder, which writes them to a new file while
 * the old log keeps its name. Faults gather in one Problems object, so whether to go on is decided
 * only after the reader returns. The header goes in last, through log.finish, and put_in_place
 * then gives the new file the log's name.
 */
#include "logload.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstring>

#include "any_log.hpp"
#include "builder.hpp"
#include "console.hpp"
#include "json_reader.hpp"
#include "log_names.hpp"
#include "log_open.hpp"
#include "new_file.hpp"
#include "problems.hpp"
#include "text_input.hpp"

namespace logload {

namespace {

// The values are positions in options[] below, since set_option tells the options apart by index:
// a row added or moved there must be added or moved here too.
enum OptionIndex : std::size_t {
    from_option, header_from_option, station_field_option, sent_fields_option, backup_index, quiet_index,
};

constexpr logfile::OptionSpec options[] = {
    {"from", 0, "FORMAT", "json, adif or cabrillo (default: from the text)"},
    {"header-from", 0, "LOG", "take the whole header from the log LOG"},
    {"station-field", 0, "NAME", "ADIF: the field of the station, 0 run, 1 other"},
    {"sent-fields", 0, "N", "Cabrillo: the fields of each exchange"},
    logfile::backup_option,
    logfile::quiet_option,
};

} // namespace

const logfile::ToolInfo info{
    .name = "logload",
    .version = "LOGLOAD Version 1.0",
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

// JSON begins with "{" after any blanks, Cabrillo with its first line;
// anything else is taken for ADIF.
Logload::Format told_from(std::string_view start)
{
    // A UTF-8 byte order mark would otherwise hide both the "{" and the "START-OF-LOG:" from the
    // tests below.
    if (start.starts_with("\xEF\xBB\xBF"))
        start.remove_prefix(3);
    const std::size_t text = start.find_first_not_of(" \t\r\n");
    // An empty or blank text gives npos, which must not index `start`; such a text ends up as
    // ADIF.
    if (text != std::string_view::npos && start[text] == '{')
        return Logload::Format::json;
    // Blanks are skipped for JSON alone: a Cabrillo text with an empty line before "START-OF-LOG:"
    // is told as ADIF, and needs --from=cabrillo.
    if (start.starts_with("START-OF-LOG:"))
        return Logload::Format::cabrillo;
    return Logload::Format::adif;
}

// The log that the text becomes: the one there, replaced with a backup, or
// a new one.
struct Target {
    OpenedLog log;
    // Decides in run which folder is used, whether a backup is named and which messages appear.
    bool replacing = false;
    std::string new_file;
    LogFileNames names;
};

// Opens the log that is there, and takes it for the run; or finds the name
// free. False, with the line said, when neither.
bool open_target(const std::string& typed, BackupControl backup, Target& t)
{
    const std::string base = log_base_name(typed, true);
    const OpenError error = open_log(base + ".BIN", t.log);
    // Used after a failed open as well: the path for a new log depends on the typed folder and
    // file that open_log leaves in t.log.
    const Folder& folder = t.log.typed_folder;
    if (!error) {
        t.replacing = true;
        t.names = names_beside(t.log, base, ".NEW", ".OLD", backup);
        return take_for_replacement(t.log, t.names);
    }
    // No log of that name (and no link that leads nowhere): a new one.
    if (error.why == OpenError::Why::system && error.error == ENOENT && folder.fd() >= 0 &&
        !folder.entry(t.log.typed_file)) {
        const std::string file = std::string(split_path(base).file);
        // The last name, the backup's, is empty because there is no earlier log to keep.
        t.names = {folder.prefix(), t.log.typed_file, folder.match_letter_case(file + ".NEW"), ""};
        return true;
    }
    console::say_reason(Stream::err, t.log.named(), error);
    return false;
}

} // namespace

std::optional<std::string> Logload::set_option(std::size_t index, const char* value)
{
    // Must come before `v` is built: `value` may be null here, and a std::string cannot be made
    // from a null pointer.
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
    case sent_fields_option: {
        unsigned n = 0;
        // from_chars stops at the first character that is no digit and takes no sign for an
        // unsigned number, so "5x" fails on `end`, "-1" on `error`, and "21" on the range.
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

    // The header of another log, when asked for: read before anything is made.
    std::optional<LogHeaderV8> header_from;
    if (header_from_) {
        InputFile from;
        std::string shown;
        if (OpenError e = open_any_log(*header_from_, from, shown)) {
            console::say_reason(Stream::err, shown, e);
            return Outcome::failed;
        }
        const AnyHeader h = read_any_header(from, std::nullopt);
        // Fewer bytes than a header of that kind takes: the file ends too early to supply one.
        if (h.read < h.size) {
            say_not_a_log(shown, h);
            return Outcome::failed;
        }
        header_from = h.header;
        from.close();
    }

    InputFile in;
    if (input_name == "-") {
        in.adopt(STDIN_FILENO, input_name);
    } else if (OpenError e = in.open(AT_FDCWD, input_name, input_name, InputFile::Kind::any_stream)) {
        console::say_reason(Stream::err, input_name, e);
        return Outcome::failed;
    }
    TextInput text(in);
    // peek() consumes nothing, so the reader chosen here still gets the text from its first byte.
    const Format format = format_ ? *format_ : told_from(text.peek());

    Target target;
    if (!open_target(operands[1], backup_, target))
        return Outcome::failed;
    // The names in `names` are relative to this folder; creating the new file and checking the old
    // log must both use it.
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
    // The readers fill in only what the text gives, so it has to start all zero.
    LogHeaderV8 header{};
    switch (format) {
    case Format::json: read_json(text, problems, log, header); break;
    case Format::adif: read_adif(text, problems, log, header, adif_); break;
    case Format::cabrillo: read_cabrillo(text, problems, log, header, cabrillo_); break;
    }
    // Returning before put_in_place leaves a log that was there under its own name, however many
    // QSOs were already built.
    if (problems.any()) {
        problems.say();
        return Outcome::failed;
    }
    // With --header-from the text's own header is dropped whole, yet it has been read, so a
    // problem in it still fails the run.
    log.finish(header_from ? *header_from : header);
    // Flushed before the new file takes the log's name, so that a crash cannot leave that name on
    // data that never reached the disk.
    out.file().sync();
    console::check_standard_output();

    if (target.replacing) {
        // The input may have taken long to read, so the old log is checked again just before it is
        // replaced.
        const struct stat now = unchanged_log(target.log.file, folder, names.log_file);
        // The mask strips the file type and keeps the permission bits: a mode of 0100640 gives
        // 0640.
        out.finish(&now, now.st_mode & 07777);
        // The placement holds pointers to `out` and `now`, so both must outlive the call of
        // put_in_place.
        Placement placement{&out, names.old_file, &now, false, names.numbered_backup};
        put_in_place(std::span(&placement, 1));
        target.log.file.close();
    } else {
        out.finish(nullptr, fresh_mode());
        Placement placement{&out, "", nullptr, true};
        put_in_place(std::span(&placement, 1));
    }
    in.close();

    console::print(Stream::out, "%" PRIu64 " QSOs loaded into %s\n", log.count(), names.log_name().c_str());
    if (target.replacing)
        console::print(Stream::out, "The original %s has been saved in %s.\n", names.log_name().c_str(),
                       names.old_name().c_str());
    // The log is already in place here, so warnings do not change the outcome.
    console::write(Stream::err, log.cut_warning());
    for (const std::string& warning : log.warnings())
        console::write(Stream::err, warning);
    return Outcome::completed;
}

} // namespace logload
