// A new log written beside the one it is to replace.
#pragma once

#include <sys/types.h>

#include "files.hpp"
#include "log_names.hpp"

namespace logfile {

// Puts the new log in the place of the log and keeps the log as the backup,
// so that `log_name` holds a complete log at every moment: the old backup is
// removed, the log gets a second name `old_name` (a hard link, or a rename
// where the file system has no links), `new_name` is renamed over
// `log_name`, and the directory is synced. Throws LogError on a failure.
void replace_log(const LogFileNames& names);

// The new file at `new_name`. Unless committed or kept, it is removed when
// the object goes out of scope, so a failed run leaves no partial log.
class NewLog {
public:
    NewLog() = default;
    NewLog(const NewLog&) = delete;
    NewLog& operator=(const NewLog&) = delete;
    ~NewLog();

    // Returns 0 or the errno of the failure.
    int create(const std::string& new_name);
    OutputFile& file() { return file_; }

    // Writes out and syncs the new log, gives it the permission bits `mode`
    // and replaces the log with it.
    void commit(const LogFileNames& names, mode_t mode);

    // Closes the new file and leaves it where it is.
    void keep();

private:
    OutputFile file_;
    bool settled_ = true;
};

} // namespace logfile
