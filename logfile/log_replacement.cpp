#include "log_replacement.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decimal.hpp"
#include "cleanup.hpp"
#include "console.hpp"
#include "log_error.hpp"
#include "sys.hpp"

namespace logfile {

void refuse_changed(const std::string& shown)
{
    refuse(shown + " changed while it was being read; nothing was replaced");
}

namespace {

bool same_contents_as_read(const struct stat& now, const struct stat& then)
{
    return same_file(now, then) && now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
        now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

} // namespace

struct stat unchanged_log(const InputFile& log, const Folder& folder, const std::string& file)
{
    struct stat now {};
    if (sys::fstat(log.fd(), &now) != 0)
        fail_errno("examine", log.name(), errno);
    const std::optional<struct stat> named = folder.entry(file);
    if (!same_contents_as_read(now, log.status()) || !named || !same_file(*named, now))
        refuse_changed(log.name());
    return now;
}

void check_backup_name(const Folder& folder, const std::string& backup, const struct stat& log)
{
    const std::optional<struct stat> earlier = folder.entry(backup);
    if (earlier && S_ISDIR(earlier->st_mode))
        fail_errno("remove", folder.shown(backup), EISDIR);
    if (earlier && !is_file_or_link(earlier->st_mode))
        fail("cannot replace " + folder.shown(backup) + ": Not a regular file");
    refuse_interrupted_backup(folder, backup, log);
}

void refuse_interrupted_backup(const Folder& folder, const std::string& backup, const struct stat& log)
{
    const std::string second = beside(backup, ".new");
    const std::optional<struct stat> st = folder.entry(second);
    if (!st || same_file(*st, log))
        return;
    refuse_foreign_second_name(folder, second, *st);
    refuse(folder.shown(second) + " is the log as it was before an interrupted run; rename it to " +
           folder.shown(backup) + " or move it away");
}

namespace {

bool is_entry(const Folder& dir, const std::string& name, const struct stat& file)
{
    const std::optional<struct stat> st = dir.entry(name);
    return st && same_file(*st, file);
}

void unlink_own(const Folder& dir, const std::string& name)
{
    if (sys::unlinkat(dir.fd(), name.c_str(), 0) != 0 && errno != ENOENT) {
        console::print(console::Stream::err, "%s: cannot remove %s: %s\n", program_name(), dir.shown(name).c_str(),
                       std::strerror(errno));
        console::note_failure();
    }
}

// The log as it was, under a second name: a hard link made from the
// descriptor that was read (so that it is that file, whatever its name
// leads to now), or a synced copy of it where no link can be made.
SecondName keep_log(const Folder& dir, const std::string& log_file, const InputFile& log, const struct stat& read,
                    const std::string& wanted)
{
    const std::string shown_log = dir.shown(log_file);
    const std::string through_fd = "/proc/self/fd/" + decimal(static_cast<unsigned>(log.fd()));
    const bool fits = wanted.size() <= dir.name_max();
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = fits && tries == 0 ? wanted : unique_name();
        int error = 0;
        if (sys::linkat(AT_FDCWD, through_fd.c_str(), dir.fd(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            error = errno;
            // Without /proc, the name is linked, and looked at after.
            if (error == ENOENT)
                error = sys::linkat(dir.fd(), log_file.c_str(), dir.fd(), name.c_str(), 0) == 0 ? 0 : errno;
        }
        if (error == 0) {
            // The link is this run's own, to the file that had the name
            // meanwhile: one it cannot tell for the log goes again.
            bool is_the_log = false;
            try {
                is_the_log = is_entry(dir, name, read);
            } catch (...) {
                unlink_own(dir, name);
                throw;
            }
            if (!is_the_log) {
                unlink_own(dir, name);
                refuse_changed(shown_log);
            }
            return {name, read, nullptr};
        }
        if (error == EEXIST && tries == 0 && fits) {
            const std::optional<struct stat> there = dir.entry(name);
            if (there && same_file(*there, read))
                return {name, read, nullptr}; // the log's own second name, left by an interrupted run
            if (there) {
                refuse_foreign_second_name(dir, name, *there);
                refuse(dir.shown(name) + " was made by another program meanwhile; nothing was replaced");
            }
            fail_errno("keep " + shown_log + " as", dir.shown(name), error);
        }
        if (error == EEXIST)
            continue;
        if (no_link_here(error)) {
            std::unique_ptr<NewFile> copy = copy_of(dir, log_file, name, log.fd(), log.name(), read);
            SecondName kept{copy->name(), copy->status(), nullptr};
            kept.copy = std::move(copy);
            return kept;
        }
        fail_errno("keep " + shown_log + " as", dir.shown(name), error);
    }
    fail_errno("keep " + shown_log + " as", dir.shown(wanted), EEXIST);
}

void say_left(const Folder& dir, const std::string& name, const char* why)
{
    console::print(console::Stream::err, "%s: %s %s; left as it is\n", program_name(), dir.shown(name).c_str(), why);
    console::note_failure();
}

// After a failure once the new log may have its place (`placed`, by the
// swap or by a rename): everything back as it was, each name only over a
// file this run put there. Where that cannot be, the log as it was keeps
// its second name, and false is returned.
bool put_back(const Folder& dir, const LogReplacement& r, SecondName& second, bool swapped, bool placed)
{
    NewFile& out = r.file;
    const std::string& log = out.target();
    bool restored = !placed;
    if (!restored && !is_entry(dir, log, out.status())) {
        say_left(dir, log, "is no longer the new log this run put there");
    } else if (placed && swapped) {
        restored = sys::renameat_exchange(dir.fd(), out.name().c_str(), dir.fd(), log.c_str()) == 0;
        if (!restored)
            say_left(dir, log, ("cannot be put back: " + std::string(std::strerror(errno))).c_str());
    } else if (placed) {
        if (!is_entry(dir, second.name, second.status))
            say_left(dir, log, "cannot be put back: its earlier file has gone from its second name");
        else if (sys::renameat(dir.fd(), second.name.c_str(), dir.fd(), log.c_str()) != 0)
            say_left(dir, log, ("cannot be put back: " + std::string(std::strerror(errno))).c_str());
        else
            restored = true;
        if (restored && second.copy)
            second.copy->forget();
    }
    if (restored && !second.copy)
        remove_if_still(dir, second.name, second.status);
    else if (!restored && second.copy)
        second.copy->forget(); // it may be the only copy of the log as it was
    return restored;
}

// A refusal's line without its claim that nothing was replaced.
std::string without_claim(std::string line)
{
    constexpr std::string_view claim = "; nothing was replaced";
    if (line.ends_with(claim))
        line.resize(line.size() - claim.size());
    return line;
}

} // namespace

std::string replace_log(const LogReplacement& r)
{
    NewFile& out = r.file;
    const Folder& dir = out.folder();
    const std::string& log = out.target();
    const std::string shown_log = dir.shown(log);
    cleanup::Deferred deferred;
    SecondName second = keep_log(dir, log, r.log, r.read, beside(r.backup, ".new"));
    enum class Road { none, swapped, renamed } road = Road::none;
    try {
        out.check_still_there();
        if (sys::renameat_exchange(dir.fd(), out.name().c_str(), dir.fd(), log.c_str()) == 0) {
            road = Road::swapped;
            // What came out must be the file read, as it was read: the log
            // another program saved meanwhile, or wrote into, goes back.
            struct stat now {};
            if (sys::fstat(r.log.fd(), &now) != 0)
                fail_errno("examine", r.log.name(), errno);
            if (!is_entry(dir, out.name(), r.read) || !same_contents_as_read(now, r.read))
                refuse_changed(shown_log);
        } else {
            const int error = errno;
            if (error != EINVAL && error != ENOSYS)
                fail_errno("rename " + dir.shown(out.name()) + " to", shown_log, error);
            // A file system that cannot swap two names: the log must still
            // have its name, which the new log then takes.
            if (!is_entry(dir, log, r.read))
                refuse_changed(shown_log);
            rename_in(dir, out.name(), log);
            road = Road::renamed;
        }
        if (!is_entry(dir, second.name, second.status))
            refuse_changed(dir.shown(second.name));
        if (r.backup_must_be_new)
            rename_to_new(dir, second.name, r.backup);
        else
            rename_in(dir, second.name, r.backup);
        if (second.copy)
            second.copy->forget();
    } catch (const LogError& e) {
        if (!put_back(dir, r, second, road == Road::swapped, road != Road::none))
            throw LogError(shown_log + " is the new log, but its backup is not kept: " + without_claim(e.what()), e.error());
        throw;
    } catch (...) {
        put_back(dir, r, second, road == Road::swapped, road != Road::none);
        throw;
    }
    // The new log and the backup are in place: what is left to do cannot
    // undo that.
    const std::string done = shown_log + " was replaced and its backup kept";
    if (std::optional<std::string> reason = out.placed())
        say_failed_after(done, "close " + shown_log, *reason);
    // The log's other names: where the new log was, after the swap; the
    // second name where the backup was another name of the log already
    // (a rename between two names of one file does nothing).
    if (road == Road::swapped)
        remove_after(done, dir, out.name(), r.read);
    if (!second.copy)
        remove_after(done, dir, second.name, second.status);
    sync_after(done, dir);
    close_after(done, r.log);
    return done;
}

std::string put_new_log(NewFile& out, InputFile* log, const LogFileNames& names)
{
    if (log) {
        const struct stat now = unchanged_log(*log, out.folder(), names.log_file);
        out.finish(&now, now.st_mode & 07777);
        return replace_log({out, *log, now, names.old_file, names.numbered_backup});
    }
    out.finish(nullptr, fresh_mode());
    Placement placement{&out, true};
    return put_in_place(std::span(&placement, 1));
}

} // namespace logfile
