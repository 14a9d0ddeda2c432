/*
 * Opens a log and settles its version from the mark in its header. The two ways of settling it
 * differ: read_any_header consumes the stream and, unless forced, takes whatever fails the version
 * 8 test for version 7, while log_version also wants a fitting file size before it says 7. After
 * read_any_header, `read` below `size` means the header is incomplete.
 */
#include "any_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "console.hpp"
#include "convert.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_v7.hpp"
#include "sys.hpp"

namespace logfile {

OpenError open_any_log(const std::string& typed, InputFile& in, std::string& name)
{
    name = typed;
    std::string path = typed;
    struct stat st {};
    // A link is looked at itself, so even a dangling one counts as the name typed.
    if (sys::fstatat(AT_FDCWD, typed.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        TypedName log;
        if (int error = open_typed(log_base_name(typed, true) + ".BIN", log))
            return OpenError::of(error);
        const std::string file = log.folder.match_letter_case(log.file);
        path = std::string(split_path(typed).directory) + file;
        name = log.folder.shown(file);
    }
    return open_input(path, in, name);
}

AnyHeader read_any_header(InputFile& in, std::optional<int> forced)
{
    // Enough of the header to tell the versions apart, then the rest of it.
    LogHeaderV8 raw{};
    constexpr std::size_t mark_end = header_v8::version_text.offset + 4;
    AnyHeader h{};
    h.read = in.read(MutableBytes(raw).first(mark_end));
    h.version = forced ? *forced : is_version8(Bytes(raw).first(mark_end)) ? 8 : 7;
    h.size = h.version == 8 ? header_v8_size : header_v7_size;
    // A short first read ends the reading, and `read` stays below `size`.
    if (h.read == mark_end)
        h.read += in.read(MutableBytes(raw).subspan(mark_end, h.size - mark_end));
    if (h.version == 8)
        h.header = raw;
    else
        upgrade_header(Bytes(raw).first(header_v7_size), h.header);
    return h;
}

void say_not_a_log(const std::string& shown, const AnyHeader& h)
{
    console::print(console::Stream::err, "%s: %s: not a log (%zu bytes, shorter than a header)\n", program_name(),
                   shown.c_str(), h.read);
}

std::optional<int> log_version(const InputFile& in)
{
    std::array<std::uint8_t, header_v8::version_text.offset + 4> start{};
    std::size_t read = 0;
    while (read < start.size()) {
        // pread may give less than was asked, so each turn asks for the remainder at its own
        // offset.
        const ssize_t n = sys::pread(in.fd(), start.data() + read, start.size() - read, static_cast<off_t>(read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail_errno("read", in.name(), errno);
        if (n == 0)
            break;
        read += static_cast<std::size_t>(n);
    }
    if (is_version8(Bytes(start).first(read)))
        return 8;
    if (has_version7_size(in.status()))
        return 7;
    return std::nullopt;
}

bool has_version7_size(const struct stat& st)
{
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The size test must come before the unsigned subtraction, which would wrap for a smaller
    // file. 472 bytes pass as two records (398 + 2 × 37), 398 as none; 400 leaves a remainder of
    // 2.
    return S_ISREG(st.st_mode) && size >= header_v7_size && (size - header_v7_size) % record_v7_size == 0;
}

std::optional<int> log_version_of(const Folder& folder, const std::string& file)
{
    InputFile in;
    // A failed open gives nothing, but a read error inside log_version goes to fail_errno.
    if (in.open(folder.fd(), file, folder.shown(file)))
        return std::nullopt;
    const std::optional<int> version = log_version(in);
    in.close();
    return version;
}

} // namespace logfile
