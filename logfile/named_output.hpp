// An output file that the user names (a picture, a sample log): where the
// name leads to a device, a FIFO or a socket it is written into as a stream
// and never replaced (--svg=/dev/null throws the picture away); anywhere
// else the output is a new file made beside where the name leads, links
// followed by the rule of locate(), and put in place once complete.
#pragma once

#include <string>

#include "files.hpp"
#include "folder.hpp"

namespace logfile {

class NamedOutput {
public:
    // Finds where `typed` leads. Returns why it cannot be written there.
    OpenError find(const std::string& typed);

    bool is_stream() const { return stream_.fd() >= 0; }
    // The stream, when it is one.
    OutputFile& stream() { return stream_; }
    // Else where the new file goes, and how the name is shown.
    const Folder& folder() const { return where_.folder; }
    const std::string& file() const { return where_.file; }
    const std::string& shown() const { return shown_; }

private:
    Folder typed_folder_;
    Located where_;
    OutputFile stream_;
    std::string shown_;
};

} // namespace logfile
