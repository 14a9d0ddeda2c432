/*
 * Copies a version 8 log without the QSOs whose call equals the station call in the log's own
 * header, using the rewrite frame for the files, the backup and the progress. Ownpurge::run hands
 * run_log_rewrite the fixed wording and sizes in variant together with a fresh OwnCallSteps. Its
 * header_step takes the station call and builds the matcher, records_step then keeps or drops each
 * record and counts, and the last two steps print the result. The header has to come first,
 * because the matcher is empty until then.
 */
#include "ownpurge.hpp"

#include <optional>

#include <cinttypes>
#include <cstdint>
#include <string_view>

#include "clock_text.hpp"
#include "log_v8.hpp"
#include "rewrite_frame.hpp"
#include "text.hpp"

namespace ownpurge {

using namespace logfile;
using console::Stream;

namespace {

// Each value is the position of its entry in options below, so the two lists must be reordered
// together: --dry-run is entry 1.
enum OptionIndex : std::size_t { backup_index, dry_run_index, quiet_index };

constexpr OptionSpec options[] = {
    backup_option,
    {"dry-run", 'n', nullptr, "list the QSOs that would be removed; change nothing"},
    quiet_option,
};

} // namespace

const ToolInfo info{
    .name = "ownpurge",
    .version = ZQ_VERSION_LINE,
    .summary = "Remove from the log LOG.BIN every QSO whose call is the station's own call; the previous log is "
               "kept as LOG.OLD.",
    .operand = "LOG",
    .options = options,
};

namespace {

const RewriteVariant variant{
    .tool = &info,
    .banner = BannerPlace::after_argument_test,
    .banner_text = "OWNPURGE removes all instances of your own call from a log.\n"
                   "An untouched copy of your NAME.BIN file will be left in NAME.OLD.\n"
                   "Use your own call as a filler in any QSO you wish to delete.\n"
                   "Run OWNPURGE after the contest to remove your own call.\n\n",
    .upper_case_base_name = true,
    .log_extension = log_extension,
    .new_extension = new_extension,
    .old_extension = old_extension,
    .input_header_size = header_v8_size,
    .input_record_size = record_v8_size,
    .input_open_failure = {"MERGE: cannot open ", "...aborting\n"},
    .output_open_failure = {"MERGE: cannot open output ", "...aborting\n"},
    .progress = {"", " calls processed\r"},
    .progress_count = ProgressCount::records_including_this_one,
    .final_count = {"", " calls processed\n"},
    .final_count_stream = Stream::out,
    .report_replacement = false,
};

// The matcher and the record's call field must have the same width; changing just one of them
// stops the build here.
static_assert(record_v8::call.room == TextMatcher::room);

class OwnCallSteps : public RewriteSteps {
public:
    explicit OwnCallSteps(bool dry_run) : dry_run_(dry_run) {}

    // Any other file would come out as a misaligned log reported as purged.
    std::optional<Bytes> header_step(Bytes header, std::size_t, const LogFileNames& names) override
    {
        if (!is_version8(header)) {
            console::print(Stream::err, "%s is not a Version 8 log!\n", names.log_name().c_str());
            return std::nullopt;
        }
        // The copy comes first because own_call_ is only a view: taken from the member, it is
        // still valid when report_step prints it, whatever became of the caller's buffer.
        std::copy(header.begin(), header.end(), header_.begin());
        own_call_ = get_text(header_, header_v8::station_call);
        // records_step uses the matcher without testing that it is there, so this has to happen
        // before the first record.
        matcher_.emplace(own_call_);
        return Bytes(header_);
    }

    void records_step(Bytes records, NewRecords& out) override
    {
        // Expects whole records only: subspan asks for a full record each time and has no
        // provision for a fragment at the end.
        for (std::size_t at = 0; at < records.size(); at += record_v8_size) {
            const Bytes record = records.subspan(at, record_v8_size);
            // Counted before the test, kept QSOs included, so that list prints the position in the
            // input log. With own call K9ZQ and the calls W1AW, K9ZQ, DL1AB, a dry run lists QSO 2
            // and removed_ ends at 1.
            ++seen_;
            if (!matcher_->matches(record, record_v8::call)) {
                out.keep(record);
                continue;
            }
            ++removed_;
            if (dry_run_)
                list(record);
        }
    }

    void report_step(const LogFileNames&) override
    {
        console::print(Stream::out, "%" PRIu64 " instances of ", removed_);
        // A string_view promises no NUL at its end, so the call cannot go through a %s like the
        // names do.
        console::write_log_text(Stream::out, own_call_);
        console::write(Stream::out, dry_run_ ? " would be removed\n" : " removed\n");
    }

    void end_step(const LogFileNames& names, bool replaced) override
    {
        if (replaced) {
            console::print(Stream::out, "The new modified file is named %s.\n", names.log_name().c_str());
            console::print(Stream::out, "The original %s has been saved in %s.\n", names.log_name().c_str(),
                           names.old_name().c_str());
        } else {
            console::print(Stream::out, "Nothing was changed: %s is as it was.\n", names.log_name().c_str());
        }
        console::write(Stream::out, "WARNING: Always keep an untouched original on a floppy for safekeeping!\n");
    }

private:
    // A QSO that a run without --dry-run would drop.
    void list(Bytes record) const
    {
        std::string when, band;
        append_date_time(when, load_i32le(record, record_v8::time));
        append_band(band, load_u8(record, record_v8::band));
        const std::string call = console::shown(Stream::out, get_text(record, record_v8::call));
        console::print(Stream::out, "QSO %" PRIu64 "  %s  %s  %s\n", seen_, when.c_str(), band.c_str(), call.c_str());
    }

    bool dry_run_;
    LogHeaderV8 header_{};
    // A copied OwnCallSteps would still point into the first one's header_.
    std::string_view own_call_; // inside header_
    std::optional<TextMatcher> matcher_;
    std::uint64_t removed_ = 0;
    std::uint64_t seen_ = 0; // the QSOs so far
};

} // namespace

std::optional<std::string> Ownpurge::set_option(std::size_t index, const char* value)
{
    if (index == dry_run_index) {
        choices_.dry_run = true;
        return std::nullopt;
    }
    return RewriteTool::set_option(index, value);
}

Outcome Ownpurge::run(const Operands& operands)
{
    // The choice goes two ways, to the steps for listing and wording and to the frame within
    // choices_; both must get the same value, or the report would not fit what was done.
    OwnCallSteps steps(choices_.dry_run);
    return run_log_rewrite(first_operand(operands), variant, steps, choices_);
}

} // namespace ownpurge
