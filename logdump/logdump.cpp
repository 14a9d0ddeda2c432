#include "logdump.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "any_log.hpp"
#include "console.hpp"
#include "convert.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "sys.hpp"

namespace logdump {

namespace {

enum OptionIndex : std::size_t { format_option, as_option };

constexpr logfile::OptionSpec options[] = {
    {"format", 'f', "FORMAT", "text (default), csv, json or adif"},
    {"as", 0, "VERSION", "read the log as version 7 or 8, whatever its header says"},
};

} // namespace

const logfile::ToolInfo info{
    .name = "logdump",
    .version = "LOGDUMP Version 1.0",
    .summary = "Show the log LOG (version 7 or 8) on standard output: as text for a person, or its QSOs as CSV, "
               "JSON or ADIF for other software; LOG - reads standard input.",
    .operand = "LOG",
    .options = options,
    .notes = "LOG is a file name, or a log's name as the other programs take it (NAME for\n"
             "NAME.BIN). Dates and times are the log's clock readings; contest logs keep UTC.\n",
};

namespace {

using namespace logfile;
using console::Stream;

// Writes what a format gives to standard output. A reader that has gone
// (`logdump LOG | head`) ends the run quietly.
class Output {
public:
    Output() { out_.adopt(STDOUT_FILENO, "standard output"); }
    void write(std::string& text)
    {
        out_.write(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        text.clear();
    }
    void flush() { out_.flush(); }

private:
    OutputFile out_;
};

Outcome dump(InputFile& in, const std::string& name, FormatKind kind, std::optional<int> forced)
{
    const AnyHeader h = read_any_header(in, forced);
    const int version = h.version;
    const std::size_t record_size = version == 8 ? record_v8_size : record_v7_size;
    // What is no log at all is refused before anything is shown.
    if (h.read < h.size) {
        console::print(Stream::err, "%s: %s: not a log (%zu bytes, shorter than a header)\n", info.name, name.c_str(),
                       h.read);
        return Outcome::failed;
    }
    const struct stat& st = in.status();
    const bool regular = S_ISREG(st.st_mode);
    if (!forced && version == 7 && regular &&
        (static_cast<std::size_t>(st.st_size) - header_v7_size) % record_v7_size != 0) {
        console::print(Stream::err, "%s: %s: not a version 7 or 8 log (--as=7 reads it as version 7 anyway)\n",
                       info.name, name.c_str());
        return Outcome::failed;
    }
    const LogHeaderV8& header = h.header;

    LogInfo log{name, version, header, std::nullopt};
    if (regular)
        log.qsos = (static_cast<std::size_t>(st.st_size) - h.size) / record_size;

    std::unique_ptr<Format> format = make_format(kind, ::isatty(STDOUT_FILENO) == 1);
    Output out;
    std::string text;
    text.reserve(4096);
    format->begin(log, text);
    out.write(text);

    std::array<std::uint8_t, record_v8_size> scratch{};
    QsoRecordV8 upgraded{};
    std::uint64_t position = 0;
    std::size_t fragment = 0;
    for (;;) {
        Bytes record = in.next_block(record_size, scratch);
        if (record.size() < record_size) {
            fragment = record.size();
            break;
        }
        if (version == 7) {
            upgrade_record(record, upgraded);
            record = upgraded;
        }
        format->qso(qso_values(++position, record), record, text);
        out.write(text);
    }
    format->end(text);
    out.write(text);
    out.flush();
    if (fragment != 0)
        console::say_fragment(fragment);
    if (std::optional<std::string> note = format->closing_note())
        console::print(Stream::err, "%s: %s\n", info.name, note->c_str());
    return Outcome::completed;
}

} // namespace

std::optional<std::string> Logdump::set_option(std::size_t index, const char* value)
{
    const std::string v = value;
    if (index == format_option) {
        if (v == "text")
            format_ = FormatKind::text;
        else if (v == "csv")
            format_ = FormatKind::csv;
        else if (v == "json")
            format_ = FormatKind::json;
        else if (v == "adif")
            format_ = FormatKind::adif;
        else
            return "invalid value '" + v + "' for --format: text, csv, json or adif";
    } else if (v == "7" || v == "8") {
        version_ = v == "7" ? 7 : 8;
    } else {
        return "invalid value '" + v + "' for --as: 7 or 8";
    }
    return std::nullopt;
}

Outcome Logdump::run(const Operands& operands)
{
    const std::optional<std::string> log = first_operand(operands);
    if (!log)
        return wrong_command_line(info, "no log named");
    InputFile in;
    std::string name = *log;
    if (name == "-") {
        in.adopt(STDIN_FILENO, name);
    } else if (OpenError error = open_any_log(*log, in, name)) {
        console::say_reason(Stream::err, name, error);
        return Outcome::failed;
    }
    try {
        return dump(in, name, format_, version_);
    } catch (const LogError& e) {
        if (e.error() == EPIPE)
            return Outcome::completed; // the reader has all it wanted
        throw;
    }
}

} // namespace logdump
