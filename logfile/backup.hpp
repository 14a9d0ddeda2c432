// How the log that a run replaces is kept, chosen as GNU's programs choose
// their backups: NAME.OLD, or numbered ones that are never replaced.
#pragma once

#include <optional>
#include <string>

#include "folder.hpp"

namespace logfile {

enum class BackupControl {
    simple, // NAME.OLD, the earlier one replaced
    numbered, // NAME.OLD.~1~, NAME.OLD.~2~, ...
    existing, // numbered where the log has numbered ones, otherwise simple
};

// The control that --backup's `value` names (a word, or a start of one that
// names one control: simple or never, numbered or t, existing or nil), or
// for --backup alone (nullptr) the one VERSION_CONTROL names, existing when
// it names none. "none" and "off" are refused: no log is replaced without
// a backup. Returns why a value is refused, or nothing.
std::optional<std::string> take_backup_control(const char* value, BackupControl& control);

// The backup's name: `simple` (NAME.OLD as the folder has it), or past the
// highest number that any NAME.OLD.~N~ of the folder has, in any letter
// case, the next one, in the letter case of that highest one.
std::string backup_name(const Folder& folder, const std::string& simple, BackupControl control);

} // namespace logfile
