#include "rewrite_frame.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "decimal.hpp"
#include "files.hpp"
#include "log_error.hpp"
#include "log_open.hpp"
#include "log_replacement.hpp"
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

void NewRecords::differ()
{
    same_ = false;
    out_ = &start_(kept_);
}

bool NewRecords::finish(std::uint64_t records, bool fragment)
{
    if (same_ && (records != kept_ || fragment))
        differ();
    if (out_)
        write_runs();
    return out_ != nullptr;
}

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
    if (OpenError error = open_log(typed_base + std::string(variant.log_extension), log)) {
        say(Stream::err, variant.input_open_failure, log.named());
        console::say_reason(Stream::err, log.named(), error);
        return Outcome::failed;
    }
    InputFile& in = log.file;

    const Folder& folder = log.where.folder;
    const int version = variant.input_header_size == header_v8_size ? 8 : 7;
    const LogFileNames names =
        names_beside(log, typed_base, variant.new_extension, variant.old_extension, choices.backup, version);
    if (choices.dry_run && !lock_log(log)) {
        console::print(Stream::err, "%s\n", in_use(names.log_name()).c_str());
        return Outcome::failed;
    }
    if (!choices.dry_run && !take_for_replacement(log, names))
        return Outcome::failed;

    // A log that a step refuses leaves the folder as it was: the header is
    // judged before anything is made.
    std::array<std::uint8_t, max_block_size> header{};
    const std::size_t header_read = in.read(MutableBytes(header).first(variant.input_header_size));
    const Bytes old_header = Bytes(header).first(variant.input_header_size);
    std::optional<Bytes> new_header = steps.header_step(old_header, header_read, names);
    if (!new_header)
        return Outcome::failed;

    // The new log is made once it differs from the log: a run that would
    // change nothing makes nothing.
    NewFile out;
    auto start = [&](std::uint64_t kept) -> OutputFile& {
        if (OpenError e = out.create(folder, names.log_file, names.new_file))
            refuse(std::string(variant.output_open_failure.before) + names.new_name() +
                   variant.output_open_failure.after + console::reason_line(names.new_name(), e));
        out.file().write(*new_header);
        copy_bytes(in.fd(), in.name(), static_cast<off_t>(variant.input_header_size),
                   static_cast<off_t>(kept * variant.input_record_size), out.file());
        return out.file();
    };
    NewRecords new_records(choices.dry_run ? NewRecords::Start() : NewRecords::Start(start));
    // A header cut short is made whole in the new log.
    if (!choices.dry_run && (header_read < old_header.size() || !std::ranges::equal(*new_header, old_header)))
        new_records.differ();

    // The progress line comes before the 100th record and shows it, or
    // before the first and shows the records before it.
    const bool count_first = variant.progress_count == ProgressCount::records_including_this_one;
    RecordRuns runs(in, variant.input_record_size, 0, count_first ? console::progress_interval : 1);
    while (runs.next()) {
        if (runs.progress_due())
            console::progress(counted(variant.progress, runs.before() + (count_first ? 1 : 0)));
        new_records.records_from(runs.records().data(), runs.before(), runs.in_read_buffer());
        steps.records_step(runs.records(), new_records);
        if (runs.last_of_buffer())
            new_records.write_runs(); // the next read moves the buffer on
    }
    const std::uint64_t count = runs.records_read();
    const std::size_t fragment = runs.fragment();
    const bool changed = new_records.finish(count, fragment != 0);

    // The new log is complete and on the disk before the lines that end the
    // run; those that tell of the replacement follow it.
    if (changed)
        out.file().sync();
    if (fragment != 0)
        console::say_fragment(fragment);
    console::write(variant.final_count_stream, counted(variant.final_count, count));
    steps.report_step(names);
    console::check_standard_output();
    if (choices.dry_run)
        return Outcome::completed;
    if (!changed) {
        steps.end_step(names, false);
        return Outcome::completed;
    }

    // The log stays open, and so locked, until the new one has its place.
    put_new_log(out, &in, names);

    if (variant.report_replacement) {
        console::print(Stream::err, "Modified file in %s\n", names.log_name().c_str());
        console::print(Stream::err, "Original file in %s\n", names.old_name().c_str());
    }
    steps.end_step(names, true);
    return Outcome::completed;
}

} // namespace logfile
