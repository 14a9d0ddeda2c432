#include "rewrite_frame.hpp"

#include <sys/file.h>
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "files.hpp"
#include "log_error.hpp"
#include "log_v8.hpp"
#include "new_log.hpp"
#include "record_runs.hpp"
#include "tool_main.hpp"
#include "sys.hpp"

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
void say(Stream s, const Wording& w, std::uint64_t count)
{
    char line[96];
    const std::size_t before = std::strlen(w.before);
    std::memcpy(line, w.before, before);
    char* end = std::to_chars(line + before, line + sizeof line, count).ptr;
    console::write(s, std::string_view(line, static_cast<std::size_t>(end - line)));
    console::write(s, w.after);
}

struct stat status_of(const InputFile& in)
{
    struct stat st {};
    if (sys::fstat(in.fd(), &st) != 0)
        fail_errno("examine", in.name(), errno);
    return st;
}

// A log named through a symbolic link is rewritten where it lies, as if
// the user had named that file: the new log and the backup go beside it and
// are named after it, and the link goes on leading to the log.
LogFileNames resolve_link(LogFileNames names, const RewriteVariant& variant)
{
    struct stat st {};
    if (sys::lstat(names.log_name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return names;
    std::unique_ptr<char, decltype(&std::free)> target(::realpath(names.log_name.c_str(), nullptr), std::free);
    if (!target)
        return names; // a link that leads nowhere fails to open
    const std::string base = log_base_name(target.get(), false);
    return {target.get(), log_file_name(base, variant.new_extension), log_file_name(base, variant.old_extension)};
}

// Takes the log for this run alone. False when another run has it, or had
// it and has put a new log in its place meanwhile.
bool lock_log(const InputFile& in)
{
    if (sys::flock(in.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        fail_errno("lock", in.name(), errno);
    }
    return same_file(in.name(), status_of(in));
}

LogFileNames log_file_names(const std::string& base_name, const RewriteVariant& variant)
{
    return {
        log_file_name(base_name, variant.log_extension),
        log_file_name(base_name, variant.new_extension),
        log_file_name(base_name, variant.old_extension),
    };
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
    out_.write_gathered(runs_);
    runs_.clear();
}

Outcome run_log_rewrite(const std::optional<std::string>& argument, const RewriteVariant& variant,
                        RewriteSteps& steps)
{
    banner(variant, BannerPlace::before_argument_test);
    if (!argument) {
        console::usage_line();
        return Outcome::usage_error;
    }
    banner(variant, BannerPlace::after_argument_test);

    const LogFileNames named = log_file_names(log_base_name(*argument, variant.upper_case_base_name), variant);
    InputFile in;
    if (int error = in.open(named.log_name)) {
        say(Stream::err, variant.input_open_failure, named.log_name);
        console::say_reason(Stream::err, named.log_name, error);
        return Outcome::failed;
    }
    const LogFileNames names = resolve_link(named, variant);
    if (names.log_name == names.new_name || names.log_name == names.old_name) {
        console::print(Stream::err, "%s leads to %s, where its new log or its backup would go; nothing was changed\n",
                       named.log_name.c_str(), names.log_name.c_str());
        return Outcome::failed;
    }
    if (!lock_log(in)) {
        console::print(Stream::err, "%s is in use by another program\n", names.log_name.c_str());
        return Outcome::failed;
    }
    NewLog out;
    if (int error = out.create(names.new_name)) {
        say(Stream::err, variant.output_open_failure, names.new_name);
        console::say_reason(Stream::err, names.new_name, error);
        return Outcome::failed;
    }

    std::array<std::uint8_t, max_block_size> header{};
    in.read(MutableBytes(header).first(variant.input_header_size));
    std::optional<Bytes> new_header = steps.header_step(Bytes(header).first(variant.input_header_size), names);
    if (!new_header) {
        if (variant.refused_log_leaves_new_file)
            out.keep();
        return Outcome::failed;
    }
    out.file().write(*new_header);

    // The progress line comes before the 100th record and shows it, or
    // before the first and shows the records before it.
    const bool count_first = variant.progress_count == ProgressCount::records_including_this_one;
    RecordRuns runs(in, variant.input_record_size, 0, count_first ? console::progress_interval : 1);
    NewRecords new_records(out.file());
    while (runs.next()) {
        if (runs.progress_due())
            say(Stream::err, variant.progress, runs.before() + (count_first ? 1 : 0));
        new_records.records_from(runs.in_read_buffer());
        steps.records_step(runs.records(), new_records);
        if (runs.last_of_buffer())
            new_records.write_runs(); // the next read moves the buffer on
    }
    const std::uint64_t count = runs.read();
    const std::size_t fragment = runs.fragment();

    // The new log is complete and on the disk before any line claims success.
    out.file().sync();
    if (fragment != 0)
        console::say_fragment(fragment);
    say(variant.final_count_stream, variant.final_count, count);
    steps.report_step(names);
    console::check_standard_output();

    // The log stays open, and so locked, until the new one has its place.
    out.commit(names, status_of(in));
    in.close();

    if (variant.report_replacement) {
        console::print(Stream::err, "Modified file in %s\n", names.log_name.c_str());
        console::print(Stream::err, "Original file in %s\n", names.old_name.c_str());
    }
    return Outcome::completed;
}

} // namespace logfile
