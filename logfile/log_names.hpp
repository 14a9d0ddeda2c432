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

// A name cut after its last '/': the directory part (empty, or ending in
// '/') and the file part.
struct PathParts {
    std::string_view directory;
    std::string_view file;
};
PathParts split_path(std::string_view name);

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

// The name of one of a log's files: the base name with the extension, as
// found in its folder regardless of letter case (match_letter_case).
std::string log_file_name(const std::string& base_name, std::string_view extension);

// The log's name for a name typed whole, extension and all: the directory
// part as typed, the file part upper-cased, with ".BIN" appended unless it
// holds ".BIN" already. Not matched against the folder.
std::string typed_log_name(std::string_view typed);

// The directory that holds the named file, for syncing it: "." for a name
// without '/'.
std::string directory_of(const std::string& name);

} // namespace logfile
