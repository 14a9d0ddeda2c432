#include "logdump.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "console.hpp"
#include "log_error.hpp"
#include "log_reader.hpp"
#include "log_v8.hpp"

namespace logdump {

namespace {

using namespace logfile;
using console::Stream;

enum OptionIndex : std::size_t { format_option, as_option, first_format_option };

// "text (default), csv, json, adif or cabrillo": the words of the table.
std::string format_words(std::string_view first_suffix)
{
    std::string words;
    const auto rows = format_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        words += i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ";
        words += rows[i].name;
        if (i == 0)
            words += first_suffix;
    }
    return words;
}

const std::string format_help = format_words(" (default)");

// logdump's own options, then each format's, as the table gives them.
const std::vector<OptionSpec> options = [] {
    std::vector<OptionSpec> all = {
        {"format", 'f', "FORMAT", format_help.c_str()},
        {"as", 0, "VERSION", "read the log as version 7 or 8, whatever the header"},
    };
    for (const FormatRow& row : format_rows())
        all.insert(all.end(), row.options.begin(), row.options.end());
    return all;
}();

// The format whose own option is option `index` of the table, and its
// name there.
std::pair<const FormatRow*, std::string_view> format_of_option(std::size_t index)
{
    std::size_t first = first_format_option;
    for (const FormatRow& row : format_rows()) {
        if (index < first + row.options.size())
            return {&row, row.options[index - first].name};
        first += row.options.size();
    }
    return {nullptr, {}};
}

} // namespace

const logfile::ToolInfo info{
    .name = "logdump",
    .version = ZQ_VERSION_LINE,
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

// Writes what a format gives to standard output. A reader that has gone
// (`logdump LOG | head`) ends the run quietly.
class Output {
public:
    Output() { out_.adopt(STDOUT_FILENO, "standard output"); }
    void write(std::string& text)
    {
        // The formats only append, so the text is emptied once written; otherwise the next write
        // would repeat it. The caller gets its string back ready for use.
        out_.write(as_bytes(text));
        text.clear();
    }
    void flush() { out_.flush(); }

private:
    OutputFile out_;
};

// The QSOs for a format that reads them ahead, where the log is a file that
// can be read twice; the reading goes back to the first QSO.
void read_ahead(LogReader& log, const LogInfo& shown, Format& format)
{
    if (!S_ISREG(log.file().status().st_mode))
        return;
    Bytes record;
    while (!(record = log.next_record()).empty())
        format.read_ahead(shown, record);
    format.read_ahead(shown, record);
    log.rewind();
}

Outcome dump(LogReader& log, Format& format)
{
    const LogInfo shown{log.shown(), log.version(), log.header(), log.records()};
    if (format.reads_ahead())
        read_ahead(log, shown, format);
    Output out;
    std::string text;
    text.reserve(128 * 1024);
    format.begin(shown, text);
    out.write(text);

    // Written out some lines at a time, not a call per QSO.
    constexpr std::size_t lines_written_at = 64 * 1024;
    std::uint64_t position = 0;
    ClockReader clock;
    for (Bytes record; !(record = log.next_record()).empty();) {
        format.qso(qso_values(++position, record, clock), record, text);
        if (text.size() >= lines_written_at)
            out.write(text);
    }
    format.end(text);
    out.write(text);
    out.flush();
    if (log.fragment() != 0)
        console::say_fragment(log.fragment());
    for (const std::string& note : format.closing_notes())
        console::print(Stream::err, "%s: %s\n", info.name, note.c_str());
    return format.left_out() ? Outcome::failed : Outcome::completed;
}

} // namespace

std::optional<std::string> Logdump::set_option(std::size_t index, const char* value)
{
    const std::string v = value;
    if (index == format_option) {
        if (!(format_ = format_named(v)))
            return "invalid value '" + v + "' for --format: " + format_words("");
    } else if (index == as_option) {
        if (v != "7" && v != "8")
            return "invalid value '" + v + "' for --as: 7 or 8";
        version_ = v == "7" ? 7 : 8;
    } else if (const auto [row, name] = format_of_option(index); row) {
        if (row->check)
            if (std::optional<std::string> why = row->check(name, v))
                return why;
        values_[row][std::string(name)] = v;
    }
    return std::nullopt;
}

Outcome Logdump::run(const Operands& operands)
{
    const std::optional<std::string> name = first_operand(operands);
    if (!name)
        return wrong_command_line(info, "no log named");
    const OptionValues& values = values_[format_];
    if (format_->lacking)
        if (std::optional<std::string> why = format_->lacking(values))
            return wrong_command_line(info, *why);
    // What the format's options name is read before anything is written.
    const std::unique_ptr<Format> format = format_->make(::isatty(STDOUT_FILENO) == 1, values);
    if (!format)
        return Outcome::failed;
    LogReader log;
    if (OpenError error = log.open_any(*name)) {
        console::say_reason(Stream::err, log.shown(), error);
        return Outcome::failed;
    }
    // What is no log at all is refused before anything is shown.
    if (std::optional<Refusal> refusal = log.read_header(VersionTest::either, version_, true))
        return refuse(*refusal);
    try {
        return dump(log, *format);
    } catch (const LogError& e) {
        if (e.error() == EPIPE)
            return Outcome::completed; // the reader has all it wanted
        throw;
    }
}

} // namespace logdump
