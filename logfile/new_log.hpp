// A new log written beside the one it is to replace.
#pragma once

#include <sys/stat.h>

#include "log_names.hpp"
#include "new_file.hpp"

namespace logfile {

// Puts the new log in the place of the log and keeps the log as the backup,
// so that `log_name` holds a complete log and `old_name` the previous
// backup or the log as it was, at every moment: the log gets a second name
// beside it (a hard link, or a rename where the file system has no links),
// which is renamed over `old_name`; then `new_name` is renamed over
// `log_name` and the directory is synced. Throws LogError on a failure.
void replace_log(const LogFileNames& names);

// The new file at `new_name`. Unless committed or kept, it is removed when
// the object goes out of scope, so a failed run leaves no partial log.
class NewLog {
public:
    // Returns 0 or the errno of the failure.
    int create(const std::string& new_name) { return new_.create(new_name); }
    OutputFile& file() { return new_.file(); }

    // Writes out and syncs the new log, gives it the owner, group and
    // permission bits of the log and replaces the log with it.
    void commit(const LogFileNames& names, const struct stat& log);

    // Closes the new file and leaves it where it is.
    void keep();

private:
    NewFile new_;
};

} // namespace logfile
