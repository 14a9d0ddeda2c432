// Which version of the log a file is, as the programs tell it: by the
// version 8 mark, or by the size of a version 7 log.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "files.hpp"
#include "folder.hpp"

namespace logfile {

// A regular file of the size of a version 7 log: 398 + 37 × n bytes.
bool has_version7_size(const struct stat& st);

// The version of the log that the open file is: 8 when it passes the
// version test, 7 when it fails it and is a file whose size is that of a
// version 7 log; nothing for any other file. Where it is read from is left
// as it was.
std::optional<int> log_version(const InputFile& in);
// The same for the entry `file` of `folder`, itself and not through a
// link; nothing where there is none.
std::optional<int> log_version_of(const Folder& folder, const std::string& file);

} // namespace logfile
