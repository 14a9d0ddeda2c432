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

namespace {

// A name of the run's own for a file whose second name would be too long
// for its folder: short, and unlikely to be any other file's.
std::string unique_name()
{
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 9> random{};
    if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) != static_cast<ssize_t>(random.size())) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 20);
        for (unsigned char& c : random) {
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
            c = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string name = ".zq-";
    for (unsigned char c : random)
        name += letters[c % (sizeof letters - 1)];
    return name;
}

// A failure on the way that does not stop the run, said in its line.
void say_failed(const std::string& what, const std::string& shown, int error)
{
    console::print(console::Stream::err, "%s: cannot %s %s: %s\n", program_name(), what.c_str(), shown.c_str(),
                   std::strerror(error));
    console::note_failure();
}

// Removes the entry `name` if it still is `file`; a failure is said.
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

// True for the errors of a file system, or a rule of the system, that lets
// no hard link be made here.
bool no_link_here(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV;
}

} // namespace

void refuse_changed(const std::string& shown)
{
    refuse(shown + " changed while it was being read; nothing was replaced");
}

struct stat unchanged_log(const InputFile& log, const Folder& folder, const std::string& file)
{
    struct stat now {};
    if (sys::fstat(log.fd(), &now) != 0)
        fail_errno("examine", log.name(), errno);
    const struct stat& then = log.status();
    const std::optional<struct stat> named = folder.entry(file);
    if (!same_file(now, then) || now.st_size != then.st_size || now.st_mtim.tv_sec != then.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != then.st_mtim.tv_nsec || !named || !same_file(*named, now))
        refuse_changed(log.name());
    return now;
}

NewFile::~NewFile()
{
    if (!removal_)
        return;
    file_ = OutputFile(); // closed first
    remove_if_still(*folder_, name_, status_);
}

OpenError NewFile::create(const Folder& folder, const std::string& target, const std::string& name)
{
    folder_ = &folder;
    target_ = target;
    const std::optional<struct stat> earlier = folder.entry(target);
    if (earlier && S_ISDIR(earlier->st_mode))
        return OpenError::of(EISDIR); // nothing can take a folder's place
    const bool fits = name.size() <= folder.name_max();
    for (int tries = 0; tries < 100; ++tries) {
        const std::string tried = fits ? name : unique_name();
        cleanup::Deferred deferred; // the file is made and registered for removal in one step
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
            if (there && sys::unlinkat(folder.fd(), tried.c_str(), 0) != 0 && errno != ENOENT)
                return OpenError::of(errno);
            continue;
        }
        Descriptor opened(fd);
        if (sys::fstat(fd, &status_) != 0) {
            const int error = errno;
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

void NewFile::finish(const struct stat* owner_of, mode_t mode)
{
    const std::string shown = folder_->shown(name_);
    // Only root may give a file away; others keep it as theirs.
    if (owner_of && sys::fchown(file_.fd(), owner_of->st_uid, owner_of->st_gid) != 0 && errno != EPERM)
        fail_errno("set the owner of", shown, errno);
    if (sys::fchmod(file_.fd(), mode) != 0)
        fail_errno("set the permissions of", shown, errno);
    // The file stays open until it has its place: while it is, no other
    // file can have its inode, so its name leads to it only if it is there.
    file_.sync();
}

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

void NewFile::placed()
{
    removal_.reset();
    // Synced and in place: a failing close changes nothing of that, and
    // is said.
    try {
        file_.close();
    } catch (const LogError& e) {
        console::print(console::Stream::err, "%s\n", e.what());
        console::note_failure();
    }
}

void check_backup_name(const Folder& folder, const std::string& backup, const struct stat& log)
{
    const std::optional<struct stat> earlier = folder.entry(backup);
    if (earlier && S_ISDIR(earlier->st_mode))
        fail_errno("remove", folder.shown(backup), EISDIR);
    refuse_interrupted_backup(folder, backup, log);
}

void refuse_interrupted_backup(const Folder& folder, const std::string& backup, const struct stat& log)
{
    const std::string second = beside(backup, ".new");
    const std::optional<struct stat> st = folder.entry(second);
    if (st && !same_file(*st, log))
        refuse(folder.shown(second) + " is the log as it was before an interrupted run; rename it to " +
               folder.shown(backup) + " or move it away");
}

// One run of put_in_place, with what it has done so far, to undo.
class Placing {
public:
    explicit Placing(std::span<Placement> placements)
        : placements_(placements), kept_(placements.size())
    {
    }

    void run()
    {
        try {
            for (std::size_t i = 0; i < placements_.size(); ++i)
                keep_earlier(i);
            while (placed_ < placements_.size()) {
                NewFile& f = *placements_[placed_].file;
                f.check_still_there();
                if (placements_[placed_].must_be_new)
                    rename_to_new(f.folder(), f.name(), f.target());
                else
                    rename(f.folder(), f.name(), f.target());
                ++placed_;
                f.placed();
            }
            for (std::size_t i = 0; i < placements_.size(); ++i) {
                if (!placements_[i].backup.empty() && kept_[i].kept)
                    keep_as_backup(i);
            }
        } catch (...) {
            undo();
            throw;
        }
        // Every file has its place: the earlier ones that go, go.
        for (std::size_t i = 0; i < placements_.size(); ++i) {
            if (placements_[i].backup.empty() && kept_[i].kept && !kept_[i].copy)
                remove_if_still(folder(i), kept_[i].name, kept_[i].status);
        }
        for (const Leftover& l : leftovers_)
            remove_if_still(*l.folder, l.name, l.status);
        for (std::size_t i = 0; i < placements_.size(); ++i) {
            if (i == 0 || &folder(i) != &folder(i - 1))
                folder(i).sync();
        }
    }

private:
    // The earlier file of a target, under a second name while the new
    // files take their places.
    struct Kept {
        bool kept = false;
        std::string name;
        struct stat status {};
        std::unique_ptr<NewFile> copy; // where the file system gives no links
    };

    void keep_earlier(std::size_t i)
    {
        const Folder& dir = folder(i);
        const Placement& p = placements_[i];
        const std::string& target = p.file->target();
        const std::optional<struct stat> earlier = dir.entry(target);
        if (p.earlier && (!earlier || !same_file(*earlier, *p.earlier)))
            refuse_changed(dir.shown(target));
        if (p.must_be_new && earlier)
            refuse(dir.shown(target) + " was made by another program meanwhile; nothing was replaced");
        // A single file whose earlier one goes needs nothing to undo.
        if (!earlier || (p.backup.empty() && placements_.size() == 1))
            return;
        Kept& k = kept_[i];
        k.status = *earlier;
        const std::string wanted = p.backup.empty() ? beside(target, ".was") : beside(p.backup, ".new");
        const bool fits = wanted.size() <= dir.name_max();
        for (int tries = 0; tries < 100; ++tries) {
            const std::string name = fits && tries == 0 ? wanted : unique_name();
            if (sys::linkat(dir.fd(), target.c_str(), dir.fd(), name.c_str(), 0) == 0) {
                k.kept = true;
                k.name = name;
                const std::optional<struct stat> st = dir.entry(name);
                if (!st || !same_file(*st, *earlier)) {
                    // The target was changed between the look and the link:
                    // the link is this run's own, to whatever came there.
                    k.kept = false;
                    if (sys::unlinkat(dir.fd(), name.c_str(), 0) != 0)
                        say_failed("remove", dir.shown(name), errno);
                    refuse_changed(dir.shown(target));
                }
                return;
            }
            const int error = errno;
            if (error == EEXIST && tries == 0 && fits) {
                const std::optional<struct stat> there = dir.entry(name);
                if (p.backup.empty()) {
                    // A band log kept aside by an interrupted run: made again
                    // from the log, it goes once the new files are in place.
                    if (there)
                        leftovers_.push_back({&dir, name, *there});
                    continue;
                }
                if (there && same_file(*there, *earlier)) {
                    k.kept = true; // the log's own second name, left by an interrupted run
                    k.name = name;
                    return;
                }
                refuse_interrupted_backup(dir, p.backup, *earlier);
                refuse_changed(dir.shown(name));
            }
            if (error == EEXIST)
                continue;
            if (no_link_here(error) && S_ISREG(earlier->st_mode)) {
                copy_earlier(i, name);
                return;
            }
            fail_errno("keep " + dir.shown(target) + " as", dir.shown(name), error);
        }
        fail_errno("keep " + dir.shown(target) + " as", dir.shown(wanted), EEXIST);
    }

    // The earlier file's bytes in a new file of their own, synced, with its
    // owner and permission bits.
    void copy_earlier(std::size_t i, const std::string& name)
    {
        const Folder& dir = folder(i);
        Kept& k = kept_[i];
        const std::string& target = placements_[i].file->target();
        InputFile in;
        if (OpenError e = in.open(dir.fd(), target, dir.shown(target)))
            fail("cannot read " + dir.shown(target) + " to keep it: " + e.reason());
        if (!same_file(in.status(), k.status))
            refuse_changed(dir.shown(target));
        auto copy = std::make_unique<NewFile>();
        if (OpenError e = copy->create(dir, target, name))
            fail("cannot create " + dir.shown(name) + ": " + e.reason());
        std::array<std::uint8_t, 64 * 1024> block;
        for (std::size_t n; (n = in.read(block)) > 0;)
            copy->file().write(Bytes(block).first(n));
        copy->finish(&k.status, k.status.st_mode & 07777);
        in.close();
        k.kept = true;
        k.name = copy->name();
        k.status = copy->status_;
        k.copy = std::move(copy);
    }

    void keep_as_backup(std::size_t i)
    {
        const Folder& dir = folder(i);
        Kept& k = kept_[i];
        const std::string& backup = placements_[i].backup;
        const std::optional<struct stat> st = dir.entry(k.name);
        if (!st || !same_file(*st, k.status))
            refuse_changed(dir.shown(k.name));
        if (placements_[i].backup_must_be_new)
            rename_to_new(dir, k.name, backup);
        else
            rename(dir, k.name, backup);
        if (k.copy)
            k.copy->forget();
        // A rename between two names of one file does nothing: the backup
        // was another name of the log already, and the second name stays.
        remove_if_still(dir, k.name, k.status);
        k.kept = false;
    }

    // A rename that refuses a target that is there.
    static void rename_to_new(const Folder& dir, const std::string& from, const std::string& to)
    {
        if (sys::renameat_noreplace(dir.fd(), from.c_str(), dir.fd(), to.c_str()) == 0)
            return;
        const int error = errno;
        if (error == EEXIST)
            refuse(dir.shown(to) + " was made by another program meanwhile; nothing was replaced");
        // A file system that cannot rename so: a look just before.
        if ((error == EINVAL || error == ENOSYS) && !dir.entry(to)) {
            rename(dir, from, to);
            return;
        }
        fail_errno("rename " + dir.shown(from) + " to", dir.shown(to), error);
    }

    static void rename(const Folder& dir, const std::string& from, const std::string& to)
    {
        if (sys::renameat(dir.fd(), from.c_str(), dir.fd(), to.c_str()) != 0)
            fail_errno("rename " + dir.shown(from) + " to", dir.shown(to), errno);
    }

    // Every target back to its earlier file, as far as that can be done;
    // what cannot is said.
    void undo()
    {
        for (std::size_t j = placed_; j-- > 0;) {
            const Folder& dir = folder(j);
            const std::string& target = placements_[j].file->target();
            Kept& k = kept_[j];
            if (k.kept) {
                if (sys::renameat(dir.fd(), k.name.c_str(), dir.fd(), target.c_str()) != 0)
                    say_failed("put back " + dir.shown(target) + " from", dir.shown(k.name), errno);
                else if (k.copy)
                    k.copy->forget();
                k.kept = false;
            } else if (!had_earlier(j)) {
                if (sys::unlinkat(dir.fd(), target.c_str(), 0) != 0)
                    say_failed("remove", dir.shown(target), errno);
            }
        }
        placed_ = 0;
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            Kept& k = kept_[i];
            if (k.kept && !k.copy)
                remove_if_still(folder(i), k.name, k.status);
            k.kept = false;
            k.copy.reset(); // a copy goes with its object
        }
        leftovers_.clear();
    }

    bool had_earlier(std::size_t j) const
    {
        return kept_[j].status.st_ino != 0 || kept_[j].status.st_dev != 0;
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
    std::size_t placed_ = 0;
    std::vector<Leftover> leftovers_;
};

void put_in_place(std::span<Placement> placements)
{
    if (placements.empty())
        return;
    cleanup::Deferred deferred;
    Placing(placements).run();
}

namespace {

mode_t less_umask(mode_t mode)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode & ~mask;
}

} // namespace

mode_t copy_mode(const struct stat& log)
{
    return less_umask(log.st_mode & 0777);
}

mode_t fresh_mode()
{
    return less_umask(0666);
}

} // namespace logfile
