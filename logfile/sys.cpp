/*
 * Passes each call straight to the system and hands back its result, with errno as the call left
 * it, so short counts, EINTR and errors are the caller's to handle. The leading :: is needed:
 * without it, a call to a function of the same name would find the one in this namespace, itself.
 */
#include "sys.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace logfile::sys {

int openat(int dir, const char* path, int flags, mode_t mode)
{
    // The system looks at `mode` only when `flags` asks for a file to be made (O_CREAT,
    // O_TMPFILE), so it can be passed every time.
    return ::openat(dir, path, flags, mode);
}

ssize_t read(int fd, void* buffer, std::size_t size)
{
    return ::read(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset)
{
    return ::pread(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* data, std::size_t size)
{
    return ::write(fd, data, size);
}

ssize_t writev(int fd, const iovec* pieces, int count)
{
    return ::writev(fd, pieces, count);
}

ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset)
{
    return ::pwrite(fd, data, size, offset);
}

int fsync(int fd)
{
    return ::fsync(fd);
}

int close(int fd)
{
    // On Linux the descriptor is released even when this fails with EINTR: a second try could
    // close a file opened since by another thread.
    return ::close(fd);
}

off_t lseek(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

int fstat(int fd, struct stat* st)
{
    return ::fstat(fd, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags)
{
    return ::fstatat(dir, path, st, flags);
}

int unlinkat(int dir, const char* path, int flags)
{
    return ::unlinkat(dir, path, flags);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags)
{
    return ::linkat(from_dir, from, to_dir, to, flags);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    return ::renameat(from_dir, from, to_dir, to);
}

int renameat_noreplace(int from_dir, const char* from, int to_dir, const char* to)
{
    // The check for `to` and the rename are one step in the kernel, so a file that another process
    // makes there in between is not replaced.
    return ::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

int renameat_exchange(int from_dir, const char* from, int to_dir, const char* to)
{
    return ::renameat2(from_dir, from, to_dir, to, RENAME_EXCHANGE);
}

ssize_t readlinkat(int dir, const char* path, char* buffer, std::size_t size)
{
    return ::readlinkat(dir, path, buffer, size);
}

long fpathconf(int fd, int name)
{
    // A limit that does not exist gives -1 too, with errno unchanged.
    return ::fpathconf(fd, name);
}

int fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int flock(int fd, int operation)
{
    return ::flock(fd, operation);
}

int fcntl(int fd, int command, int argument)
{
    return ::fcntl(fd, command, argument);
}

void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset)
{
    // A failure is MAP_FAILED, not null.
    return ::mmap(address, length, protection, flags, fd, offset);
}

int munmap(void* address, std::size_t length)
{
    return ::munmap(address, length);
}

int sync_file_range(int fd, off_t offset, off_t count, unsigned flags)
{
    // Deals with data pages only, not the file's metadata, so it does not replace fsync.
    return ::sync_file_range(fd, offset, count, flags);
}

} // namespace logfile::sys
