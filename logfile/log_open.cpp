#include "log_open.hpp"

#include <sys/file.h>

#include <cerrno>

#include "console.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "new_file.hpp"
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

std::string in_use(const std::string& shown)
{
    return shown + " is in use by another program";
}

namespace {

// Another log in the log's folder whose name is `base` with ".BIN" in any
// letter case: its new and backup names are the log's, since each is
// matched regardless of case. Its name as shown, or nothing.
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

std::string base_of(const OpenedLog& log, const std::string& typed_base)
{
    return std::string(split_path(log.where.through_link ? log_base_name(log.where.file, false) : typed_base).file);
}

} // namespace

LogFileNames names_beside(const OpenedLog& log, const std::string& typed_base, std::string_view new_extension,
                          std::string_view old_extension, BackupControl backup)
{
    // A log named through a link is rewritten where it lies, as if the user
    // had named that file: the new log and the backup go beside it and are
    // named after it, and the link goes on leading to the log.
    const std::string base = base_of(log, typed_base);
    const Folder& folder = log.where.folder;
    const std::string simple = folder.match_letter_case(base + std::string(old_extension));
    const std::string old_file = backup_name(folder, simple, backup);
    return {folder.prefix(), log.where.file, folder.match_letter_case(base + std::string(new_extension)), old_file,
            old_file != simple};
}

bool take_for_replacement(const OpenedLog& log, const LogFileNames& names)
{
    using console::Stream;
    if (names.log_file == names.new_file || names.log_file == names.old_file) {
        console::print(Stream::err, "%s leads to %s, where its new log or its backup would go; nothing was changed\n",
                       log.named().c_str(), names.log_name().c_str());
        return false;
    }
    if (!lock_log(log)) {
        console::print(Stream::err, "%s\n", in_use(names.log_name()).c_str());
        return false;
    }
    if (std::optional<std::string> other = other_log_of_the_names(log, log_base_name(names.log_file, false))) {
        console::print(Stream::err, "%s: its backup name %s belongs to the log %s; nothing was changed\n",
                       names.log_name().c_str(), names.old_name().c_str(), other->c_str());
        return false;
    }
    check_backup_name(log.where.folder, names.old_file, log.file.status());
    return true;
}

} // namespace logfile
