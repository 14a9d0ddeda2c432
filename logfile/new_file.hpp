// A file that a program makes: written under a name of its own, and renamed
// into place only once it is complete and on the disk. Until then it is
// removed when the object goes out of scope or a signal stops the program.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cleanup.hpp"
#include "files.hpp"

namespace logfile {

class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Creates `name`, first removing a file or a link of that name (a
    // directory there fails with EISDIR). The file is created exclusively,
    // so that no link can lead it to another file. Returns 0 or the errno.
    int create(const std::string& name);
    OutputFile& file() { return file_; }
    const std::string& name() const { return name_; }

    // Gives the file the owner and group of `like` (as far as this process
    // may) when asked, and the permission bits `mode`; then writes it out,
    // syncs and closes it.
    void finish(const struct stat* owner_of, mode_t mode);
    // The file has been renamed away from its name, or is to stay there.
    void settle();

private:
    OutputFile file_;
    std::string name_;
    std::optional<cleanup::Removal> removal_;
};

// A file that takes the place of `target` whole: written beside it as
// TARGET.new and renamed over it at the end, so that the target is the old
// file or the complete new one at every moment. A link at the target is
// replaced, never followed.
class Replacement {
public:
    // Returns 0, or the errno for a target that cannot be replaced (EISDIR
    // for a directory) or a new file that cannot be created.
    int create(const std::string& target);
    OutputFile& file() { return new_.file(); }
    const std::string& target() const { return target_; }

    // Gives the new file `mode`, and writes and syncs it.
    void finish(mode_t mode);
    // Renames the finished file over the target. The caller syncs the folder.
    void commit();

private:
    std::string target_;
    NewFile new_;
};

// Finishes the files with `mode` and puts them all in place, or none: until
// the last one is in place, the earlier files keep second names, which a
// failure renames back. Returns the second names that could not be removed
// once all were in place, for the caller to tell of.
std::vector<std::string> commit_together(std::span<Replacement> files, mode_t mode);

// The permission bits that a new file made from `log` gets, as `cp` gives
// them: the log's, less the umask.
mode_t copy_mode(const struct stat& log);
// Those of a new file made from nothing: read and write for all, less the umask.
mode_t fresh_mode();

// True when `name` is the file `log` (the same device and inode), through a
// hard link or a symbolic link.
bool same_file(const std::string& name, const struct stat& log);

// True for the errors of a file system that cannot make hard links.
bool links_unsupported(int error);

// Renames `from` to `to`, or throws why not; before that, `undo` (when
// given) puts back what led up to the rename, as far as it can.
void rename_or_fail(const std::string& from, const std::string& to, const std::function<void()>& undo = {});

// Syncs a folder, so that the renames in it are on the disk.
void sync_directory(const std::string& dir);

} // namespace logfile
