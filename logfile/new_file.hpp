// A file that a program makes, and how it takes the place of a name: it is
// written under a second name of its own in the target's folder and renamed
// into place only once it is complete and on the disk. Until then it is
// removed when the object goes out of scope or a signal stops the program.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cleanup.hpp"
#include "files.hpp"
#include "folder.hpp"

namespace logfile {

// The name that a file about to take the place of `target`, or the file
// that had it, goes by meanwhile: the target followed by the suffix.
inline std::string beside(const std::string& target, std::string_view suffix)
{
    return target + std::string(suffix);
}

class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // Removes the file unless it has been put in place; a removal that
    // fails is said, and the run then ends with exit status 1.
    ~NewFile();

    // Creates the file that is to take the name `target` of `folder`, under
    // `name`, or under a short name of the run's own where `name` is longer
    // than the folder takes. It is created exclusively, so that no link can
    // lead it to another file. What an earlier run left at `name` (a new
    // file that never took its place, or a link) is removed first; a
    // directory there, or at the target, fails with EISDIR.
    OpenError create(const Folder& folder, const std::string& target, const std::string& name);

    OutputFile& file() { return file_; }
    const Folder& folder() const { return *folder_; }
    const std::string& target() const { return target_; }
    // Its own name, until it has its place.
    const std::string& name() const { return name_; }

    // Gives the file the owner and group of `owner_of` when asked (as far as
    // this process may), and the permission bits `mode`; then writes it out
    // and syncs it. It is closed once it has its place.
    void finish(const struct stat* owner_of, mode_t mode);

private:
    friend class Placing;
    // Throws the refusal when the name no longer leads to this file.
    void check_still_there() const;
    // Renamed to its target: nothing is left to remove, and it is closed.
    void placed();
    // Renamed elsewhere, already synced: nothing is left to remove; its
    // descriptor goes.
    void forget();

    const Folder* folder_ = nullptr;
    std::string target_;
    std::string name_;
    OutputFile file_;
    struct stat status_ {};
    std::optional<cleanup::Removal> removal_;
};

// A finished new file and the name it takes.
struct Placement {
    NewFile* file;
    // The name the earlier file keeps once the new one has its place (the
    // log's backup), or empty: the earlier file goes.
    std::string backup = {};
    // The file the target must still be (the log as the run read it), or
    // nothing: whatever is there is replaced.
    const struct stat* earlier = nullptr;
    // The target must not be there at all: a file that another program made
    // there meanwhile stays, and the sequence is refused.
    bool must_be_new = false;
    // The same for the backup (a numbered one, which nothing replaces).
    bool backup_must_be_new = false;
};

// Puts the new files in the places of their targets, each in its own
// folder: all of them, or none. Until the last one has its place each
// earlier file keeps a second name (a hard link, or a synced copy where the
// folder's file system cannot link it), which a failure puts back; so at
// every moment each target is its earlier file or its new one, and a backup
// is never without its file. The stopping signals wait until the sequence
// is done. Then the folders are synced. A name that no longer leads to the
// file the run made or read refuses the whole sequence, as does a second
// name left by an interrupted run that may be the only copy of an earlier
// log.
void put_in_place(std::span<Placement> placements);

// Refuses, before anything is made, a second name of the backup `backup`
// left by an interrupted run that is not the log `log` itself: it may hold
// the only copy of the log as it was before that run.
void refuse_interrupted_backup(const Folder& folder, const std::string& backup, const struct stat& log);
// The same, and fails for a folder at the backup's name, which no backup
// can replace.
void check_backup_name(const Folder& folder, const std::string& backup, const struct stat& log);

// The refusal of a run whose log, or a file it made, is no longer what a
// name leads to: "NAME changed while it was being read; nothing was
// replaced".
[[noreturn]] void refuse_changed(const std::string& shown);

// The log as it is now, after the run has read it: refused when another
// process has written to it (its size or modification time differ from
// when it was opened), or when its name in its folder leads elsewhere.
struct stat unchanged_log(const InputFile& log, const Folder& folder, const std::string& file);

// The permission bits that a new file made from `log` gets, as `cp` gives
// them: the log's, less the umask.
mode_t copy_mode(const struct stat& log);
// Those of a new file made from nothing: read and write for all, less the umask.
mode_t fresh_mode();

} // namespace logfile
