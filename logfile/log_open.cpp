/*
 * Opens a log from its typed name, then works out and checks the files a run writes beside it.
 * open_log fills an OpenedLog, names_beside derives the new and backup names from it, and
 * take_for_replacement locks the log and checks those names before anything is replaced. Files are
 * compared by device and inode rather than by name, since links and letter case let several names
 * reach one file.
 */
#include "log_open.hpp"

#include <sys/file.h>

#include <cerrno>

#include "log_version.hpp"
#include "console.hpp"
#include "log_replacement.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "sys.hpp"

namespace logfile {

OpenError open_log(const std::string& typed, OpenedLog& out)
{
    const auto [dir, file] = split_path(typed);
    // Set before the folder is opened, so that named() has a file part to show even when that open
    // fails.
    out.typed_file = file;
    if (int error = out.typed_folder.open(std::string(dir), std::string(dir)))
        return OpenError::of(error);
    out.typed_file = out.typed_folder.match_letter_case(out.typed_file);
    // locate() takes over the folder it is given, so it gets a second descriptor; typed_folder
    // must stay usable for named().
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
    // The lock is on the file opened, not on its name. Another run may have renamed a new log into
    // place between the open and the lock; the name then leads to another inode, and going on
    // would work from the replaced log.
    const std::optional<struct stat> named = log.where.folder.entry(log.where.file);
    return named && same_file(*named, log.file.status());
}

std::string in_use(const std::string& shown)
{
    return shown + " is in use by another program";
}

namespace {

std::string base_of(const OpenedLog& log, const std::string& typed_base)
{
    return std::string(split_path(log.where.through_link ? log_base_name(log.where.file, false) : typed_base).file);
}

} // namespace

OutputClash output_clash(const OutputPlace& place, const struct stat& log, std::span<const OutputPlace> others)
{
    const std::optional<struct stat> target = place.folder->target(place.file);
    if (target && same_file(*target, log))
        return OutputClash::is_the_log;
    // An output not made yet has no target to compare, so equal names in one folder must be caught
    // too. The folders are compared by their own inodes because two paths may reach the same one.
    const std::optional<struct stat> folder = place.folder->entry(".");
    for (const OutputPlace& other : others) {
        const std::optional<struct stat> other_folder = other.folder->entry(".");
        if (other.file == place.file && folder && other_folder && same_file(*folder, *other_folder))
            return OutputClash::is_another_output;
        if (target && other.folder->leads_to(other.file, *target))
            return OutputClash::is_another_output;
    }
    return OutputClash::none;
}

std::optional<std::string> other_log_named(const Folder& folder, const std::string& base, const struct stat& log)
{
    for (const std::string& name : folder.names_like(base + std::string(log_extension))) {
        // With a.bin and A.BIN in one folder, the base a matches both; the one that is not the
        // open log is reported. A link that leads nowhere has no status and is passed over.
        const std::optional<struct stat> st = folder.target(name);
        if (st && !same_file(*st, log))
            return folder.shown(name);
    }
    return std::nullopt;
}

LogFileNames names_beside(const OpenedLog& log, const std::string& typed_base, std::string_view new_ext,
                          std::string_view old_ext, BackupControl backup, int log_version)
{
    // A log named through a link is rewritten where it lies, as if the user
    // had named that file: the new log and the backup go beside it and are
    // named after it, and the link goes on leading to the log.
    const std::string base = base_of(log, typed_base);
    const Folder& folder = log.where.folder;
    const std::string simple = folder.match_letter_case(base + std::string(old_ext));
    std::string old_file = backup_name(folder, simple, backup);
    unsigned kept = 0;
    // Another program's backup of the log as it was in the other version
    // (lift's, where sink or ownpurge now run) may be its only copy.
    if (old_file == simple) {
        // Only a backup name that would be reused needs this test; a file there that gives no log
        // version is not kept on this account.
        if (const std::optional<int> version = log_version_of(folder, simple); version && *version != log_version) {
            kept = static_cast<unsigned>(*version);
            old_file = backup_name(folder, simple, BackupControl::numbered);
        }
    }
    LogFileNames names;
    names.directory = folder.prefix();
    names.log_file = log.where.file;
    names.new_file = folder.match_letter_case(base + std::string(new_ext));
    names.old_file = old_file;
    // Compared rather than taken from the option, so that it also holds when the number was forced
    // by a backup of the other version.
    names.numbered_backup = old_file != simple;
    if (kept != 0) {
        names.kept_backup = simple;
        names.kept_backup_version = kept;
    }
    return names;
}

bool take_for_replacement(const OpenedLog& log, const LogFileNames& names)
{
    using console::Stream;
    // A link can lead to a file named like an output: for one that leads to LOG.NEW the base is
    // LOG, so the new log would be LOG.NEW as well, the very file being read.
    if (names.log_file == names.new_file || names.log_file == names.old_file) {
        console::print(Stream::err, "%s leads to %s, where its new log or its backup would go; nothing was changed\n",
                       log.named().c_str(), names.log_name().c_str());
        return false;
    }
    if (!lock_log(log)) {
        console::print(Stream::err, "%s\n", in_use(names.log_name()).c_str());
        return false;
    }
    const Folder& folder = log.where.folder;
    if (std::optional<std::string> other =
            other_log_named(folder, log_base_name(names.log_file, false), log.file.status())) {
        // The plain backup name is the one the two logs share, so it is shown even when this run's
        // own backup is numbered.
        const std::string backup = names.kept_backup.empty() ? names.old_file : names.kept_backup;
        console::print(Stream::err, "%s: its backup name %s belongs to the log %s; nothing was changed\n",
                       names.log_name().c_str(), folder.shown(backup).c_str(), other->c_str());
        return false;
    }
    check_backup_name(folder, names.old_file, log.file.status());
    if (!names.kept_backup.empty())
        console::print(Stream::err, "%s holds a version %u log; this run's backup is %s\n",
                       folder.shown(names.kept_backup).c_str(), names.kept_backup_version, names.old_name().c_str());
    return true;
}

} // namespace logfile
