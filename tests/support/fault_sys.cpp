// The library's system-call layer, with failures on demand (fault.hpp).
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include "fault.hpp"
#include "sys.hpp"

namespace testing_support::fault {

namespace {

// Calls so far of each kind, indexed by the value of Call; call_kinds must therefore match the
// number of enumerators.
std::array<int, call_kinds> seen{};
std::optional<Plan> planned;
bool has_fired = false;
// 0 means that the kind is not made to fail.
std::array<int, call_kinds> every_error{};
std::array<std::function<void()>, call_kinds> every_act{};

// Counts the call; true when it is the one to fail, with errno set.
bool fails(Call call, bool& short_transfer)
{
    short_transfer = false;
    const auto kind = static_cast<std::size_t>(call);
    // Counted before anything else, so failed calls count too. The number is kept in n because an
    // act may make calls of its own and move the counter on.
    const int n = ++seen[kind];
    if (every_act[kind]) {
        // Run from a copy, since the act may call before_every() or count_only() and so replace
        // the stored function while it runs. An act that makes a call of its own kind through this
        // layer sets itself off again unless it disarms first.
        const auto act = every_act[kind];
        act();
    }
    // Comes before the plan: while a kind fails every time, a plan for the same kind is not
    // reached and fired() stays false.
    if (every_error[kind] != 0) {
        errno = every_error[kind];
        return true;
    }
    // Equality makes the plan strike once: with nth 2, the third call runs as usual.
    if (!planned || planned->call != call || planned->nth != n)
        return false;
    // Set for every form of plan, so fired() is also true after a short transfer or a `before`
    // act, where the call itself goes ahead.
    has_fired = true;
    if (planned->before) {
        // Copied because the act may call arm() or count_only(), which replace or destroy the
        // plan. Nothing reads the plan after the act.
        const auto act = planned->before;
        act();
        return false;
    }
    if (planned->out_of_memory)
        throw std::bad_alloc();
    if (planned->short_transfer) {
        // Not a failure: the wrapper still makes the real call, with half the size.
        short_transfer = true;
        return false;
    }
    errno = planned->error;
    return true;
}

// For calls that have no shorter form; a request for a short transfer is dropped.
bool fails(Call call)
{
    bool ignored = false;
    return fails(call, ignored);
}

} // namespace

const char* name(Call call)
{
    // Must keep the order of the enumerators of Call, whose value is the index.
    static const char* const names[] = {"open",   "read",     "write",  "fsync",  "close", "lseek",
                                        "fstat",  "fstatat",  "unlink", "link",   "rename", "readlink",
                                        "pathconf", "fchmod", "fchown", "flock",  "fcntl",  "mmap",
                                        "munmap", "sync_file_range", "writev", "exchange"};
    return names[static_cast<std::size_t>(call)];
}

void arm(const Plan& plan)
{
    // Restarts the count, so nth is relative to this point. What fail_every() and before_every()
    // set stays in force.
    seen = {};
    planned = plan;
    has_fired = false;
}

void fail_every(Call call, int error)
{
    every_error[static_cast<std::size_t>(call)] = error;
}

void before_every(Call call, std::function<void()> act)
{
    every_act[static_cast<std::size_t>(call)] = std::move(act);
}

void count_only()
{
    seen = {};
    planned.reset();
    has_fired = false;
    // Clears the standing failures and acts as well, which arm() does not.
    every_error = {};
    every_act = {};
}

bool fired()
{
    return has_fired;
}

std::array<int, call_kinds> counts()
{
    return seen;
}

} // namespace testing_support::fault

namespace logfile::sys {

using testing_support::fault::Call;
using testing_support::fault::fails;

int openat(int dir, const char* path, int flags, mode_t mode)
{
    // On a planned failure the real call is not made, so nothing is opened or created; the caller
    // sees -1 and the planned errno. Most wrappers below work the same way.
    return fails(Call::open) ? -1 : ::openat(dir, path, flags, mode);
}

ssize_t read(int fd, void* buffer, std::size_t size)
{
    bool half = false;
    if (fails(Call::read, half))
        return -1;
    // Half of 9 bytes is 4. A size of 1 stays 1, because half of it would be 0, and a read that
    // returns 0 means end of file.
    return ::read(fd, buffer, half && size > 1 ? size / 2 : size);
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset)
{
    bool half = false;
    // Shares its counter with read(), so nth counts both in the order they come.
    if (fails(Call::read, half))
        return -1;
    return ::pread(fd, buffer, half && size > 1 ? size / 2 : size, offset);
}

ssize_t write(int fd, const void* data, std::size_t size)
{
    bool half = false;
    if (fails(Call::write, half))
        return -1;
    return ::write(fd, data, half && size > 1 ? size / 2 : size);
}

ssize_t writev(int fd, const iovec* pieces, int count)
{
    bool half = false;
    if (fails(Call::writev, half))
        return -1;
    if (!half)
        return ::writev(fd, pieces, count);
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += pieces[i].iov_len;
    // The first half of the bytes, wherever it ends.
    std::vector<iovec> first(pieces, pieces + count);
    // With pieces of 3 and 9 bytes the total is 12 and 6 may go: the first piece stays whole, the
    // second is cut to 3, and `used` ends at 2. With 10 and 6 the first is cut to 8 and the second
    // is left out. The cuts are made in a copy, as the caller's pieces are const.
    std::size_t left = total > 1 ? total / 2 : total;
    int used = 0;
    for (; used < count && left != 0; ++used) {
        first[static_cast<std::size_t>(used)].iov_len = std::min(left, pieces[used].iov_len);
        left -= first[static_cast<std::size_t>(used)].iov_len;
    }
    return ::writev(fd, first.data(), used);
}

ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset)
{
    return fails(Call::write) ? -1 : ::pwrite(fd, data, size, offset);
}

int fsync(int fd)
{
    return fails(Call::fsync) ? -1 : ::fsync(fd);
}

int close(int fd)
{
    if (fails(Call::close)) {
        // Saved because the real close may set errno itself and hide the planned error.
        const int error = errno;
        ::close(fd); // as on Linux: the descriptor is gone whatever close reports
        errno = error;
        return -1;
    }
    return ::close(fd);
}

off_t lseek(int fd, off_t offset, int whence)
{
    return fails(Call::lseek) ? -1 : ::lseek(fd, offset, whence);
}

int fstat(int fd, struct stat* st)
{
    return fails(Call::fstat) ? -1 : ::fstat(fd, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags)
{
    return fails(Call::fstatat) ? -1 : ::fstatat(dir, path, st, flags);
}

int unlinkat(int dir, const char* path, int flags)
{
    return fails(Call::unlink) ? -1 : ::unlinkat(dir, path, flags);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags)
{
    return fails(Call::link) ? -1 : ::linkat(from_dir, from, to_dir, to, flags);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    return fails(Call::rename) ? -1 : ::renameat(from_dir, from, to_dir, to);
}

int renameat_noreplace(int from_dir, const char* from, int to_dir, const char* to)
{
    // Counted with the plain rename; the exchange below has a kind of its own. With
    // RENAME_NOREPLACE the kernel refuses when the target name exists.
    return fails(Call::rename) ? -1 : ::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

int renameat_exchange(int from_dir, const char* from, int to_dir, const char* to)
{
    return fails(Call::exchange) ? -1 : ::renameat2(from_dir, from, to_dir, to, RENAME_EXCHANGE);
}

ssize_t readlinkat(int dir, const char* path, char* buffer, std::size_t size)
{
    return fails(Call::readlink) ? -1 : ::readlinkat(dir, path, buffer, size);
}

long fpathconf(int fd, int name)
{
    return fails(Call::pathconf) ? -1 : ::fpathconf(fd, name);
}

int fchmod(int fd, mode_t mode)
{
    return fails(Call::fchmod) ? -1 : ::fchmod(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    return fails(Call::fchown) ? -1 : ::fchown(fd, owner, group);
}

int flock(int fd, int operation)
{
    return fails(Call::flock) ? -1 : ::flock(fd, operation);
}

int fcntl(int fd, int command, int argument)
{
    return fails(Call::fcntl) ? -1 : ::fcntl(fd, command, argument);
}

void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset)
{
    // mmap reports failure as MAP_FAILED, not as a null pointer.
    return fails(Call::mmap) ? MAP_FAILED : ::mmap(address, length, protection, flags, fd, offset);
}

int munmap(void* address, std::size_t length)
{
    if (fails(Call::munmap)) {
        const int error = errno;
        ::munmap(address, length); // the window goes all the same: nothing is to leak
        errno = error;
        return -1;
    }
    return ::munmap(address, length);
}

int sync_file_range(int fd, off_t offset, off_t count, unsigned flags)
{
    return fails(Call::sync_file_range) ? -1 : ::sync_file_range(fd, offset, count, flags);
}

} // namespace logfile::sys
