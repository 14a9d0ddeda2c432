#include "new_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "log_error.hpp"

namespace logfile {

namespace {

bool links_unsupported(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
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

} // namespace

void replace_log(const LogFileNames& names)
{
    if (::unlink(names.old_name.c_str()) != 0 && errno != ENOENT)
        fail_errno("remove", names.old_name, errno);

    if (::link(names.log_name.c_str(), names.old_name.c_str()) == 0) {
        if (::rename(names.new_name.c_str(), names.log_name.c_str()) != 0)
            fail_errno("rename " + names.new_name + " to", names.log_name, errno);
    } else if (links_unsupported(errno)) {
        if (::rename(names.log_name.c_str(), names.old_name.c_str()) != 0)
            fail_errno("rename " + names.log_name + " to", names.old_name, errno);
        if (::rename(names.new_name.c_str(), names.log_name.c_str()) != 0) {
            int error = errno;
            // Put the log back under its own name before reporting.
            ::rename(names.old_name.c_str(), names.log_name.c_str());
            fail_errno("rename " + names.new_name + " to", names.log_name, error);
        }
    } else {
        fail_errno("keep a backup of " + names.log_name + " as", names.old_name, errno);
    }
    sync_directory(directory_of(names.log_name));
}

NewLog::~NewLog()
{
    if (!settled_) {
        std::string name = file_.name();
        file_ = OutputFile();
        ::unlink(name.c_str());
    }
}

int NewLog::create(const std::string& new_name)
{
    int error = file_.create(new_name);
    settled_ = error != 0;
    return error;
}

void NewLog::commit(const LogFileNames& names, mode_t mode)
{
    if (::fchmod(file_.fd(), mode) != 0)
        fail_errno("set the permissions of", file_.name(), errno);
    file_.sync();
    file_.close();
    replace_log(names);
    settled_ = true;
}

void NewLog::keep()
{
    file_.close();
    settled_ = true;
}

} // namespace logfile
