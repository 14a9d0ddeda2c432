#include "new_log.hpp"


#include <cerrno>

#include "log_error.hpp"
#include "sys.hpp"

namespace logfile {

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
        rename_or_fail(names.new_name, names.log_name, [&] { sys::unlink(second_name.c_str()); });
        rename_or_fail(second_name, names.old_name, [&] {
            sys::rename(second_name.c_str(), names.log_name.c_str()); // the log as it was, back in its place
        });
        // A rename between two names of one file does nothing: the backup
        // was a link to the log already, and the second name is left over.
        sys::unlink(second_name.c_str());
    } else if (links_unsupported(errno)) {
        rename_or_fail(names.log_name, names.old_name);
        // Where the new log cannot take its place, the log goes back to its own name.
        rename_or_fail(names.new_name, names.log_name,
                       [&] { sys::rename(names.old_name.c_str(), names.log_name.c_str()); });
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
