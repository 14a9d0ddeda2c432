// A log as the programs open it from the name the user typed: its folder
// opened once, the name matched regardless of letter case, links followed
// each once, and the file opened for reading.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "files.hpp"
#include "folder.hpp"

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

// Another log in the log's folder whose name is `base` with ".BIN" in any
// letter case: its new and backup names are the log's, since each is matched
// regardless of case. Its name as shown, or nothing.
std::optional<std::string> other_log_of_the_names(const OpenedLog& log, const std::string& base);

} // namespace logfile
