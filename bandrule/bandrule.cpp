#include "bandrule.hpp"

#include <vector>

#include "console.hpp"
#include "contest_ids.hpp"
#include "contest_picture.hpp"
#include "findings.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_open.hpp"
#include "log_reader.hpp"
#include "log_v8.hpp"
#include "log_replacement.hpp"
#include "named_output.hpp"
#include "new_file.hpp"
#include "record_runs.hpp"
#include "text.hpp"

namespace bandrule {

namespace {

enum OptionIndex : std::size_t {
    period_start_option, min_period_option, minutes_option, per_hour_option, summary_option, svg_option, quiet_index,
};

constexpr logfile::OptionSpec options[] = {
    logfile::period_start_option,
    logfile::min_period_option,
    logfile::minutes_option,
    logfile::per_hour_option,
    {"summary", 0, nullptr, "end each station's lines with its counts"},
    {"svg", 0, "FILE", "also draw the contest in SVG (-: standard output)"},
    logfile::quiet_option,
};

} // namespace

const logfile::ToolInfo info{
    .name = "bandrule",
    .version = ZQ_VERSION_LINE,
    .summary = "List the band changes of both stations of the log LOG.BIN, and the changes that come too soon "
               "after the band period before them; the same lines go to LOG.TMR.",
    .operand = "LOG",
    .options = options,
    .notes = "With no option, a band period starts at the later of the last QSO on the old\n"
             "band and the old start plus 600 seconds. first-qso starts it with the first QSO\n"
             "on the new band. SECONDS is 0 to 86400.\n"
             "\n"
             "Examples: CQ World Wide, multi-two; multi-single\n"
             "  bandrule --min-period=0 --per-hour=8 --minutes NAME\n"
             "  bandrule --period-start=first-qso --minutes NAME\n",
};

namespace {

using namespace logfile;

// The run station's band changes are kept while one read of the log serves
// both stations, up to this room; where it runs out, the run station's check
// goes on from that record in a second read. A contest log's fit many times.
constexpr std::size_t kept_changes = (std::size_t{1} << 20) / sizeof(BandChange);

// Reads the records from the one after `first` on, with a progress line
// before every 100th record of the log, and hands them to
// `take(records, records_before)` in runs of whole records. Returns the
// runs at their end: the records read and the bytes after them.
template <class Take>
RecordRuns read_records(InputFile& log, std::uint64_t first, Take&& take)
{
    log.seek(static_cast<off_t>(header_v8_size + first * record_v8_size));
    const std::uint64_t next_progress = (first / console::progress_interval + 1) * console::progress_interval;
    RecordRuns runs(log, record_v8_size, first, next_progress);
    while (runs.next()) {
        if (runs.progress_due())
            show_progress(runs.before() + 1);
        take(runs.records(), runs.before());
    }
    return runs;
}

// Both stations' lines: the other station's, then the run station's, as
// two reads of the log would give them, one for each station, down to the
// progress lines. One read serves both: the run station's changes are kept
// until the other station's lines are out.
//
// Where there is a picture, it gets every QSO in the first read.
void check_log(InputFile& log, Report& lines, const BandRules& rules, bool summary, ContestPicture* picture,
               ContestPicture::Totals& totals)
{
    using console::Stream;
    BandCheck check(rules);
    lines.lines_of(Station::other);
    std::vector<BandChange> kept;
    kept.reserve(kept_changes);
    std::optional<std::uint64_t> run_resumes; // after this many records, when the room ran out
    const RecordRuns end = read_records(log, 0, [&](Bytes records, std::uint64_t before) {
        // At most one band change in each record.
        if (!run_resumes && kept.capacity() - kept.size() < records.size() / record_v8_size) {
            run_resumes = before;
            check.pause(Station::run);
        }
        check.scan(records, before, [&](Station station, const BandChange& c) {
            if (station == Station::other)
                lines.band_change(c);
            else
                kept.push_back(c);
        });
        if (picture) [[unlikely]] {
            for (std::size_t at = 0; at < records.size(); at += record_v8_size) {
                const Bytes r = records.subspan(at, record_v8_size);
                picture->qso(is_other_station(r) ? Station::other : Station::run, load_u8(r, record_v8::band),
                             load_i32le(r, record_v8::time));
            }
        }
    });
    const auto finish = [&](Station station) {
        if (const CrowdedHour last = check.finish(station); last.changes != 0)
            lines.crowded_hour(last);
        if (summary) {
            const StationCheck& c = check.station(station);
            lines.summary(station, c.qsos, c.changes, c.violations);
        }
    };
    finish(Station::other);
    if (end.fragment() != 0)
        console::say_fragment(end.fragment());

    if (lines.screen())
        console::write(Stream::out, "\nNow again for run station\n\n");
    lines.lines_of(Station::run);
    // The progress lines of the second read go where they would come in it.
    std::uint64_t progress_shown = 0;
    auto progress_up_to = [&](std::uint64_t records) {
        for (std::uint64_t next = progress_shown + console::progress_interval; next <= records;
             next += console::progress_interval)
            show_progress(next);
        progress_shown = records - records % console::progress_interval;
    };
    for (const BandChange& c : kept) {
        progress_up_to(c.record);
        lines.band_change(c);
    }
    progress_up_to(run_resumes.value_or(end.records_read()));
    if (run_resumes) {
        check.pause(Station::other);
        check.resume(Station::run);
        read_records(log, *run_resumes, [&](Bytes records, std::uint64_t before) {
            check.scan(records, before, [&](Station, const BandChange& c) { lines.band_change(c); });
        });
    }
    finish(Station::run);
    totals.qsos = end.records_read();
    for (Station s : {Station::run, Station::other}) {
        const StationCheck& c = check.station(s);
        totals.changes[s == Station::other] = c.changes;
        totals.violations[s == Station::other] = c.violations;
    }
}

// A file the run writes beside `file` and puts in its place when complete:
// not one that is the log or another of its outputs (`others`). False, with
// the lines said, when it cannot be made; `name` is how it is shown.
bool make_output(const OutputPlace& place, const struct stat& log, std::span<const OutputPlace> others, NewFile& out,
                 const std::string& name)
{
    using console::Stream;
    std::string reason;
    switch (output_clash(place, log, others)) {
    case OutputClash::is_the_log: reason = OpenError{OpenError::Why::is_the_log}.reason(); break;
    case OutputClash::is_another_output: reason = "Is the report itself"; break;
    case OutputClash::none:
        if (OpenError e = out.create(*place.folder, place.file, beside(place.file, ".new")))
            reason = e.reason();
        break;
    }
    if (reason.empty())
        return true;
    console::print(Stream::err, "Unable to create %s\n", name.c_str());
    console::print(Stream::err, "%s: %s: %s\n", program_name(), name.c_str(), reason.c_str());
    return false;
}

} // namespace

std::optional<std::string> Bandrule::set_option(std::size_t index, const char* value)
{
    switch (index) {
    case summary_option: summary_ = true; break;
    case svg_option:
        if (*value == '\0')
            return "--svg needs a file's name, or - for standard output";
        svg_ = value;
        break;
    default: return set_band_rule(rules_, options[index].name, value);
    }
    return std::nullopt;
}

Outcome Bandrule::run(const Operands& operands)
{
    using console::Stream;
    const std::optional<std::string> argument = first_operand(operands);
    if (!argument) {
        console::usage_line();
        return Outcome::usage_error;
    }
    const std::string base = log_base_name(*argument, true);
    LogReader reader;
    if (OpenError error = reader.open_named(base + std::string(log_extension))) {
        console::print(Stream::err, "Unable to open %s\n", reader.shown().c_str());
        console::say_reason(Stream::err, reader.shown(), error);
        return Outcome::failed;
    }
    const OpenedLog& log = reader.opened();
    if (!reader.lock()) {
        console::print(Stream::err, "%s\n", in_use(log.where.shown).c_str());
        return Outcome::failed;
    }
    // Any other file would give a thousand band changes of nothing.
    if (std::optional<Refusal> refusal = reader.read_header(VersionTest::version8))
        return refuse(*refusal);
    const LogHeaderV8& header = reader.header();

    // The report goes beside the name as typed, and replaces NAME.TMR only
    // when complete.
    const Folder& folder = log.typed_folder;
    const std::string file_base(split_path(base).file);
    if (std::optional<std::string> other = other_log_named(folder, file_base, log.file.status())) {
        console::print(Stream::err, "%s: its report name %s belongs to the log %s; nothing was changed\n",
                       log.where.shown.c_str(), folder.shown(file_base + std::string(report_extension)).c_str(), other->c_str());
        return Outcome::failed;
    }
    NewFile report;
    const OutputPlace report_place{&folder, folder.match_letter_case(file_base + std::string(report_extension))};
    if (!make_output(report_place, log.file.status(), {}, report, folder.shown(report_place.file)))
        return Outcome::failed;
    // The picture likewise, where a file is named for it; a device or a
    // FIFO named for it is written into.
    NamedOutput svg_place;
    NewFile svg;
    const bool svg_to_screen = svg_ == "-";
    if (svg_ && !svg_to_screen) {
        if (OpenError error = svg_place.find(*svg_)) {
            console::print(Stream::err, "Unable to create %s\n", svg_->c_str());
            console::say_reason(Stream::err, *svg_, error);
            return Outcome::failed;
        }
        // One name for both would make them one new file.
        if (!svg_place.is_stream() &&
            !make_output({&svg_place.folder(), svg_place.file()}, log.file.status(), std::span(&report_place, 1), svg,
                         svg_place.shown()))
            return Outcome::failed;
    }
    Report lines(report.file(), rules_.per_hour);
    ContestPicture picture;
    if (svg_)
        lines.draw_on(picture);
    if (svg_to_screen)
        lines.off_screen();

    ContestPicture::Totals totals{std::string(get_text(header, header_v8::station_call)),
                                  contest_named(load_u8(header, header_v8::contest), load_u8(header, header_v8::mode)),
                                  0,
                                  {},
                                  {}};
    check_log(reader.file(), lines, rules_, summary_, svg_ ? &picture : nullptr, totals);
    std::string drawn;
    if (svg_) {
        picture.write(totals, drawn);
        if (svg_to_screen)
            console::write(Stream::out, drawn);
        else if (svg_place.is_stream())
            svg_place.stream().write(as_bytes(drawn));
        else
            svg.file().write(as_bytes(drawn));
    }

    console::check_standard_output();
    const struct stat now = unchanged_log(reader.file(), log.where.folder, log.where.file);
    // The report and the picture take their places together, or neither.
    report.finish(nullptr, copy_mode(now));
    std::vector<Placement> placements{{&report}};
    if (svg_place.is_stream())
        svg_place.stream().close();
    else if (svg_ && !svg_to_screen) {
        svg.finish(nullptr, copy_mode(now));
        placements.push_back({&svg});
    }
    close_after(put_in_place(placements), reader.file());
    return Outcome::completed;
}

} // namespace bandrule
