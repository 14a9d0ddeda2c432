#include "new_log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "log_error.hpp"
#include "sys.hpp"

namespace logfile {

namespace {

void rename_or_fail(const std::string& from, const std::string& to)
{
    if (sys::rename(from.c_str(), to.c_str()) != 0)
        fail_errno("rename " + from + " to", to, errno);
}

} // namespace

void replace_log(const LogFileNames& names)
{
    struct stat st {};
    if (sys::lstat(names.old_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        fail_errno("remove", names.old_name, EISDIR);

    // The log keeps a second name until the new log has its place and the
    // backup can take it over, so that a failure at any step can put every
    // name back as it was.
    const std::string second_name = names.old_name + ".new";
    if (sys::unlink(second_name.c_str()) != 0 && errno != ENOENT)
        fail_errno("remove", second_name, errno);
    if (sys::link(names.log_name.c_str(), second_name.c_str()) == 0) {
        if (sys::rename(names.new_name.c_str(), names.log_name.c_str()) != 0) {
            int error = errno;
            sys::unlink(second_name.c_str());
            fail_errno("rename " + names.new_name + " to", names.log_name, error);
        }
        if (sys::rename(second_name.c_str(), names.old_name.c_str()) != 0) {
            int error = errno;
            sys::rename(second_name.c_str(), names.log_name.c_str()); // the log as it was, back in its place
            fail_errno("rename " + second_name + " to", names.old_name, error);
        }
        // A rename between two names of one file does nothing: the backup
        // was a link to the log already, and the second name is left over.
        sys::unlink(second_name.c_str());
    } else if (links_unsupported(errno)) {
        rename_or_fail(names.log_name, names.old_name);
        if (sys::rename(names.new_name.c_str(), names.log_name.c_str()) != 0) {
            int error = errno;
            // Put the log back under its own name before reporting.
            sys::rename(names.old_name.c_str(), names.log_name.c_str());
            fail_errno("rename " + names.new_name + " to", names.log_name, error);
        }
    } else {
        fail_errno("keep a backup of " + names.log_name + " as", names.old_name, errno);
    }
    sync_directory(directory_of(names.log_name));
}

void NewLog::commit(const LogFileNames& names, const struct stat& log)
{
    new_.finish(&log, log.st_mode & 07777);
    replace_log(names);
    new_.settle();
}

void NewLog::keep()
{
    new_.file().close();
    new_.settle();
}

} // namespace logfile
