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

namespace logfile {

namespace {

// Room for the largest header and record of either version.
constexpr std::size_t max_block_size = header_v8_size;

FILE* stream_of(Stream s)
{
    return s == Stream::standard_output ? stdout : stderr;
}

void say(FILE* stream, const Wording& w, const std::string& name)
{
    std::fprintf(stream, "%s%s%s", w.before, name.c_str(), w.after);
}

void say(FILE* stream, const Wording& w, std::uint64_t count)
{
    std::fprintf(stream, "%s%" PRIu64 "%s", w.before, count, w.after);
}

mode_t permission_bits(const InputFile& in)
{
    struct stat st {};
    if (::fstat(in.fd(), &st) != 0)
        fail_errno("examine", in.name(), errno);
    return st.st_mode & 07777;
}

} // namespace

void check_standard_output()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail_errno("write", "standard output", errno != 0 ? errno : EIO);
}

LogFileNames log_file_names(const std::string& base_name, const RewriteVariant& variant)
{
    return {
        match_letter_case(base_name + variant.log_extension),
        match_letter_case(base_name + variant.new_extension),
        match_letter_case(base_name + variant.old_extension),
    };
}

Outcome run_log_rewrite(const std::optional<std::string>& argument, const RewriteVariant& variant,
                        RewriteSteps& steps)
{
    // Standard error may be buffered (see tool_main); where both streams
    // go to one file, the lines still come in the order they were printed.
    if (variant.banner_before_argument) {
        std::fputs(variant.banner_before_argument, stdout);
        std::fflush(stdout);
    }
    if (!argument) {
        std::fputs("USAGE: filename\n", stderr);
        return Outcome::usage_error;
    }
    if (variant.banner_after_argument) {
        std::fputs(variant.banner_after_argument, stdout);
        std::fflush(stdout);
    }

    const LogFileNames names = log_file_names(log_base_name(*argument, variant.upper_case_base_name), variant);

    InputFile in;
    if (in.open(names.log_name) != 0) {
        say(stderr, variant.input_open_failure, names.log_name);
        return Outcome::failed;
    }
    NewLog out;
    if (out.create(names.new_name) != 0) {
        say(stderr, variant.output_open_failure, names.new_name);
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
        if (count % 100 == 0)
            say(stderr, variant.progress, count);
        if (std::optional<Bytes> kept = steps.record_step(record))
            out.file().write(*kept);
        if (!count_first)
            ++count;
    }

    // The new log is complete and on the disk before any line claims success.
    out.file().sync();
    std::fflush(stderr);
    if (fragment != 0)
        std::fprintf(stderr, "WARNING: ignored %zu trailing bytes that are not a whole record\n", fragment);
    say(stream_of(variant.final_count_stream), variant.final_count, count);
    steps.report_step(names);
    check_standard_output();

    const mode_t mode = permission_bits(in);
    in.close();
    out.commit(names, mode);

    if (variant.report_replacement) {
        std::fprintf(stderr, "Modified file in %s\n", names.log_name.c_str());
        std::fprintf(stderr, "Original file in %s\n", names.old_name.c_str());
    }
    return Outcome::completed;
}

} // namespace logfile
