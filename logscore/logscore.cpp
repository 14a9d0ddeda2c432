#include "logscore.hpp"

#include <charconv>
#include <cstring>
#include <unordered_set>

#include "code_tables.hpp"
#include "console.hpp"
#include "contest_ids.hpp"
#include "log_names.hpp"
#include "log_reader.hpp"
#include "log_v8.hpp"
#include "score.hpp"
#include "sheet.hpp"
#include "text.hpp"

namespace logscore {

namespace {

using namespace logfile;
using console::Stream;

enum OptionIndex : std::size_t { cty_option, check_list_option, zone_option, format_option, list_option };

constexpr OptionSpec options[] = {
    {"cty", 0, "FILE", "the country file (default: hamradio-files' cty.dat)"},
    {"check-list", 0, "FILE", "the calls known to be real (default: MASTER.SCP)"},
    {"zone", 0, "N", "the own station's ITU zone, 1 to 90 (IARU HF)"},
    {"format", 'f', "FORMAT", "text (default) or json"},
    {"list", 0, "WHAT", "also list the dupes, or the unknown calls"},
};

} // namespace

const ToolInfo info{
    .name = "logscore",
    .version = ZQ_VERSION_LINE,
    .summary = "Count the claimed score of the log LOG.BIN as its contest's rules count it (CQ World Wide, CQ WPX, "
               "IARU HF): QSO points and multipliers per band, the dupes, and the calls a log checker looks at "
               "first. Only reads.",
    .operand = "LOG",
    .options = options,
    .notes = "WHAT is dupes or unknown (calls not in the check list, or of no country); give\n"
             "--list twice for both. The United States span ITU zones 6 to 8: an Indiana\n"
             "station gives --zone=8.\n"
             "\n"
             "Example:\n"
             "  logscore --list=dupes W3LPL\n",
    .failure = "the log could not be read or was refused, its contest has no rules here, or the country file "
               "could not be read",
};

std::optional<std::string> Logscore::set_option(std::size_t index, const char* value)
{
    const std::string v = value;
    switch (index) {
    case cty_option:
        if (v.empty())
            return "--cty needs a country file";
        country_file_ = v;
        break;
    case check_list_option:
        if (v.empty())
            return "--check-list needs a file";
        check_list_ = v;
        break;
    case zone_option: {
        unsigned n = 0;
        auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (v.empty() || error != std::errc() || end != v.data() + v.size() || n < 1 || n > 90)
            return "invalid value '" + v + "' for --zone: an ITU zone from 1 to 90";
        zone_ = static_cast<std::uint8_t>(n);
        break;
    }
    case format_option:
        if (v != "text" && v != "json")
            return "invalid value '" + v + "' for --format: text or json";
        json_ = v == "json";
        break;
    case list_option:
        if (v == "dupes")
            list_dupes_ = true;
        else if (v == "unknown")
            list_unknown_ = true;
        else
            return "invalid value '" + v + "' for --list: dupes or unknown";
        break;
    }
    return std::nullopt;
}

namespace {

// "Multi Two" as the sheet's first line says it: "multi-two".
std::string category_words(std::uint8_t row)
{
    if (row >= category_table.rows.size())
        return "";
    std::string words(category_table.rows[row].description);
    for (char& c : words)
        c = c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return words;
}

} // namespace

Outcome Logscore::run(const Operands& operands)
{
    const std::optional<std::string> argument = first_operand(operands);
    if (!argument) {
        console::usage_line();
        return Outcome::usage_error;
    }
    LogReader log;
    if (OpenError error = log.open_named(log_base_name(*argument, true) + std::string(log_extension))) {
        console::say_reason(Stream::err, log.shown(), error);
        return Outcome::failed;
    }
    if (std::optional<Refusal> refusal = log.read_header(VersionTest::version8)) {
        if (log_version(log.file()) == 7)
            return refuse({log.shown() + " is a version 7 log; lift it first\n"});
        return refuse(*refusal);
    }
    const LogHeaderV8& header = log.header();
    const std::uint8_t contest = load_u8(header, header_v8::contest);
    const std::uint8_t mode = load_u8(header, header_v8::mode);
    const ContestRules* rules = rules_for(contest, mode);
    if (!rules)
        return refuse({std::string(info.name) + ": " + no_rules_for(contest, mode) + "\n"});
    CountryFile countries;
    if (std::optional<UnreadCountryFile> unread = countries.read(country_file_))
        return refuse({std::string(info.name) + ": " + unread->why + "\n"});
    std::unordered_set<std::string> known;
    if (list_unknown_) {
        if (std::optional<std::string> why = read_check_list(check_list_, known))
            return refuse({std::string(info.name) + ": " + *why + "\n"});
    }

    const std::string own_call(get_text(header, header_v8::station_call));
    Scorer scorer(*rules, countries, own_call, zone_, list_unknown_ ? &known : nullptr, list_dupes_);
    std::uint64_t position = 0;
    for (Bytes record; !(record = log.next_record()).empty();)
        scorer.qso(++position, record);
    if (log.fragment() != 0)
        console::say_fragment(log.fragment());

    const SheetOf of{log.shown(),
                     own_call,
                     std::string(contest_id(contest, mode).value_or("")),
                     category_words(load_u8(header, header_v8::category)),
                     rules,
                     &countries,
                     &scorer.own(),
                     list_dupes_,
                     list_unknown_};
    const ScoreSheet sheet = scorer.sheet();
    console::write(Stream::out, json_ ? sheet_json(of, sheet) : sheet_text(of, sheet));
    return Outcome::completed;
}

} // namespace logscore
