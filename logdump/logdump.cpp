#include "logdump.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "any_log.hpp"
#include "cabrillo.hpp"
#include "console.hpp"
#include "convert.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "sys.hpp"

namespace logdump {

namespace {

enum OptionIndex : std::size_t { format_option, as_option, sent_option, cabrillo_header_option, transmitter_option };

constexpr logfile::OptionSpec options[] = {
    {"format", 'f', "FORMAT", "text (default), csv, json, adif or cabrillo"},
    {"as", 0, "VERSION", "read the log as version 7 or 8, whatever the header"},
    {"sent", 0, "EXCHANGE", "Cabrillo: the exchange sent (#: serial number)"},
    {"cabrillo-header", 0, "FILE", "Cabrillo: the operator's header lines"},
    {"transmitter-id", 0, "WHEN", "Cabrillo: auto (default), always or never"},
};

} // namespace

const logfile::ToolInfo info{
    .name = "logdump",
    .version = "LOGDUMP Version 1.0",
    .summary = "Show the log LOG (version 7 or 8) on standard output: as text for a person, or its QSOs as CSV, "
               "JSON, ADIF or Cabrillo for other software; LOG - reads standard input.",
    .operand = "LOG",
    .options = options,
    .notes = "LOG is a file name (any stream too), or a log's name as the other programs take\n"
             "it (NAME for NAME.BIN). Dates and times are the log's clock readings; contest\n"
             "logs keep UTC.\n"
             "\n"
             "Example:\n"
             "  logdump --format=cabrillo --sent='599 05' --cabrillo-header=ops.txt K9ZQ\n",
    .failure = "the log could not be read or was refused, its output failed, or QSOs were left out of a Cabrillo file",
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
        out_.write(as_bytes(text));
        text.clear();
    }
    void flush() { out_.flush(); }

private:
    OutputFile out_;
};

// The log's records one at a time, each as version 8 holds it.
class RecordsV8 {
public:
    RecordsV8(InputFile& in, int version)
        : in_(in), version_(version), size_(version == 8 ? record_v8_size : record_v7_size)
    {
    }
    // The next record, or an empty block at the end, where `fragment()`
    // holds the bytes of a last piece shorter than a record.
    Bytes next()
    {
        Bytes record = in_.next_block(size_, scratch_);
        if (record.size() < size_) {
            fragment_ = record.size();
            return {};
        }
        if (version_ == 7) {
            upgrade_record(record, upgraded_);
            return upgraded_;
        }
        return record;
    }
    std::size_t fragment() const { return fragment_; }

private:
    InputFile& in_;
    int version_;
    std::size_t size_;
    std::size_t fragment_ = 0;
    std::array<std::uint8_t, record_v8_size> scratch_{};
    QsoRecordV8 upgraded_{};
};

// The QSOs' modes and stations, read ahead of them, for a file that can be
// read twice; the reading goes back to the first QSO.
std::optional<LogScan> scan(InputFile& in, int version, std::size_t header_size)
{
    if (!S_ISREG(in.status().st_mode))
        return std::nullopt;
    LogScan found;
    RecordsV8 records(in, version);
    for (Bytes record; !(record = records.next()).empty();) {
        found.modes.set(load_u8(record, record_v8::mode));
        const bool other = (load_u8(record, record_v8::flags) & record_v8::other_station_flag) != 0;
        (other ? found.other_station : found.run_station) = true;
    }
    in.seek(static_cast<off_t>(header_size));
    return found;
}

Outcome dump(InputFile& in, const std::string& name, FormatKind kind, std::optional<int> forced,
             const CabrilloOptions& cabrillo)
{
    const AnyHeader h = read_any_header(in, forced);
    const int version = h.version;
    const std::size_t record_size = version == 8 ? record_v8_size : record_v7_size;
    // What is no log at all is refused before anything is shown.
    if (h.read < h.size) {
        say_not_a_log(name, h);
        return Outcome::failed;
    }
    const struct stat& st = in.status();
    const bool regular = S_ISREG(st.st_mode);
    if (!forced && version == 7 && regular && !has_version7_size(st)) {
        console::print(Stream::err, "%s: %s: not a version 7 or 8 log (--as=7 reads it as version 7 anyway)\n",
                       info.name, name.c_str());
        return Outcome::failed;
    }
    const LogHeaderV8& header = h.header;

    LogInfo log{name, version, header, std::nullopt, std::nullopt};
    if (regular)
        log.qsos = (static_cast<std::size_t>(st.st_size) - h.size) / record_size;

    std::unique_ptr<Format> format = make_format(kind, ::isatty(STDOUT_FILENO) == 1, cabrillo);
    if (format->wants_scan())
        log.scan = scan(in, version, h.size);
    Output out;
    std::string text;
    text.reserve(4096);
    format->begin(log, text);
    out.write(text);

    RecordsV8 records(in, version);
    std::uint64_t position = 0;
    for (Bytes record; !(record = records.next()).empty();) {
        format->qso(qso_values(++position, record), record, text);
        out.write(text);
    }
    format->end(text);
    out.write(text);
    out.flush();
    if (records.fragment() != 0)
        console::say_fragment(records.fragment());
    for (const std::string& note : format->closing_notes())
        console::print(Stream::err, "%s: %s\n", info.name, note.c_str());
    return format->left_out() ? Outcome::failed : Outcome::completed;
}

} // namespace

std::optional<std::string> Logdump::set_option(std::size_t index, const char* value)
{
    const std::string v = value;
    switch (index) {
    case format_option:
        if (v == "text")
            format_ = FormatKind::text;
        else if (v == "csv")
            format_ = FormatKind::csv;
        else if (v == "json")
            format_ = FormatKind::json;
        else if (v == "adif")
            format_ = FormatKind::adif;
        else if (v == "cabrillo")
            format_ = FormatKind::cabrillo;
        else
            return "invalid value '" + v + "' for --format: text, csv, json, adif or cabrillo";
        break;
    case as_option:
        if (v != "7" && v != "8")
            return "invalid value '" + v + "' for --as: 7 or 8";
        version_ = v == "7" ? 7 : 8;
        break;
    case sent_option:
        cabrillo_.sent = v;
        sent_given_ = true;
        break;
    case cabrillo_header_option: cabrillo_header_ = v; break;
    case transmitter_option:
        if (v == "auto")
            cabrillo_.transmitter = CabrilloOptions::Transmitter::automatic;
        else if (v == "always")
            cabrillo_.transmitter = CabrilloOptions::Transmitter::always;
        else if (v == "never")
            cabrillo_.transmitter = CabrilloOptions::Transmitter::never;
        else
            return "invalid value '" + v + "' for --transmitter-id: auto, always or never";
        break;
    }
    return std::nullopt;
}

Outcome Logdump::run(const Operands& operands)
{
    const std::optional<std::string> log = first_operand(operands);
    if (!log)
        return wrong_command_line(info, "no log named");
    if (format_ == FormatKind::cabrillo && !sent_given_)
        return wrong_command_line(info, "--format=cabrillo needs --sent=EXCHANGE, the exchange the station sent, "
                                        "e.g. --sent='599 05'");
    // The operator's header lines are checked before anything is written.
    if (format_ == FormatKind::cabrillo && cabrillo_header_ && !read_cabrillo_header(*cabrillo_header_, cabrillo_))
        return Outcome::failed;
    InputFile in;
    std::string name = *log;
    if (name == "-") {
        in.adopt(STDIN_FILENO, name);
    } else if (OpenError error = open_any_log(*log, in, name)) {
        console::say_reason(Stream::err, name, error);
        return Outcome::failed;
    }
    try {
        return dump(in, name, format_, version_, cabrillo_);
    } catch (const LogError& e) {
        if (e.error() == EPIPE)
            return Outcome::completed; // the reader has all it wanted
        throw;
    }
}

} // namespace logdump
