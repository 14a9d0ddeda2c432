// A file that a program makes, and how it takes the place of a name: it is
// written under a second name of its own in the target's folder and renamed
// into place only once it is complete and on the disk. Until then it is
// removed when the object goes out of scope or a signal stops the program.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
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

// A name a run writes may hold only what the run itself could have left
// there (a file, or a link, which is replaced and never followed): a
// device, a FIFO or a socket is none of the run's, and is refused.
inline bool is_file_or_link(mode_t mode)
{
    return S_ISREG(mode) || S_ISLNK(mode);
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
    // directory there, or at the target, fails with EISDIR, and a device,
    // FIFO or socket as not a regular file.
    OpenError create(const Folder& folder, const std::string& target, const std::string& name);

    OutputFile& file() { return file_; }
    const Folder& folder() const { return *folder_; }
    const std::string& target() const { return target_; }
    // Its own name, until it has its place.
    const std::string& name() const { return name_; }
    // The file as it was made.
    const struct stat& status() const { return status_; }

    // Gives the file the owner and group of `owner_of` when asked (as far as
    // this process may), and the permission bits `mode`; then writes it out
    // and syncs it. It is closed once it has its place.
    void finish(const struct stat* owner_of, mode_t mode);

    // Throws the refusal when the name no longer leads to this file.
    void check_still_there() const;
    // Renamed to its target: nothing is left to remove. Its descriptor is
    // closed; a failure to close is returned, as the system's reason.
    std::optional<std::string> placed();
    // Renamed elsewhere, already synced: nothing is left to remove; its
    // descriptor goes.
    void forget();

private:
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
    // The target must not be there at all: a file that another program made
    // there meanwhile stays, and the sequence is refused.
    bool must_be_new = false;
};

// Puts the new files in the places of their targets, each in its own
// folder: all of them, or none. Until the last one has its place each
// earlier file keeps a second name (a hard link, or a synced copy where the
// folder's file system cannot link it), which a failure puts back; so at
// every moment each target is its earlier file or its new one. The signals
// wait until the sequence is done. Then the folders are synced; a failure
// from there on is said as such ("NAME was put in place, but ..."), and the
// run ends with exit status 1. A name that no longer leads to the file the
// run made refuses the whole sequence. Returns how such a line begins, for
// the steps of the caller's that follow.
std::string put_in_place(std::span<Placement> placements);

// Renames `from` to `to` in the folder; a failure ends the run with the line
// that says so.
void rename_in(const Folder& dir, const std::string& from, const std::string& to);
// The same, but a target that is there is refused ("... was made by
// another program meanwhile; nothing was replaced").
void rename_to_new(const Folder& dir, const std::string& from, const std::string& to);

// A name that a file of the run's own goes by while the run works, left by
// an interrupted run, that holds something no run of these programs makes
// there: refused with the line that says what it is.
void refuse_foreign_second_name(const Folder& folder, const std::string& name, const struct stat& st);

// A step that failed once the files had their places: the line that says
// so, "WHAT, but could not STEP: reason", on standard error, and the run
// ends with exit status 1.
void say_failed_after(const std::string& what, const std::string& step, const std::string& reason);

// The steps that follow once the files have their places, each said as
// above when it fails: the removal of `name` if it still is `file`, and
// the folder's sync.
void remove_after(const std::string& what, const Folder& folder, const std::string& name, const struct stat& file);
void sync_after(const std::string& what, const Folder& folder);
// And the close of a file the run read.
void close_after(const std::string& what, InputFile& in);

// The second name of a file a run keeps: a hard link to it, or where the
// file system gives none, a synced copy of it (which goes with the object
// unless it is kept).
struct SecondName {
    std::string name;
    struct stat status {};
    std::unique_ptr<NewFile> copy;
};

// Whether a failed link() tells of a file system, or a rule of the system,
// that lets no hard link be made here.
bool no_link_here(int error);

// A copy of the file open on `from` (all of it, from its first byte) as a
// new file `name` beside `target` in `folder`, synced, with the owner and
// permission bits of `like`.
std::unique_ptr<NewFile> copy_of(const Folder& folder, const std::string& target, const std::string& name, int from,
                                 const std::string& from_shown, const struct stat& like);

// A name of the run's own for a file whose second name would be too long
// for its folder: short, and unlikely to be any other file's.
std::string unique_name();

// Removes the entry `name` if it still is `file`; a failure is said, and
// the run ends with exit status 1.
void remove_if_still(const Folder& folder, const std::string& name, const struct stat& file);

// The permission bits that a new file made from `log` gets, as `cp` gives
// them: the log's, less the umask.
mode_t copy_mode(const struct stat& log);
// Those of a new file made from nothing: read and write for all, less the umask.
mode_t fresh_mode();

} // namespace logfile
