// A log of either version as the programs that only read one open it: by a
// file's name or by a log's name as the other programs take it, from any
// stream; and its header, as version 8 holds it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "files.hpp"
#include "folder.hpp"
#include "log_v8.hpp"

namespace logfile {

// Opens the file a name stands for: the name itself when there is such a
// file, else the log of that base name (NAME for NAME.BIN). Only reading,
// it takes any stream and follows links. `name` becomes the name shown.
OpenError open_any_log(const std::string& typed, InputFile& in, std::string& name);

struct AnyHeader {
    int version; // as its mark says, or as forced: 7 or 8
    std::size_t size; // of a header of that version
    std::size_t read; // of its bytes there were: fewer than `size` for no log at all
    LogHeaderV8 header; // as version 8 holds it (a version 7 one converted up)
};

// Reads the header of a log at the start of `in`; `forced` reads it as that
// version whatever its mark says.
AnyHeader read_any_header(InputFile& in, std::optional<int> forced);
// For a header cut short, "PROGRAM: NAME: not a log (N bytes, shorter than
// a header)" on standard error.
void say_not_a_log(const std::string& shown, const AnyHeader& h);

// A regular file of the size of a version 7 log: 398 + 37 × n bytes.
bool has_version7_size(const struct stat& st);

// The version of the log that the open file is: 8 when it passes the
// version test, 7 when it fails it and is a file whose size is that of a
// version 7 log (398 + 37 × n bytes); nothing for any other file. Where it
// is read from is left as it was.
std::optional<int> log_version(const InputFile& in);
// The same for the entry `file` of `folder`, itself and not through a
// link; nothing where there is none.
std::optional<int> log_version_of(const Folder& folder, const std::string& file);

} // namespace logfile
