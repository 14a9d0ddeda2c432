#include "rewrite_frame.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "decimal.hpp"
#include "files.hpp"
#include "log_open.hpp"
#include "log_v8.hpp"
#include "new_file.hpp"
#include "record_runs.hpp"
#include "tool_main.hpp"

namespace logfile {

namespace {

using console::Stream;

// Room for the largest header and record of either version.
constexpr std::size_t max_block_size = header_v8_size;

void say(Stream s, const Wording& w, const std::string& name)
{
    console::print(s, "%s%s%s", w.before, name.c_str(), w.after);
}

// A count line: printf's formatting, 10,000 times in a large log, cost more
// than the line is worth.
std::string counted(const Wording& w, std::uint64_t count)
{
    std::string line = w.before;
    append_decimal(line, count);
    line += w.after;
    return line;
}

void banner(const RewriteVariant& variant, BannerPlace place)
{
    if (variant.banner != place)
        return;
    console::print(Stream::out, "%s\n", variant.tool->version);
    if (variant.banner_text)
        console::write(Stream::out, variant.banner_text);
}

} // namespace

void NewRecords::end_run()
{
    if (!run_.empty())
        runs_.push_back(run_);
    run_ = {};
}

void NewRecords::write_runs()
{
    end_run();
    if (runs_.empty())
        return;
    out_->write_gathered(runs_);
    runs_.clear();
}

std::optional<std::string> RewriteTool::set_option(std::size_t index, const char* value)
{
    if (std::string_view(info_.options[index].name) == backup_option.name)
        return take_backup_control(value, choices_.backup);
    return std::nullopt;
}

Outcome run_log_rewrite(const std::optional<std::string>& argument, const RewriteVariant& variant,
                        RewriteSteps& steps, const RewriteChoices& choices)
{
    banner(variant, BannerPlace::before_argument_test);
    if (!argument) {
        console::usage_line();
        return Outcome::usage_error;
    }
    banner(variant, BannerPlace::after_argument_test);

    const std::string typed_base = log_base_name(*argument, variant.upper_case_base_name);
    OpenedLog log;
    if (OpenError error = open_log(typed_base + variant.log_extension, log)) {
        say(Stream::err, variant.input_open_failure, log.named());
        console::say_reason(Stream::err, log.named(), error);
        return Outcome::failed;
    }
    InputFile& in = log.file;

    const Folder& folder = log.where.folder;
    const LogFileNames names =
        names_beside(log, typed_base, variant.new_extension, variant.old_extension, choices.backup);
    if (choices.dry_run && !lock_log(log)) {
        console::print(Stream::err, "%s\n", in_use(names.log_name()).c_str());
        return Outcome::failed;
    }
    if (!choices.dry_run && !take_for_replacement(log, names))
        return Outcome::failed;

    // A log that a step refuses leaves the folder as it was: the header is
    // judged before anything is made.
    std::array<std::uint8_t, max_block_size> header{};
    in.read(MutableBytes(header).first(variant.input_header_size));
    std::optional<Bytes> new_header = steps.header_step(Bytes(header).first(variant.input_header_size), names);
    if (!new_header)
        return Outcome::failed;

    NewFile out;
    if (!choices.dry_run) {
        if (OpenError e = out.create(folder, names.log_file, names.new_file)) {
            say(Stream::err, variant.output_open_failure, names.new_name());
            console::say_reason(Stream::err, names.new_name(), e);
            return Outcome::failed;
        }
        out.file().write(*new_header);
    }

    // The progress line comes before the 100th record and shows it, or
    // before the first and shows the records before it.
    const bool count_first = variant.progress_count == ProgressCount::records_including_this_one;
    RecordRuns runs(in, variant.input_record_size, 0, count_first ? console::progress_interval : 1);
    NewRecords new_records(choices.dry_run ? nullptr : &out.file());
    while (runs.next()) {
        if (runs.progress_due())
            console::progress(counted(variant.progress, runs.before() + (count_first ? 1 : 0)));
        new_records.records_from(runs.in_read_buffer());
        steps.records_step(runs.records(), new_records);
        if (runs.last_of_buffer())
            new_records.write_runs(); // the next read moves the buffer on
    }
    const std::uint64_t count = runs.records_read();
    const std::size_t fragment = runs.fragment();

    // The new log is complete and on the disk before any line claims success.
    if (!choices.dry_run)
        out.file().sync();
    if (fragment != 0)
        console::say_fragment(fragment);
    console::write(variant.final_count_stream, counted(variant.final_count, count));
    steps.report_step(names);
    console::check_standard_output();
    if (choices.dry_run)
        return Outcome::completed;

    // The log stays open, and so locked, until the new one has its place;
    // the new one gets its owner and permission bits.
    const struct stat now = unchanged_log(in, folder, names.log_file);
    out.finish(&now, now.st_mode & 07777);
    Placement placement{&out, names.old_file, &now, false, names.numbered_backup};
    put_in_place(std::span(&placement, 1));
    in.close();

    if (variant.report_replacement) {
        console::print(Stream::err, "Modified file in %s\n", names.log_name().c_str());
        console::print(Stream::err, "Original file in %s\n", names.old_name().c_str());
    }
    return Outcome::completed;
}

} // namespace logfile
