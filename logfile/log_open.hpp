// A log as the programs open it from the name the user typed: its folder
// opened once, the name matched regardless of letter case, links followed
// each once, and the file opened for reading.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "backup.hpp"
#include "files.hpp"
#include "folder.hpp"
#include "log_names.hpp"

namespace logfile {

struct OpenedLog {
    Folder typed_folder; // the folder of the name as typed
    std::string typed_file; // the name as typed, matched in that folder
    Located where; // the file itself, past any link
    InputFile file;

    // The name as typed and matched, as the messages of a failed open show it.
    std::string named() const { return typed_folder.shown(typed_file); }
};

// Opens the log `typed` (a directory part, when there is one, then the file's
// name with its extension). Returns why it cannot be read, or no failure.
OpenError open_log(const std::string& typed, OpenedLog& out);

// Takes the log for this run alone. False when another run has it, or had
// it and has put a new file in its place meanwhile.
bool lock_log(const OpenedLog& log);
// The line for a log or folder that another run has: "NAME is in use by
// another program".
std::string in_use(const std::string& shown);

// The names of the log's new file and backup, made of the base name as typed
// (or, for a log named through a link, of the file's own base) with the
// extensions, matched regardless of letter case in the log's folder; the
// backup's name as `backup` chooses it. A backup that is a log of the
// other version than `log_version` (the log's) is kept: the run's backup
// then takes the next numbered name.
LogFileNames names_beside(const OpenedLog& log, const std::string& typed_base, std::string_view new_ext,
                          std::string_view old_ext, BackupControl backup, int log_version);

// Where a file that a run makes beside its log may not go, since writes to
// the one would go over the other: a name that is the log itself, or leads
// to it through a link, or that is another of the run's outputs (the same
// name in the same folder, or one that leads to the same file).
enum class OutputClash { none, is_the_log, is_another_output };
struct OutputPlace {
    const Folder* folder;
    std::string file;
};
OutputClash output_clash(const OutputPlace& place, const struct stat& log, std::span<const OutputPlace> others = {});

// Another log in `folder` whose name is `base` with ".BIN" in any letter
// case (not `log` itself): the names made of the base (its backup, its
// report) are its too, since each is matched regardless of case. Its name
// as shown, or nothing.
std::optional<std::string> other_log_named(const Folder& folder, const std::string& base, const struct stat& log);

// Takes the log for a run that replaces it: the log is locked, and its new
// and backup names are its own. False, with the line that says why printed,
// when another run has the log or the names belong to another file.
bool take_for_replacement(const OpenedLog& log, const LogFileNames& names);

} // namespace logfile
