/*
 * Scores a log in a single pass over its records and prints the result as a sheet, a web page or
 * both. run() refuses early whatever would spoil the result: the log, its contest's rules, the
 * country file, the check list and the page's destination are settled before the first QSO is
 * read. Each record then goes to the Scorer and, when a page is wanted, to PageCheck, which
 * gathers the band-change findings and the picture. PageOutput holds the page back from its final
 * name until the log is known to be unchanged.
 */
#include "logscore.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <unordered_set>

#include "band_check.hpp"
#include "code_tables.hpp"
#include "console.hpp"
#include "contest_ids.hpp"
#include "contest_picture.hpp"
#include "finding_lines.hpp"
#include "log_open.hpp"
#include "log_names.hpp"
#include "log_reader.hpp"
#include "log_replacement.hpp"
#include "log_v8.hpp"
#include "named_output.hpp"
#include "new_file.hpp"
#include "page.hpp"
#include "score.hpp"
#include "sheet.hpp"
#include "text.hpp"

namespace logscore {

namespace {

using namespace logfile;
using console::Stream;

// Indexes into options[], in the same order. Those from first_rule_option on belong to the band
// rules and are passed on by name in set_option(), so an option of this tool's own must be added
// before it.
enum OptionIndex : std::size_t {
    cty_option, check_list_option, zone_option, format_option, list_option, html_option, first_rule_option,
};

constexpr OptionSpec options[] = {
    {"cty", 0, "FILE", "the country file (default: hamradio-files' cty.dat)"},
    {"check-list", 0, "FILE", "the calls known to be real (default: MASTER.SCP)"},
    {"zone", 0, "N", "the own station's ITU zone, 1 to 90 (IARU HF)"},
    {"format", 'f', "FORMAT", "text (default) or json"},
    {"list", 0, "WHAT", "also list the dupes, or the unknown calls"},
    {"html", 0, "FILE", "also write the contest's page (-: standard output)"},
    period_start_option,
    min_period_option,
    minutes_option,
    per_hour_option,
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
             "station gives --zone=8. The page holds the sheet, the picture of the band\n"
             "changes as bandrule checks them (by the rules' options, as bandrule takes\n"
             "them), the QSOs of each hour, the findings, the dupes and the calls to check.\n"
             "\n"
             "Examples:\n"
             "  logscore --list=dupes W3LPL\n"
             "  logscore --html=w3lpl.html --per-hour=8 W3LPL\n",
    .failure = "the log could not be read or was refused, its contest has no rules here, the country file "
               "could not be read, or the page could not be written",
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
        // The whole value must be the number: "8" is taken, while "8a", "0" and "91" are refused.
        // The limit of 90 also makes the cast to eight bits below lose nothing.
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
    // Each use sets its own flag and leaves the other, so --list given twice with the two words
    // lists both.
    case list_option:
        if (v == "dupes")
            list_dupes_ = true;
        else if (v == "unknown")
            list_unknown_ = true;
        else
            return "invalid value '" + v + "' for --list: dupes or unknown";
        break;
    case html_option:
        if (v.empty())
            return "--html needs a file's name, or - for standard output";
        html_ = v;
        break;
    // The indexes from first_rule_option on. The option is found by its name, so the order of the
    // rule options among themselves does not matter here.
    default: return set_band_rule(rules_, options[index].name, value);
    }
    return std::nullopt;
}

namespace {

// "Multi Two" as the sheet's first line says it: "multi-two".
std::string category_words(std::uint8_t row)
{
    // The row comes from a byte of the log's header and may lie beyond the table; such a category
    // gives no words instead of a read past the end.
    if (row >= category_table.rows.size())
        return "";
    std::string words(category_table.rows[row].description);
    for (char& c : words)
        c = c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return words;
}

} // namespace

namespace {

// The band-change check and the picture of the page, fed in the same pass
// over the log as the score.
class PageCheck {
public:
    // Keeps a reference to the rules, not a copy: they must outlive this object. run() passes the
    // tool's own member.
    explicit PageCheck(const BandRules& rules) : rules_(rules), check_(rules) {}

    // Takes records in the log's order, with `position` counted from 1. The band check counts from
    // 0, so the log's first record comes in as 1 and is scanned as 0.
    void qso(std::uint64_t position, Bytes record)
    {
        picture_.qso(is_other_station(record) ? Station::other : Station::run, load_u8(record, record_v8::band),
                     load_i32le(record, record_v8::time));
        check_.scan(record, position - 1, [&](Station station, const BandChange& c) {
            // A change can bring two findings: the hour before it, now complete, that had too many
            // changes, and the change itself, made too soon. The hour is noted first.
            if (c.hour_before.changes != 0)
                crowded(station, c.hour_before);
            if (c.too_soon) {
                findings_.push_back({station, c.time, too_soon_lines(c, false).report()});
                picture_.violation(station, c.time, c.band, findings_.back().line);
            }
        });
    }

    // The end of the log: each station's last hour; the findings in time order.
    void finish(ContestPicture::Totals& totals)
    {
        // An hour is otherwise reported when a later change follows it, so the last one of each
        // station is still open here and has to be asked for. Without this step a crowded hour at
        // the end of the log would go untold.
        for (Station s : {Station::other, Station::run}) {
            if (const CrowdedHour last = check_.finish(s); last.changes != 0)
                crowded(s, last);
            totals.changes[station_index(s)] = check_.station(s).changes;
            totals.violations[station_index(s)] = check_.station(s).violations;
        }
        // Needed because an hour is noted after it has passed, and the last hours after everything
        // else. Findings of the same second keep the order in which they were noted.
        std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
            return clock_seconds(a.time) < clock_seconds(b.time);
        });
    }

    const ContestPicture& picture() const { return picture_; }
    const std::vector<Finding>& findings() const { return findings_; }

private:
    void crowded(Station station, const CrowdedHour& hour)
    {
        findings_.push_back({station, hour.time, crowded_hour_line(hour, rules_.per_hour.value_or(0))});
        picture_.crowded_hour(station, hour.time, findings_.back().line);
    }

    const BandRules& rules_;
    BandCheck check_;
    ContestPicture picture_;
    std::vector<Finding> findings_;
};

// Where the page goes: standard output, a stream named (written into), or
// a new file that takes the name's place once complete, never the log's.
class PageOutput {
public:
    // Why the page cannot go there, as the line says it; or nothing.
    std::optional<std::string> open(const std::string& typed, const struct stat& log)
    {
        // Leaves to_file_ false, which is how write() and finish() know that the page goes to
        // standard output.
        if (typed == "-")
            return std::nullopt;
        to_file_ = true;
        if (OpenError e = place_.find(typed))
            return typed + ": " + e.reason();
        // A stream is written into directly: there is no file to replace, so neither a new file
        // nor the comparison with the log is needed.
        if (place_.is_stream())
            return std::nullopt;
        // Compared by the status of the open log, before anything is created: a page named like
        // the log, or leading to it, must not take its place.
        if (output_clash({&place_.folder(), place_.file()}, log) != OutputClash::none)
            return place_.shown() + ": " + OpenError{OpenError::Why::is_the_log}.reason();
        // The page grows under a name of its own, so a page already there stays whole until
        // finish(), and also when the run fails before that.
        if (OpenError e = file_.create(place_.folder(), place_.file(), beside(place_.file(), ".new")))
            return place_.shown() + ": " + e.reason();
        return std::nullopt;
    }

    void write(const std::string& page)
    {
        if (!to_file_)
            console::write(Stream::out, page);
        else if (place_.is_stream())
            place_.stream().write(as_bytes(page));
        else
            file_.file().write(as_bytes(page));
    }

    // The page in its place, once the log is known to be as it was read.
    void finish(InputFile& log, const Folder& folder, const std::string& file)
    {
        // Comes first for every destination. For a file it decides whether the page gets its name
        // at all; what went to standard output or a stream has already been written by then.
        unchanged_log(log, folder, file);
        if (!to_file_)
            return;
        if (place_.is_stream()) {
            place_.stream().close();
            return;
        }
        // The new file must be complete, with its mode set, before put_in_place() gives it the
        // page's name. No earlier file is passed to take the mode from, hence the nullptr and
        // fresh_mode().
        file_.finish(nullptr, fresh_mode());
        Placement placement{&file_};
        close_after(put_in_place(std::span(&placement, 1)), log);
    }

private:
    bool to_file_ = false;
    NamedOutput place_;
    NewFile file_;
};

} // namespace

Outcome Logscore::run(const Operands& operands)
{
    const std::optional<std::string> argument = first_operand(operands);
    if (!argument) {
        console::usage_line();
        return Outcome::usage_error;
    }
    // Standard output can carry the sheet or the page, not both. With --html=- alone the sheet is
    // left out below; the page lists the dupes and unknown calls anyway.
    if (html_ == "-" && (json_ || list_dupes_ || list_unknown_))
        return wrong_command_line(info, "--html=- writes the page where the sheet would go: name a file for it, or "
                                        "leave out --format and --list");
    const bool page = html_.has_value();
    LogReader log;
    if (OpenError error = log.open_named(log_base_name(*argument, true) + std::string(log_extension))) {
        console::say_reason(Stream::err, log.shown(), error);
        return Outcome::failed;
    }
    if (std::optional<Refusal> refusal = log.read_header(VersionTest::version8)) {
        // A version 7 log would be refused in any case; it gets a line of its own that says what
        // to do with it.
        if (log_version(log.file()) == 7)
            return refuse({log.shown() + " is a version 7 log; lift it first\n"});
        return refuse(*refusal);
    }
    const LogHeaderV8& header = log.header();
    const std::uint8_t contest = load_u8(header, header_v8::contest);
    const std::uint8_t mode = load_u8(header, header_v8::mode);
    // Chosen by contest and mode together, and looked up before the country file and the check
    // list, so that a log without rules here costs no reading of them.
    const ContestRules* rules = rules_for(contest, mode);
    if (!rules)
        return refuse({std::string(info.name) + ": " + no_rules_for(contest, mode) + "\n"});
    CountryFile countries;
    if (std::optional<UnreadCountryFile> unread = countries.read(country_file_))
        return refuse({std::string(info.name) + ": " + unread->why + "\n"});
    // The page lists the dupes and the calls to check, as --list does.
    const bool dupes = list_dupes_ || page, unknown = list_unknown_ || page;
    std::unordered_set<std::string> known;
    // The check list is read only when its calls are asked for, so a plain sheet does not fail for
    // want of that file. The Scorer then gets a null pointer, not an empty set, in which no call
    // would be known.
    if (unknown) {
        if (std::optional<std::string> why = read_check_list(check_list_, known))
            return refuse({std::string(info.name) + ": " + *why + "\n"});
    }
    PageOutput page_out;
    // Opened before the pass over the log, so that a name the page cannot take is told at once and
    // not after the counting.
    if (page) {
        if (std::optional<std::string> why = page_out.open(*html_, log.file().status()))
            return refuse({std::string(info.name) + ": " + *why + "\n"});
    }

    const std::string own_call(get_text(header, header_v8::station_call));
    // The page alone lists a thousand of each; --list, all.
    const std::size_t most_kept = list_dupes_ || list_unknown_ ? SIZE_MAX : most_rows;
    Scorer scorer(*rules, countries, own_call, zone_, unknown ? &known : nullptr, dupes, most_kept);
    PageCheck check(rules_);
    std::uint64_t position = 0;
    // An empty record ends the loop. `position` is raised before use, so the first record is 1,
    // and after the loop it is the number of records read, which the page's totals use.
    for (Bytes record; !(record = log.next_record()).empty();) {
        scorer.qso(++position, record);
        if (page) [[unlikely]]
            check.qso(position, record);
    }
    if (log.fragment() != 0)
        console::say_fragment(log.fragment());

    // Holds pointers to the rules, the countries and the scorer's own station, so those objects
    // must live until the sheet and the page are written.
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
    if (html_ != "-")
        console::write(Stream::out, json_ ? sheet_json(of, sheet) : sheet_text(of, sheet));
    if (page) {
        // The last two members start empty; finish() writes the changes and violations of both
        // stations into `totals` and sorts the findings. It must therefore run before page_html()
        // reads either.
        ContestPicture::Totals totals{own_call, contest_named(contest, mode), position, {}, {}};
        check.finish(totals);
        page_out.write(page_html({of, sheet, rules_, check.picture(), totals, check.findings()}));
        // Checked before the page takes its name, so a failure found here comes while a page
        // already there is still in place.
        console::check_standard_output();
        page_out.finish(log.file(), log.opened().where.folder, log.opened().where.file);
    }
    return Outcome::completed;
}

} // namespace logscore
