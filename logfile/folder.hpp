// A folder opened once. Every later step of a run that reaches a file in it
// is made relative to this descriptor, so that a name on the way to it that
// another process changes meanwhile cannot lead the step elsewhere.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files.hpp"

namespace logfile {

class Folder {
public:
    Folder() = default;
    Folder(Folder&&) = default;
    Folder& operator=(Folder&&) = default;

    // Opens the folder `path`, as the directory part of a name gives it
    // (empty: the current folder), relative to `base` when given. Its files
    // are shown as `prefix` followed by their names. Returns 0 or the errno.
    int open(const std::string& path, const std::string& prefix, const Folder* base = nullptr);
    // The same folder once more, on a descriptor of its own.
    int reopen(const Folder& other);

    int fd() const { return fd_.get(); }
    // The name a file of the folder is shown by in the program's lines.
    std::string shown(std::string_view file) const;
    const std::string& prefix() const { return prefix_; }

    // What the entry `file` is, a link as itself; nothing when there is no
    // such entry (or the name is too long to be one). Any other failure
    // stops the run: a check that cannot be made never passes.
    std::optional<struct stat> entry(const std::string& file) const;
    // The same for the file that the entry leads to, through links.
    std::optional<struct stat> target(const std::string& file) const;

    // True when the entry `name` is `file`, or a link that leads to it: no
    // output of a program may be its log.
    bool leads_to(const std::string& name, const struct stat& file) const;

    // The entries whose names are `file` ignoring ASCII letter case; those
    // whose names go on past `start`, ignoring case in it.
    std::vector<std::string> names_like(std::string_view file) const;
    std::vector<std::string> names_starting(std::string_view start) const;
    // The logs come from a file system that ignores letter case: `file`
    // when there is an entry of exactly that name; otherwise the one entry
    // that matches it ignoring case; otherwise `file`. Several such entries
    // and no exact one: throws LogError.
    std::string match_letter_case(const std::string& file) const;

    // The longest name the folder takes for a file.
    std::size_t name_max() const;
    // Takes the folder for this run alone; false when another run has it.
    bool lock() const;
    // Puts the folder's renames on the disk.
    void sync() const;

private:
    // The entries that `wanted` takes; a failure to read the folder is told
    // with `file`'s name.
    std::vector<std::string> names_where(std::string_view file,
                                         const std::function<bool(std::string_view)>& wanted) const;

    Descriptor fd_;
    std::string prefix_;
};

// A name as the user typed it: its folder, opened once, and its file part.
// Returns 0 or the errno of the folder's open.
struct TypedName {
    Folder folder;
    std::string file;
};
int open_typed(const std::string& typed, TypedName& out);

// A file as a name on the command line leads to it: the folder it lies in
// and its name there, past any symbolic links, each followed once from the
// folder of the link. `shown` is its name in the program's lines.
struct Located {
    Folder folder;
    std::string file;
    std::string shown;
    bool through_link = false;
    // What the name led to when the first link was followed, for a check
    // that a later open of the name through the kernel finds the same.
    std::optional<struct stat> target;
};

// Follows `file` in `folder` link by link. Returns 0 or the errno of a step
// that failed (ELOOP after too many links); a name that leads nowhere is
// left for the open to report. A link is followed only when it belongs to
// the user running the program, to root (the system's own, as /dev/stdin),
// or to the owner of the file it leads to: one that another user planted to
// lead a run to somebody else's file throws the refusal "NAME is a link of
// another user; nothing was changed".
int locate(Folder folder, const std::string& file, Located& out);

// Opens the file `typed` names for reading, as a program that only reads
// takes it: any stream, links followed by the rule of locate(), the file
// opened the one the links led to. `shown` is its name in the lines.
OpenError open_input(const std::string& typed, InputFile& in, const std::string& shown);

// Opens for writing the device, FIFO or socket that the entry `file`
// leads to (by the rule of locate()), which an output is written into and
// never replaced: the descriptor, or -1 when the entry is none of these
// (a file, a folder, or nothing: the output is made as a new file then).
// Any other failure to open it is returned in `error`.
int open_stream_output(const Folder& folder, const std::string& file, OpenError& error);

// True when the two are one file: the same device and inode.
inline bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace logfile
