/*
 * Looks up and opens files relative to an open folder descriptor, so a folder renamed meanwhile
 * does not send later calls elsewhere. Folder examines names with or without following links and
 * can match them in another letter case. locate() walks a chain of links by hand under an
 * ownership rule; open_input() and open_stream_output() run it before opening by the original
 * name, then compare what they opened with what was examined. Folder's lookups throw on unexpected
 * system errors, while the opening functions return them for the caller to report.
 */
#include "folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "console.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "sys.hpp"

namespace logfile {

// A relative path starts at `base`, or at the working directory without one. The prefix is set
// first, so shown() uses the new one even after a failed open.
int Folder::open(const std::string& path, const std::string& prefix, const Folder* base)
{
    prefix_ = prefix;
    const int fd = sys::openat(base ? base->fd() : AT_FDCWD, path.empty() ? "." : path.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    fd_ = Descriptor(fd);
    return 0;
}

// Opening "." through the other's descriptor reaches the same folder even if its path now leads
// elsewhere, and gives a descriptor with a lifetime of its own.
int Folder::reopen(const Folder& other)
{
    return open(".", other.prefix_, &other);
}


std::string Folder::shown(std::string_view file) const
{
    return console::shown_name(prefix_, file);
}

// Does not follow a link, so one that leads nowhere still counts as an entry. Failures other than
// a missing name throw, so that no caller takes an unreadable folder for a free name.
std::optional<struct stat> Folder::entry(const std::string& file) const
{
    struct stat st {};
    if (sys::fstatat(fd(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return st;
    // A name longer than the folder takes names nothing there.
    if (errno != ENOENT && errno != ENAMETOOLONG)
        fail_errno("examine", shown(file), errno);
    return std::nullopt;
}

std::optional<struct stat> Folder::target(const std::string& file) const
{
    struct stat st {};
    if (sys::fstatat(fd(), file.c_str(), &st, 0) == 0)
        return st;
    // A link that leads nowhere leads to no file.
    if (errno != ENOENT && errno != ENAMETOOLONG)
        fail_errno("examine", shown(file), errno);
    return std::nullopt;
}

bool Folder::leads_to(const std::string& name, const struct stat& file) const
{
    const std::optional<struct stat> st = target(name);
    return st && same_file(*st, file);
}

std::vector<std::string> Folder::names_like(std::string_view file) const
{
    return names_where(file, [&](std::string_view name) { return same_ignoring_case(name, file); });
}

std::vector<std::string> Folder::names_starting(std::string_view start) const
{
    return names_where(start, [&](std::string_view name) {
        // The name must be longer than `start`, so `start` itself is not listed.
        return name.size() > start.size() && same_ignoring_case(name.substr(0, start.size()), start);
    });
}

std::vector<std::string> Folder::names_where(std::string_view file, const std::function<bool(std::string_view)>& wanted) const
{
    // closedir() closes the descriptor given to fdopendir(), so the listing needs one of its own;
    // a new open also starts at the first entry.
    const int fd = sys::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail_errno("read the folder of", shown(file), errno);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        // The close may change errno, so it is saved first. fd is still ours to close, as
        // fdopendir() takes it over only when it succeeds.
        const int error = errno;
        sys::close(fd);
        fail_errno("read the folder of", shown(file), error);
    }
    std::vector<std::string> names;
    for (;;) {
        // readdir() returns null both at the end and on failure. Only an errno cleared before each
        // call tells the two apart.
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e)
            break;
        if (wanted(e->d_name))
            names.emplace_back(e->d_name);
    }
    if (errno != 0)
        fail_errno("read the folder of", shown(file), errno);
    return names;
}

// An exact match wins without a scan. Otherwise a single match in other letter case is taken: for
// "log", finding only "LOG" returns that, finding both "LOG" and "Log" throws, and finding neither
// returns "log" unchanged.
std::string Folder::match_letter_case(const std::string& file) const
{
    if (file.empty() || entry(file))
        return file;
    const std::vector<std::string> matches = names_like(file);
    if (matches.size() > 1)
        fail("cannot choose among several files named " + shown(file) + " in other letter case");
    return matches.empty() ? file : matches.front();
}

std::size_t Folder::name_max() const
{
    // fpathconf() gives -1 both for an error and for no limit, and sets errno only for the error.
    errno = 0;
    const long most = sys::fpathconf(fd(), _PC_NAME_MAX);
    if (most < 0 && errno != 0)
        fail_errno("examine the folder", prefix_.empty() ? "." : prefix_, errno);
    return most < 0 ? NAME_MAX : static_cast<std::size_t>(most); // no limit: the common one
}

// Does not wait: false means the lock is held elsewhere. It goes when the folder's descriptor is
// closed, so this Folder must live as long as the work it guards.
bool Folder::lock() const
{
    if (sys::flock(fd(), LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK)
        fail_errno("lock the folder", prefix_.empty() ? "." : prefix_, errno);
    return false;
}

void Folder::sync() const
{
    // Some file systems cannot sync a folder; their renames are as durable
    // as they get.
    if (sys::fsync(fd()) != 0 && errno != EINVAL)
        fail_errno("sync the folder", prefix_.empty() ? "." : prefix_, errno);
}

namespace {

// The rule of locate(): the link `link` (as lstat gives it) that leads to
// `target` (or nowhere).
bool may_follow(const struct stat& link, const std::optional<struct stat>& target)
{
    // For user 1000, a link of user 1001 is followed to a file of user 1001, but refused when it
    // leads to a file of user 1002 or nowhere.
    const uid_t me = ::geteuid();
    return link.st_uid == me || link.st_uid == 0 || (target && target->st_uid == link.st_uid);
}

// Unlike Folder::target(), this takes every failure for no file and does not throw.
std::optional<struct stat> followed(int dir, const std::string& file)
{
    struct stat st {};
    if (sys::fstatat(dir, file.c_str(), &st, 0) != 0)
        return std::nullopt;
    return st;
}

// A file kind that is written into as a stream, never replaced.
bool is_stream(mode_t mode)
{
    return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

} // namespace

int open_typed(const std::string& typed, TypedName& out)
{
    const auto [dir, file] = split_path(typed);
    out.file = file;
    // Without a folder in the typed name the prefix stays empty, while open() uses "." as the
    // path.
    return out.folder.open(std::string(dir), std::string(dir));
}

// On success out.folder and out.file name the end of the chain, and out.target keeps the file that
// the first link led to.
int locate(Folder folder, const std::string& file, Located& out)
{
    out.folder = std::move(folder);
    out.file = file;
    out.shown = out.folder.shown(file);
    out.through_link = false;
    out.target.reset();
    for (int hops = 0;; ++hops) {
        struct stat st {};
        // A name that cannot be examined also ends the walk with 0, so the caller must find out
        // whether the file exists.
        if (sys::fstatat(out.folder.fd(), out.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        // Forty links are followed and a further one gives ELOOP, which ends a ring of links.
        if (hops == 40)
            return ELOOP;
        const std::optional<struct stat> target = followed(out.folder.fd(), out.file);
        if (hops == 0)
            out.target = target;
        if (!may_follow(st, target))
            refuse(out.shown + " is a link of another user; nothing was changed");
        char text[PATH_MAX];
        const ssize_t n = sys::readlinkat(out.folder.fd(), out.file.c_str(), text, sizeof text);
        if (n < 0)
            return errno;
        // readlinkat() cuts a long path without an error, so a full array may hold only part of
        // it.
        if (static_cast<std::size_t>(n) == sizeof text)
            return ENAMETOOLONG;
        const std::string to(text, static_cast<std::size_t>(n));
        const auto [dir, name] = split_path(to);
        const std::string shown = console::shown_name(to.starts_with('/') ? "" : out.folder.prefix(), to);
        // Taking the name off the end leaves the next folder's prefix: logs/old/a.log gives
        // logs/old/.
        const std::string prefix = shown.substr(0, shown.size() - name.size());
        Folder next;
        // A relative link starts at the folder that holds it, so out.folder must stay in place
        // until the next one is open.
        if (int error = dir.empty() ? next.reopen(out.folder) : next.open(std::string(dir), prefix, &out.folder))
            return error;
        out.folder = std::move(next);
        // A link whose text ends in a slash has no last name and stands for the folder itself.
        out.file = name.empty() ? "." : std::string(name);
        out.shown = shown;
        out.through_link = true;
    }
}

OpenError open_input(const std::string& typed, InputFile& in, const std::string& shown)
{
    const auto [dir, file] = split_path(typed);
    Folder folder;
    if (int error = folder.open(std::string(dir), std::string(dir)))
        return OpenError::of(error);
    const std::string name = file.empty() ? "." : std::string(file);
    // The links are looked at one by one; the kernel then follows them,
    // where some (those of /proc/self/fd) have no path to walk.
    Located where;
    // locate() uses up the folder it is given, and `folder` is still needed for the open and the
    // check after it.
    Folder start;
    if (int error = start.reopen(folder))
        return OpenError::of(error);
    if (int error = locate(std::move(start), name, where))
        return OpenError::of(error);
    if (OpenError e = in.open(folder.fd(), name, shown, InputFile::Kind::any_stream))
        return e;
    // What was opened is what was looked at: a link put there meanwhile, or
    // one that leads elsewhere now, was not looked at.
    const std::optional<struct stat> expected = where.through_link ? where.target : folder.entry(name);
    // A file that is gone by now counts as changed too.
    if (!expected || !same_file(*expected, in.status()))
        refuse(shown + " changed while it was being opened; nothing was read");
    return {};
}

// A result of -1 with no error set means the name is not a stream and can be handled as an
// ordinary file; with an error set, a stream could not be opened.
int open_stream_output(const Folder& folder, const std::string& file, OpenError& error)
{
    error = {};
    const std::optional<struct stat> target = followed(folder.fd(), file);
    if (!target || !is_stream(target->st_mode))
        return -1;
    Located where;
    Folder start;
    if (int e = start.reopen(folder)) {
        error = OpenError::of(e);
        return -1;
    }
    if (int e = locate(std::move(start), file, where)) {
        error = OpenError::of(e);
        return -1;
    }
    // Without O_CREAT, a stream that has vanished is not replaced by a new regular file. O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = sys::openat(folder.fd(), file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = OpenError::of(errno);
        return -1;
    }
    Descriptor opened(fd);
    struct stat st {};
    if (sys::fstat(fd, &st) != 0) {
        error = OpenError::of(errno);
        return -1;
    }
    if (!same_file(st, *target) || !is_stream(st.st_mode))
        refuse(folder.shown(file) + " changed while it was being opened; nothing was written");
    // The caller now owns the descriptor and must close it; get() would return a number that
    // `opened` closes on the way out.
    return opened.release();
}

} // namespace logfile
