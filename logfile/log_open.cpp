#include "log_open.hpp"

#include <sys/file.h>

#include <cerrno>

#include "log_error.hpp"
#include "log_names.hpp"
#include "sys.hpp"

namespace logfile {

OpenError open_log(const std::string& typed, OpenedLog& out)
{
    const auto [dir, file] = split_path(typed);
    out.typed_file = file;
    if (int error = out.typed_folder.open(std::string(dir), std::string(dir)))
        return OpenError::of(error);
    out.typed_file = out.typed_folder.match_letter_case(out.typed_file);
    Folder start;
    if (int error = start.reopen(out.typed_folder))
        return OpenError::of(error);
    if (int error = locate(std::move(start), out.typed_file, out.where))
        return OpenError::of(error);
    return out.file.open(out.where.folder.fd(), out.where.file, out.where.shown);
}

bool lock_log(const OpenedLog& log)
{
    if (sys::flock(log.file.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        fail_errno("lock", log.file.name(), errno);
    }
    const std::optional<struct stat> named = log.where.folder.entry(log.where.file);
    return named && same_file(*named, log.file.status());
}

std::optional<std::string> other_log_of_the_names(const OpenedLog& log, const std::string& base)
{
    const Folder& folder = log.where.folder;
    for (const std::string& name : folder.names_like(base + ".BIN")) {
        const std::optional<struct stat> st = folder.target(name);
        if (st && !same_file(*st, log.file.status()))
            return folder.shown(name);
    }
    return std::nullopt;
}

} // namespace logfile
