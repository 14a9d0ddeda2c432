/*
 * Reads a log of version 7 or 8 and hands out its header and records in the version 8 layout. One
 * of the two opens comes first, then read_header, which settles the version that the later steps
 * depend on, then next_record until it returns an empty block. Version 7 data is converted on the
 * way, so callers handle one layout.
 */
#include "log_reader.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "console.hpp"
#include "convert.hpp"
#include "decimal.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_v7.hpp"
#include "sys.hpp"

namespace logfile {

Refusal not_version8(const std::string& shown)
{
    return {shown + " is not a Version 8 log!\n"};
}

OpenError LogReader::open_named(const std::string& typed)
{
    const OpenError error = open_log(typed, opened_);
    // After a failure the name past the links may not be known, so the typed one is shown.
    shown_ = error ? opened_.named() : opened_.where.shown;
    return error;
}

OpenError LogReader::open_any(const std::string& typed)
{
    shown_ = typed;
    if (typed == "-") {
        opened_.file.adopt(STDIN_FILENO, typed);
        return {};
    }
    std::string path = typed;
    struct stat st {};
    // A name that exists is taken as it stands, and a dangling link counts as existing. Otherwise
    // logs/my.log is tried as logs/MY.BIN, matched regardless of letter case.
    if (sys::fstatat(AT_FDCWD, typed.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        TypedName log;
        if (int error = open_typed(log_base_name(typed, true) + std::string(log_extension), log))
            return OpenError::of(error);
        const std::string file = log.folder.match_letter_case(log.file);
        path = std::string(split_path(typed).directory) + file;
        shown_ = log.folder.shown(file);
    }
    return open_input(path, opened_.file, shown_);
}

// Needs a log opened by open_named: open_any does not fill opened_.where, which lock_log checks
// the name against.
bool LogReader::lock() const
{
    return lock_log(opened_);
}

std::optional<Refusal> LogReader::read_header(VersionTest test, std::optional<int> forced, bool hint)
{
    // Enough of the header to tell the versions apart, then the rest of it.
    InputFile& in = opened_.file;
    // Zeroed first, so that the bytes a short read leaves unfilled have a known value.
    LogHeaderV8 raw{};
    constexpr std::size_t mark_end = header_v8::version_text.offset + 4;
    std::size_t read = in.read(MutableBytes(raw).first(mark_end));
    version_ = forced ? *forced : is_version8(Bytes(raw).first(mark_end)) ? 8 : 7;
    if (test == VersionTest::version8 && version_ != 8)
        return not_version8(shown_);
    // A first read that came up short has met the end of the input, so no more is asked for.
    if (read == mark_end)
        read += in.read(MutableBytes(raw).subspan(mark_end, header_size() - mark_end));
    // A version 8 log cut inside its header is that header and no QSOs, as
    // the programs of version 8 logs have always read it.
    if (read < header_size() && test != VersionTest::version8) {
        std::string line = std::string(program_name()) + ": " + shown_ + ": not a log (";
        append_decimal(line, read);
        return Refusal{line + " bytes, shorter than a header)\n"};
    }
    const struct stat& st = in.status();
    const bool stream = !S_ISREG(st.st_mode);
    // Version 7 is merely what is assumed when the version 8 mark is absent, so a regular file
    // must also have a fitting size. A stream has no size to test and is refused only under
    // either_whole; a forced version skips the check.
    if (!forced && version_ == 7 && (stream ? test == VersionTest::either_whole : !has_version7_size(st)))
        return Refusal{std::string(program_name()) + ": " + shown_ + ": not a version 7 or 8 log" +
                       (hint ? " (--as=7 reads it as version 7 anyway)" : "") + "\n"};
    if (version_ == 8)
        header_ = raw;
    else
        upgrade_header(Bytes(raw).first(header_v7_size), header_);
    return std::nullopt;
}

std::optional<std::uint64_t> LogReader::records() const
{
    const struct stat& st = opened_.file.status();
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return (static_cast<std::uint64_t>(st.st_size) - header_size()) / record_size();
}

Bytes LogReader::next_record()
{
    const std::size_t size = record_size();
    const Bytes record = opened_.file.next_block(size, scratch_);
    // An empty result ends the log, and fragment_ tells how: 0 for a clean end, otherwise the
    // bytes left of a cut record.
    if (record.size() < size) {
        fragment_ = record.size();
        return {};
    }
    if (version_ == 7) {
        // The result lies in upgraded_, which the next call overwrites, so a caller must finish
        // with a record or copy it first.
        upgrade_record(record, upgraded_);
        return upgraded_;
    }
    return record;
}

void LogReader::rewind()
{
    opened_.file.seek(static_cast<off_t>(header_size()));
    fragment_ = 0;
}

} // namespace logfile
