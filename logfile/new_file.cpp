/*
 * Makes files under passing names and moves them to their targets by rename. A NewFile is created,
 * written through its file(), finished and then renamed; until placed() or forget() is called, its
 * destructor removes it. put_in_place() does this for a group: the earlier files are first kept
 * under second names, then each new file is renamed, and a failure on the way puts the earlier
 * ones back. Once all have their places, failures of the remaining steps are only said. Before
 * removing a name, most steps check that it still leads to the file they mean.
 */
#include "new_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "console.hpp"
#include "log_error.hpp"
#include "sys.hpp"

namespace logfile {

// Gives ".zq-" and nine characters, 13 in all. It does not look whether the name is taken; callers
// make the name in a way that fails with EEXIST and then ask for another.
std::string unique_name()
{
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 9> random{};
    // GRND_NONBLOCK makes the call fail rather than wait when the system has no random bytes
    // ready; the clock and the process number then make do.
    if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) != static_cast<ssize_t>(random.size())) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 20);
        for (unsigned char& c : random) {
            // One step of a linear congruential generator, wrapping on overflow. The top byte is
            // taken because the low bits of such a generator repeat after short periods.
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
            c = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string name = ".zq-";
    // The size of the array counts its closing zero, so the division is by 36: byte 200 gives 200
    // % 36 = 20, the letter "u".
    for (unsigned char c : random)
        name += letters[c % (sizeof letters - 1)];
    return name;
}

namespace {

// A failure on the way that does not stop the run, said in its line.
void say_failed(const std::string& what, const std::string& shown, int error)
{
    console::print(console::Stream::err, "%s: cannot %s %s: %s\n", program_name(), what.c_str(), shown.c_str(),
                   std::strerror(error));
    console::note_failure();
}

} // namespace

// The line starts with `what` and not with the program's name, as in "A.BIN was put in place, but
// could not close A.BIN: reason". It does not throw, so the caller goes on to its next step.
void say_failed_after(const std::string& what, const std::string& step, const std::string& reason)
{
    console::print(console::Stream::err, "%s, but could not %s: %s\n", what.c_str(), step.c_str(), reason.c_str());
    console::note_failure();
}

// Removes `name` only while it still leads to `file`. A name already gone is no failure, whether
// it is missed by the look or by the removal.
void remove_after(const std::string& what, const Folder& dir, const std::string& name, const struct stat& file)
{
    struct stat st {};
    if (sys::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            say_failed_after(what, "remove " + dir.shown(name), std::strerror(errno));
        return;
    }
    if (same_file(st, file) && sys::unlinkat(dir.fd(), name.c_str(), 0) != 0 && errno != ENOENT)
        say_failed_after(what, "remove " + dir.shown(name), std::strerror(errno));
}

// A failed sync is caught here, since throwing would report as failed a run whose files are
// already in place. An error that carries no number is shown as EIO.
void sync_after(const std::string& what, const Folder& dir)
{
    try {
        dir.sync();
    } catch (const LogError& e) {
        say_failed_after(what, "sync the folder " + (dir.prefix().empty() ? std::string(".") : dir.prefix()),
                         std::strerror(e.error() ? e.error() : EIO));
    }
}

void close_after(const std::string& what, InputFile& in)
{
    try {
        in.close();
    } catch (const LogError& e) {
        say_failed_after(what, "close " + in.name(), std::strerror(e.error() ? e.error() : EIO));
    }
}

// The same steps as remove_after(), for use where nothing has been put in place: the line said on
// failure makes no claim that it has.
void remove_if_still(const Folder& folder, const std::string& name, const struct stat& file)
{
    struct stat st {};
    if (sys::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            say_failed("remove", folder.shown(name), errno);
        return;
    }
    if (same_file(st, file) && sys::unlinkat(folder.fd(), name.c_str(), 0) != 0 && errno != ENOENT)
        say_failed("remove", folder.shown(name), errno);
}

// The errors of linkat() after which a copy can stand in for the hard link: links not supported or
// not permitted, too many links to the file, or another file system. Any other error, such as a
// full disk, is left to the caller to report.
bool no_link_here(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV;
}

// `st` has to describe the entry itself and not what it leads to, or the first test could never
// find a link. A regular file passes, and the caller decides what becomes of it.
void refuse_foreign_second_name(const Folder& folder, const std::string& name, const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        refuse(folder.shown(name) + " is a symbolic link, not a file of this program; remove it");
    if (!S_ISREG(st.st_mode))
        refuse(folder.shown(name) + " is not a file of this program; remove it");
}

NewFile::~NewFile()
{
    // Empty before create() succeeds and after placed() or forget(): the name is then no longer
    // this object's to remove.
    if (!removal_)
        return;
    file_ = OutputFile(); // closed first
    remove_if_still(*folder_, name_, status_);
}

// Makes an empty file called `name` in `folder`, meant for `target`, which is not touched. Only a
// pointer to the folder is kept, so the folder must outlive this object.
OpenError NewFile::create(const Folder& folder, const std::string& target, const std::string& name)
{
    folder_ = &folder;
    target_ = target;
    // Looked at before anything is made, so that a target that cannot be replaced is refused
    // without leaving a file behind.
    const std::optional<struct stat> earlier = folder.entry(target);
    if (earlier && S_ISDIR(earlier->st_mode))
        return OpenError::of(EISDIR); // nothing can take a folder's place
    if (earlier && !is_file_or_link(earlier->st_mode))
        return {OpenError::Why::not_regular_file};
    // A name too long for the folder gives way to a made-up one. The two cases treat EEXIST
    // differently: a made-up name is simply changed, while the given one is cleared and tried
    // again.
    const bool fits = name.size() <= folder.name_max();
    for (int tries = 0; tries < 100; ++tries) {
        const std::string tried = fits ? name : unique_name();
        cleanup::Deferred deferred; // the file is made and registered for removal in one step
        // O_EXCL ensures that the file is new and this run's own. With mode 0600 other users
        // cannot open it while it is being written; finish() sets the final bits.
        const int fd = sys::openat(folder.fd(), tried.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            if (error != EEXIST)
                return OpenError::of(error);
            if (!fits)
                continue;
            // Left by an earlier run: a file that never took its place.
            const std::optional<struct stat> there = folder.entry(tried);
            if (there && S_ISDIR(there->st_mode))
                return OpenError::of(EISDIR);
            if (there && !is_file_or_link(there->st_mode))
                return {OpenError::Why::not_regular_file};
            if (there && sys::unlinkat(folder.fd(), tried.c_str(), 0) != 0 && errno != ENOENT)
                return OpenError::of(errno);
            // Tries the same name again, now that it is free. Should another process keep making
            // it, the loop ends after 100 tries with EEXIST.
            continue;
        }
        Descriptor opened(fd);
        // This status identifies the file in later checks. It is taken while the file is empty, so
        // its size and times do not describe the finished file.
        if (sys::fstat(fd, &status_) != 0) {
            const int error = errno;
            // Closes the descriptor. The error was saved above because closing and unlinking may
            // change errno, and the name is removed here because it is not yet registered for
            // removal.
            opened = Descriptor();
            sys::unlinkat(folder.fd(), tried.c_str(), 0);
            return OpenError::of(error);
        }
        name_ = tried;
        removal_.emplace(folder.fd(), tried, status_);
        file_.adopt_new(opened.release(), folder.shown(tried));
        return {};
    }
    return OpenError::of(EEXIST);
}

// Call it once all content is written and before the rename, so that the target never leads to a
// file that is unsynced or still has mode 0600. With `owner_of` null the file keeps the owner it
// was made with.
void NewFile::finish(const struct stat* owner_of, mode_t mode)
{
    const std::string shown = folder_->shown(name_);
    // Only root may give a file away; others keep it as theirs.
    if (owner_of && sys::fchown(file_.fd(), owner_of->st_uid, owner_of->st_gid) != 0 && errno != EPERM)
        fail_errno("set the owner of", shown, errno);
    // Comes after the owner, since a change of owner can clear the set-user-ID and set-group-ID
    // bits.
    if (sys::fchmod(file_.fd(), mode) != 0)
        fail_errno("set the permissions of", shown, errno);
    // The file stays open until it has its place: while it is, no other
    // file can have its inode, so its name leads to it only if it is there.
    file_.sync();
}

// Gives the file up without removing it: whatever name it has now stays.
void NewFile::forget()
{
    removal_.reset();
    file_ = OutputFile();
}

void NewFile::check_still_there() const
{
    const std::optional<struct stat> st = folder_->entry(name_);
    if (!st || !same_file(*st, status_))
        refuse(folder_->shown(name_) + " changed while it was being written; nothing was replaced");
}

// To be called after the rename. The removal is dropped first, and a failed close is returned as
// its reason rather than thrown, for the caller to say in its own line.
std::optional<std::string> NewFile::placed()
{
    removal_.reset();
    // Synced and in place: a failing close changes nothing of that.
    try {
        file_.close();
    } catch (const LogError& e) {
        return std::strerror(e.error() ? e.error() : EIO);
    }
    return std::nullopt;
}

// The copy takes its owner and permission bits from `like`. It is still registered for removal
// when returned, so a caller that wants it to stay must call forget().
std::unique_ptr<NewFile> copy_of(const Folder& folder, const std::string& target, const std::string& name, int from,
                                 const std::string& from_shown, const struct stat& like)
{
    auto copy = std::make_unique<NewFile>();
    if (OpenError e = copy->create(folder, target, name))
        fail("cannot create " + folder.shown(name) + ": " + e.reason());
    copy_bytes(from, from_shown, 0, std::nullopt, copy->file());
    copy->finish(&like, like.st_mode & 07777);
    return copy;
}

void rename_in(const Folder& dir, const std::string& from, const std::string& to)
{
    if (sys::renameat(dir.fd(), from.c_str(), dir.fd(), to.c_str()) != 0)
        fail_errno("rename " + dir.shown(from) + " to", dir.shown(to), errno);
}

// The check and the rename are one step in the kernel, so a file that appears at `to` is refused
// and not replaced.
void rename_to_new(const Folder& dir, const std::string& from, const std::string& to)
{
    if (sys::renameat_noreplace(dir.fd(), from.c_str(), dir.fd(), to.c_str()) == 0)
        return;
    const int error = errno;
    if (error == EEXIST)
        refuse(dir.shown(to) + " was made by another program meanwhile; nothing was replaced");
    // A file system that cannot rename so: a look just before.
    if ((error == EINVAL || error == ENOSYS) && !dir.entry(to)) {
        rename_in(dir, from, to);
        return;
    }
    fail_errno("rename " + dir.shown(from) + " to", dir.shown(to), error);
}

namespace {

// The names of the placed files, for the line of a failure after them.
std::string placed_names(std::span<Placement> placements)
{
    std::string names;
    // Three files give "A, B and C were put in place", and one gives "A was put in place".
    for (std::size_t i = 0; i < placements.size(); ++i) {
        if (i > 0)
            names += i + 1 == placements.size() ? " and " : ", ";
        names += placements[i].file->folder().shown(placements[i].file->target());
    }
    return names + (placements.size() == 1 ? " was" : " were") + " put in place";
}

// One run of put_in_place, with what it has done so far, to undo.
class Placing {
public:
    explicit Placing(std::span<Placement> placements)
        : placements_(placements), kept_(placements.size())
    {
    }

    std::string run()
    {
        try {
            // Each earlier file is kept before the first rename, so a failure in this loop finds
            // all targets untouched.
            for (std::size_t i = 0; i < placements_.size(); ++i)
                keep_earlier(i);
            while (placed_ < placements_.size()) {
                NewFile& f = *placements_[placed_].file;
                f.check_still_there();
                if (placements_[placed_].must_be_new)
                    rename_to_new(f.folder(), f.name(), f.target());
                else
                    rename_in(f.folder(), f.name(), f.target());
                // Counted only after the rename has succeeded, so undo() handles exactly the
                // targets that were replaced.
                ++placed_;
            }
        } catch (...) {
            undo();
            throw;
        }
        // Every file has its place: what is left to do cannot undo that.
        const std::string done = placed_names(placements_);
        for (Placement& p : placements_) {
            if (std::optional<std::string> reason = p.file->placed())
                say_failed_after(done, "close " + p.file->folder().shown(p.file->target()), *reason);
        }
        for (std::size_t i = 0; i < placements_.size(); ++i) {
            if (std::optional<SecondName>& second = kept_[i].second) {
                // The second name goes whether it is a link or a copy. A copy is then told to
                // forget its name, as there is nothing left for its destructor to remove.
                remove_after(done, folder(i), second->name, second->status);
                if (second->copy)
                    second->copy->forget();
            }
        }
        for (const Leftover& l : leftovers_)
            remove_after(done, *l.folder, l.name, l.status);
        // Folders are compared by address, and only with the one before: placements in A, A, B
        // sync A once and B once, while A, B, A sync A twice.
        for (std::size_t i = 0; i < placements_.size(); ++i) {
            if (i == 0 || &folder(i) != &folder(i - 1))
                sync_after(done, folder(i));
        }
        return done;
    }

private:
    // The earlier file of a target, under a second name while the new
    // files take their places.
    struct Kept {
        struct stat status {};
        bool had_earlier = false;
        std::optional<SecondName> second;
    };

    void keep_earlier(std::size_t i)
    {
        const Folder& dir = folder(i);
        const Placement& p = placements_[i];
        const std::string& target = p.file->target();
        const std::optional<struct stat> earlier = dir.entry(target);
        // Refuses early, before any file has moved. rename_to_new() tests again at the rename
        // itself, as a file may appear in between.
        if (p.must_be_new && earlier)
            refuse(dir.shown(target) + " was made by another program meanwhile; nothing was replaced");
        Kept& k = kept_[i];
        k.had_earlier = earlier.has_value();
        // A single file whose earlier one goes needs nothing to undo.
        if (!earlier || placements_.size() == 1)
            return;
        k.status = *earlier;
        const std::string wanted = beside(target, ".was");
        const bool fits = wanted.size() <= dir.name_max();
        for (int tries = 0; tries < 100; ++tries) {
            const std::string name = fits && tries == 0 ? wanted : unique_name();
            // Without AT_SYMLINK_FOLLOW a target that is a symbolic link is itself linked, so it
            // can be put back as the link it was.
            if (sys::linkat(dir.fd(), target.c_str(), dir.fd(), name.c_str(), 0) == 0) {
                k.second = SecondName{name, *earlier, nullptr};
                const std::optional<struct stat> st = dir.entry(name);
                if (!st || !same_file(*st, *earlier)) {
                    // The target was changed between the look and the link:
                    // the link is this run's own, to whatever came there.
                    k.second.reset();
                    if (sys::unlinkat(dir.fd(), name.c_str(), 0) != 0)
                        say_failed("remove", dir.shown(name), errno);
                    refuse(dir.shown(target) + " changed while it was being replaced; nothing was replaced");
                }
                return;
            }
            const int error = errno;
            if (error == EEXIST && tries == 0 && fits) {
                // A file kept aside by an interrupted run: made again from
                // the log, it goes once the new files are in place.
                if (const std::optional<struct stat> there = dir.entry(name)) {
                    refuse_foreign_second_name(dir, name, *there);
                    leftovers_.push_back({&dir, name, *there});
                }
                // The next try uses a made-up name, so the file left by the earlier run is not
                // overwritten.
                continue;
            }
            if (error == EEXIST)
                continue;
            // Only a regular file can be kept as a copy; a symbolic link that cannot be linked
            // ends in the failure below.
            if (no_link_here(error) && S_ISREG(earlier->st_mode)) {
                copy_earlier(i, name);
                return;
            }
            fail_errno("keep " + dir.shown(target) + " as", dir.shown(name), error);
        }
        fail_errno("keep " + dir.shown(target) + " as", dir.shown(wanted), EEXIST);
    }

    void copy_earlier(std::size_t i, const std::string& name)
    {
        const Folder& dir = folder(i);
        Kept& k = kept_[i];
        const std::string& target = placements_[i].file->target();
        InputFile in;
        if (OpenError e = in.open(dir.fd(), target, dir.shown(target)))
            fail("cannot read " + dir.shown(target) + " to keep it: " + e.reason());
        // The target is opened by name again, so it must still be the file that keep_earlier()
        // looked at; otherwise the copy would hold something else.
        if (!same_file(in.status(), k.status))
            refuse(dir.shown(target) + " changed while it was being replaced; nothing was replaced");
        std::unique_ptr<NewFile> copy = copy_of(dir, target, name, in.fd(), in.name(), k.status);
        in.close();
        // The members are initialised from left to right, so the name and status are read before
        // `copy` is moved away.
        k.second = SecondName{copy->name(), copy->status(), std::move(copy)};
    }

    // Every target back to its earlier file, as far as that can be done;
    // what cannot is said. A name is only put back over a file this run
    // placed, from one that is still the earlier file.
    void undo()
    {
        // Runs backwards over the placed files: with placed_ at 2 it visits 1, then 0, and at 0 it
        // does nothing.
        for (std::size_t j = placed_; j-- > 0;) {
            const Folder& dir = folder(j);
            NewFile& f = *placements_[j].file;
            const std::string& target = f.target();
            Kept& k = kept_[j];
            const std::optional<struct stat> now = dir.entry(target);
            // Another program has put its own file here since, and that one must not be
            // overwritten.
            if (!now || !same_file(*now, f.status())) {
                console::print(console::Stream::err, "%s: %s is no longer the file this run put there; left as it is\n",
                               program_name(), dir.shown(target).c_str());
                console::note_failure();
                continue;
            }
            if (k.second) {
                const std::optional<struct stat> second = dir.entry(k.second->name);
                if (!second || !same_file(*second, k.second->status)) {
                    console::print(console::Stream::err, "%s: cannot put back %s: %s is no longer its earlier file\n",
                                   program_name(), dir.shown(target).c_str(), dir.shown(k.second->name).c_str());
                    console::note_failure();
                } else if (sys::renameat(dir.fd(), k.second->name.c_str(), dir.fd(), target.c_str()) != 0) {
                    say_failed("put back " + dir.shown(target) + " from", dir.shown(k.second->name), errno);
                } else if (k.second->copy) {
                    // The rename has made the copy the target's file again, so it must no longer
                    // be removed with its object.
                    k.second->copy->forget();
                }
                k.second.reset();
            } else if (!k.had_earlier) {
                // There was no file here before the run, so removing the new one restores that
                // state.
                if (sys::unlinkat(dir.fd(), target.c_str(), 0) != 0)
                    say_failed("remove", dir.shown(target), errno);
            }
        }
        placed_ = 0;
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            Kept& k = kept_[i];
            // For a target not yet replaced, the link is only an extra name of a file still in its
            // place.
            if (k.second && !k.second->copy)
                remove_if_still(folder(i), k.second->name, k.second->status);
            k.second.reset(); // a copy goes with its object
        }
        // Only the list is emptied: after a failure the files kept aside by an earlier run stay in
        // the folder.
        leftovers_.clear();
    }

    // A band log kept aside by an interrupted run, to go at the end.
    struct Leftover {
        const Folder* folder;
        std::string name;
        struct stat status;
    };

    const Folder& folder(std::size_t i) const { return placements_[i].file->folder(); }

    std::span<Placement> placements_;
    std::vector<Kept> kept_;
    // How many placements, from the first on, have been renamed to their targets.
    std::size_t placed_ = 0;
    std::vector<Leftover> leftovers_;
};

} // namespace

std::string put_in_place(std::span<Placement> placements)
{
    if (placements.empty())
        return "";
    // Lasts until the whole run is over, including undo() and the removal of copies.
    cleanup::Deferred deferred;
    return Placing(placements).run();
}

namespace {

mode_t less_umask(mode_t mode)
{
    // The mask can only be read by setting another, so it is set to 0 and put back at once. With a
    // mask of 022, mode 0666 becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode & ~mask;
}

} // namespace

// Takes the log's read, write and execute bits without its set-ID and sticky bits, and less the
// mask: 04755 under a mask of 027 gives 0750.
mode_t copy_mode(const struct stat& log)
{
    return less_umask(log.st_mode & 0777);
}

mode_t fresh_mode()
{
    return less_umask(0666);
}

} // namespace logfile
