/*
 * Tells a log's version from its first 36 bytes, then from its size, which is looked at only when
 * the mark is missing.
 */
#include "log_version.hpp"

#include <array>
#include <cerrno>

#include "log_error.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "sys.hpp"

namespace logfile {

std::optional<int> log_version(const InputFile& in)
{
    std::array<std::uint8_t, header_v8::version_text.offset + 4> start{};
    std::size_t read = 0;
    // pread() may return fewer bytes than asked, so it repeats until 36 are there or the file
    // ends.
    while (read < start.size()) {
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
    // The size is compared first, since the unsigned subtraction would wrap below 398. A size of
    // 472 passes: 472 - 398 = 74 = 2 × 37.
    return S_ISREG(st.st_mode) && size >= header_v7_size && (size - header_v7_size) % record_v7_size == 0;
}

std::optional<int> log_version_of(const Folder& folder, const std::string& file)
{
    InputFile in;
    if (in.open(folder.fd(), file, folder.shown(file)))
        return std::nullopt;
    const std::optional<int> version = log_version(in);
    in.close();
    return version;
}

} // namespace logfile
