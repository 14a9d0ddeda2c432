#include "new_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "log_error.hpp"
#include "log_names.hpp"

namespace logfile {

NewFile::~NewFile()
{
    if (removal_) {
        file_ = OutputFile();
        ::unlink(name_.c_str());
    }
}

int NewFile::create(const std::string& name)
{
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (::unlink(name.c_str()) != 0)
            return errno;
    }
    name_ = name;
    removal_.emplace(name);
    if (int error = file_.create(name)) {
        removal_.reset();
        return error;
    }
    return 0;
}

void NewFile::finish(const struct stat* owner_of, mode_t mode)
{
    // Only root may give a file away; others keep it as theirs.
    if (owner_of && ::fchown(file_.fd(), owner_of->st_uid, owner_of->st_gid) != 0 && errno != EPERM)
        fail_errno("set the owner of", name_, errno);
    if (::fchmod(file_.fd(), mode) != 0)
        fail_errno("set the permissions of", name_, errno);
    file_.sync();
    file_.close();
}

void NewFile::settle()
{
    removal_.reset();
}

int Replacement::create(const std::string& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;
    target_ = target;
    return new_.create(target + ".new");
}

void Replacement::finish(mode_t mode)
{
    new_.finish(nullptr, mode);
}

void Replacement::commit()
{
    if (::rename(new_.name().c_str(), target_.c_str()) != 0)
        fail_errno("rename " + new_.name() + " to", target_, errno);
    new_.settle();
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

bool same_file(const std::string& name, const struct stat& log)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && st.st_dev == log.st_dev && st.st_ino == log.st_ino;
}

void sync_directory(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail_errno("open directory", dir, errno);
    // Some file systems cannot sync a directory; their renames are as
    // durable as they get.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        int error = errno;
        ::close(fd);
        fail_errno("sync directory", dir, error);
    }
    if (::close(fd) != 0)
        fail_errno("close directory", dir, errno);
}

} // namespace logfile
