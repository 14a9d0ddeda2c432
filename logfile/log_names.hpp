// The names of a log's files, as the user types them and as they are found.
#pragma once

#include <string>
#include <string_view>

namespace logfile {

struct LogFileNames {
    std::string log_name; // the log to be rewritten
    std::string new_name; // the new log, written beside it
    std::string old_name; // the backup of the log as it was
};

// The argument without its extension: the directory part (up to and
// including the last '/') stays as typed; the file part is cut at its first
// '.' after any leading dots and, when asked, upper-cased (ASCII only).
std::string log_base_name(std::string_view argument, bool upper_case);

// ASCII upper case; every other byte stays.
std::string upper_ascii(std::string_view text);

// The logs come from a file system that ignores letter case. Returns
// `formed` if a file of exactly that name exists; otherwise the one entry of
// its directory that matches it ignoring ASCII case; otherwise `formed`.
// Several such entries and no exact one: throws LogError.
std::string match_letter_case(const std::string& formed);

// The directory that holds the named file, for syncing it: "." for a name
// without '/'.
std::string directory_of(const std::string& name);

} // namespace logfile
