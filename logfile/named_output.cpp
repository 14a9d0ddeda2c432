/*
 * Sorts a typed name into a stream to write at once or a folder and file name for a new file.
 */
#include "named_output.hpp"

#include "log_names.hpp"

namespace logfile {

OpenError NamedOutput::find(const std::string& typed)
{
    const auto [dir, file] = split_path(typed);
    shown_ = typed;
    if (int error = typed_folder_.open(std::string(dir), std::string(dir)))
        return OpenError::of(error);
    // A name such as "dir/" has no file part, so "." stands for the folder itself.
    const std::string name = file.empty() ? "." : std::string(file);
    OpenError error;
    if (const int fd = open_stream_output(typed_folder_, name, error); fd >= 0) {
        stream_.adopt(fd, typed);
        return {};
    }
    if (error)
        return error;
    Folder start;
    if (int e = start.reopen(typed_folder_))
        return OpenError::of(e);
    if (int e = locate(std::move(start), name, where_))
        return OpenError::of(e);
    return {};
}

} // namespace logfile
