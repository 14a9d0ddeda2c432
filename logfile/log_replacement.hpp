// How a new log takes the place of the log a run read, keeping that one as
// the backup, with no moment at which the log or its backup is lost: the
// log as it was gets a second name from the descriptor that was read, the
// new log and the log swap names in one step, and what came out must be
// the very file that was read, or they swap back.
#pragma once

#include <sys/stat.h>

#include <string>

#include "files.hpp"
#include "folder.hpp"
#include "log_names.hpp"
#include "new_file.hpp"

namespace logfile {

// The refusal of a run whose log, or a file it made, is no longer what a
// name leads to: "NAME changed while it was being read; nothing was
// replaced".
[[noreturn]] void refuse_changed(const std::string& shown);

// The log as it is now, after the run has read it: refused when another
// process has written to it (its size or modification time differ from
// when it was opened), or when its name in its folder leads elsewhere.
struct stat unchanged_log(const InputFile& log, const Folder& folder, const std::string& file);

// Refuses, before anything is made, a second name of the backup `backup`
// left by an interrupted run that is not the log `log` itself: it may hold
// the only copy of the log as it was before that run. A link or a device
// there is refused as none of the run's.
void refuse_interrupted_backup(const Folder& folder, const std::string& backup, const struct stat& log);
// The same, and fails for a folder or a device at the backup's name, which
// no backup can replace.
void check_backup_name(const Folder& folder, const std::string& backup, const struct stat& log);

struct LogReplacement {
    NewFile& file; // the new log, finished; its target is the log's name
    InputFile& log; // the log as the run read it, still open
    const struct stat& read; // the log as unchanged_log() found it
    std::string backup; // the name the log keeps, in its folder
    bool backup_must_be_new = false; // a numbered backup, which nothing replaces
};

// Puts the new log in the log's place and the log as it was at the
// backup's name, all signals held meanwhile. A failure before the new log
// has its place leaves every file as it was; one after it (removing a
// second name, syncing the folder) is said as "NAME was replaced and its
// backup kept, but could not STEP: reason", and the run ends with exit
// status 1; the log read is closed among those steps. Returns how such a
// line begins, for the steps of the caller's that follow.
std::string replace_log(const LogReplacement& r);

// The tail of every run that makes a log: the new log, complete, gets the
// owner and permission bits of the log that the run read (`log`) and takes
// its place, keeping it at the backup's name; or, with no log read, it is a
// new log, put in place only while no other file has taken the name.
// Returns how a line of a failure after it begins.
std::string put_new_log(NewFile& out, InputFile* log, const LogFileNames& names);

} // namespace logfile
