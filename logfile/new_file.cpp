#include "new_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "log_error.hpp"
#include "log_names.hpp"
#include "sys.hpp"

namespace logfile {

bool links_unsupported(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

NewFile::~NewFile()
{
    if (removal_) {
        file_ = OutputFile();
        sys::unlink(name_.c_str());
    }
}

int NewFile::create(const std::string& name)
{
    struct stat st {};
    if (sys::lstat(name.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (sys::unlink(name.c_str()) != 0)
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
    if (owner_of && sys::fchown(file_.fd(), owner_of->st_uid, owner_of->st_gid) != 0 && errno != EPERM)
        fail_errno("set the owner of", name_, errno);
    if (sys::fchmod(file_.fd(), mode) != 0)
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
    if (sys::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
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
    rename_or_fail(new_.name(), target_);
    new_.settle();
}

std::vector<std::string> commit_together(std::span<Replacement> files, mode_t mode)
{
    for (Replacement& r : files)
        r.finish(mode);

    // The earlier file of each name, under a second name while the new ones
    // are put in place; empty where there was none, or where the file system
    // has no links to keep it by.
    std::vector<std::string> earlier(files.size());
    std::vector<bool> existed(files.size());
    auto forget_earlier = [&] {
        for (const std::string& name : earlier) {
            if (!name.empty())
                sys::unlink(name.c_str());
        }
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st {};
        if (sys::lstat(files[i].target().c_str(), &st) != 0)
            continue;
        existed[i] = true;
        const std::string second = files[i].target() + ".was";
        sys::unlink(second.c_str());
        if (sys::link(files[i].target().c_str(), second.c_str()) != 0) {
            const int error = errno;
            if (links_unsupported(error))
                continue;
            forget_earlier();
            fail_errno("keep " + files[i].target() + " as", second, error);
        }
        earlier[i] = second;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            files[i].commit();
        } catch (const LogError&) {
            for (std::size_t j = 0; j < i; ++j) {
                if (!earlier[j].empty())
                    sys::rename(earlier[j].c_str(), files[j].target().c_str());
                else if (!existed[j])
                    sys::unlink(files[j].target().c_str());
                earlier[j].clear();
            }
            forget_earlier();
            throw;
        }
    }
    std::vector<std::string> left_over;
    for (const std::string& name : earlier) {
        if (!name.empty() && sys::unlink(name.c_str()) != 0 && errno != ENOENT)
            left_over.push_back(name);
    }
    return left_over;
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
    return sys::stat(name.c_str(), &st) == 0 && st.st_dev == log.st_dev && st.st_ino == log.st_ino;
}

void rename_or_fail(const std::string& from, const std::string& to, const std::function<void()>& undo)
{
    if (sys::rename(from.c_str(), to.c_str()) == 0)
        return;
    const int error = errno;
    if (undo)
        undo();
    fail_errno("rename " + from + " to", to, error);
}

void sync_directory(const std::string& dir)
{
    int fd = sys::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail_errno("open directory", dir, errno);
    // Some file systems cannot sync a directory; their renames are as
    // durable as they get.
    if (sys::fsync(fd) != 0 && errno != EINVAL) {
        int error = errno;
        sys::close(fd);
        fail_errno("sync directory", dir, error);
    }
    if (sys::close(fd) != 0)
        fail_errno("close directory", dir, errno);
}

} // namespace logfile
