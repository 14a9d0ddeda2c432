// The names of a log's files: how they are formed from what the user types.
#pragma once

#include <string>
#include <string_view>


namespace logfile {

// The extensions of a log's files, as the programs that upper-case names
// give them (lift and sink keep the letter case typed: ".bin" ...), and of
// bandrule's report.
inline constexpr std::string_view log_extension = ".BIN";
inline constexpr std::string_view new_extension = ".NEW";
inline constexpr std::string_view old_extension = ".OLD";
inline constexpr std::string_view report_extension = ".TMR";

// A name cut after its last '/': the directory part (empty, or ending in
// '/') and the file part.
struct PathParts {
    std::string_view directory;
    std::string_view file;
};
PathParts split_path(std::string_view name);

// The base name of a log's files: the file part cut at its first '.' after
// any leading dots and, when asked, upper-cased (ASCII only). The directory
// part of a name, when there is one, stays as typed.
std::string log_base_name(std::string_view argument, bool upper_case);

// A log's name typed whole, extension and all (a reply to a prompt): upper-cased,
// with ".BIN" appended unless it holds ".BIN" already.
std::string typed_log_name(std::string_view typed);

// ASCII upper case; every other byte stays.
std::string upper_ascii(std::string_view text);
bool same_ignoring_case(std::string_view a, std::string_view b);

// A log's three files in its folder: the log, the new log written beside it
// and the backup of the log as it was; each shown as the folder's prefix
// followed by the name.
struct LogFileNames {
    std::string directory; // the folder as the names are shown: empty, or ending in '/'
    std::string log_file;
    std::string new_file;
    std::string old_file;
    bool numbered_backup = false; // old_file is NAME.OLD.~N~, which must be new
    // NAME.OLD (this name) holds a log of the other version than the log's:
    // kept, and the run's backup numbered instead.
    std::string kept_backup;
    unsigned kept_backup_version = 0;

    std::string log_name() const { return shown(log_file); }
    std::string new_name() const { return shown(new_file); }
    std::string old_name() const { return shown(old_file); }

private:
    std::string shown(const std::string& file) const;
};

} // namespace logfile
