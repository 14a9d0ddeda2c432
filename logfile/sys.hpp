// The system calls that the programs make to files, in one place. The
// library links the plain ones (sys.cpp); the fault-injection tests link
// their own implementation instead, which can fail any chosen call or act
// as another process would just before it.
#pragma once

#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/types.h>

#include <cstddef>

namespace logfile::sys {

int openat(int dir, const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset);
ssize_t write(int fd, const void* data, std::size_t size);
ssize_t writev(int fd, const iovec* pieces, int count);
ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset);
int fsync(int fd);
int close(int fd);
off_t lseek(int fd, off_t offset, int whence);
int fstat(int fd, struct stat* st);
int fstatat(int dir, const char* path, struct stat* st, int flags);
int unlinkat(int dir, const char* path, int flags);
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int renameat(int from_dir, const char* from, int to_dir, const char* to);
// A rename that fails with EEXIST where `to` is there already.
int renameat_noreplace(int from_dir, const char* from, int to_dir, const char* to);
// Swaps the two names' files in one step; EINVAL where the file system
// cannot.
int renameat_exchange(int from_dir, const char* from, int to_dir, const char* to);
ssize_t readlinkat(int dir, const char* path, char* buffer, std::size_t size);
long fpathconf(int fd, int name);
int fchmod(int fd, mode_t mode);
int fchown(int fd, uid_t owner, gid_t group);
int flock(int fd, int operation);
int fcntl(int fd, int command, int argument = 0);
void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset);
int munmap(void* address, std::size_t length);
int sync_file_range(int fd, off_t offset, off_t count, unsigned flags);

} // namespace logfile::sys
