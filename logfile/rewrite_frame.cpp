#include "rewrite_frame.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstring>

#include "files.hpp"
#include "log_error.hpp"
#include "log_v8.hpp"
#include "new_log.hpp"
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

void say(Stream s, const Wording& w, std::uint64_t count)
{
    console::print(s, "%s%" PRIu64 "%s", w.before, count, w.after);
}

mode_t permission_bits(const InputFile& in)
{
    struct stat st {};
    if (::fstat(in.fd(), &st) != 0)
        fail_errno("examine", in.name(), errno);
    return st.st_mode & 07777;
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

Outcome run_log_rewrite(const std::optional<std::string>& argument, const RewriteVariant& variant,
                        RewriteSteps& steps)
{
    banner(variant, BannerPlace::before_argument_test);
    if (!argument) {
        console::usage_line();
        return Outcome::usage_error;
    }
    banner(variant, BannerPlace::after_argument_test);

    const LogFileNames names = log_file_names(log_base_name(*argument, variant.upper_case_base_name), variant);

    InputFile in;
    if (int error = in.open(names.log_name)) {
        say(Stream::err, variant.input_open_failure, names.log_name);
        console::say_reason(Stream::err, names.log_name, error);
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
        out.keep();
        return Outcome::failed;
    }
    out.file().write(*new_header);

    std::array<std::uint8_t, max_block_size> scratch{};
    const bool count_first = variant.progress_count == ProgressCount::records_including_this_one;
    std::uint64_t count = 0;
    std::size_t fragment = 0;
    for (;;) {
        Bytes record = in.next_block(variant.input_record_size, scratch);
        if (record.size() < variant.input_record_size) {
            fragment = record.size();
            break;
        }
        if (count_first)
            ++count;
        if (console::progress_due(count))
            say(Stream::err, variant.progress, count);
        if (std::optional<Bytes> kept = steps.record_step(record))
            out.file().write(*kept);
        if (!count_first)
            ++count;
    }

    // The new log is complete and on the disk before any line claims success.
    out.file().sync();
    if (fragment != 0)
        console::say_fragment(fragment);
    say(variant.final_count_stream, variant.final_count, count);
    steps.report_step(names);
    console::check_standard_output();

    const mode_t mode = permission_bits(in);
    in.close();
    out.commit(names, mode);

    if (variant.report_replacement) {
        console::print(Stream::err, "Modified file in %s\n", names.log_name.c_str());
        console::print(Stream::err, "Original file in %s\n", names.old_name.c_str());
    }
    return Outcome::completed;
}

} // namespace logfile
