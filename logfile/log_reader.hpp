// The one way in for a program that reads a log: open it by a log's name or
// as any stream, lock it when asked, read its header of either version and
// apply the version test the program asks for (each refusal in one
// wording), then take its records, each as version 8 holds it.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "files.hpp"
#include "folder.hpp"
#include "log_open.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "log_version.hpp"
#include "outcome.hpp"

namespace logfile {

// What a program takes as its log.
enum class VersionTest {
    version8, // a version 8 log only: "NAME is not a Version 8 log!"
    either, // either version, by its mark; a file of neither size is refused, a stream read as it comes
    either_whole, // either version, and a version 7 log must show its size: no stream of one
};

// The refusal of a file that is no version 8 log: "NAME is not a Version 8
// log!".
Refusal not_version8(const std::string& shown);

class LogReader {
public:
    // The log that the programs taking a log's name find for `typed` (its
    // folder part, then the file's name with its extension): a regular
    // file, opened as open_log() opens it.
    OpenError open_named(const std::string& typed);
    // A file's name, or a log's name (NAME for NAME.BIN), or "-" for
    // standard input: any stream, links followed by the rule of locate().
    OpenError open_any(const std::string& typed);

    // Takes the log for this run alone: false when another run has it.
    bool lock() const;

    // Reads the header and applies the test, `forced` reading it as that
    // version whatever its mark says. The refusal of a log that fails it
    // ("PROGRAM: NAME: not a log (N bytes, shorter than a header)", "...:
    // not a version 7 or 8 log"), naming --as=7 as the way on where `hint`.
    std::optional<Refusal> read_header(VersionTest test, std::optional<int> forced = std::nullopt, bool hint = false);

    const LogHeaderV8& header() const { return header_; }
    int version() const { return version_; }
    std::size_t header_size() const { return version_ == 8 ? header_v8_size : header_v7_size; }
    std::size_t record_size() const { return version_ == 8 ? record_v8_size : record_v7_size; }
    // The count of whole records, where the file has a size.
    std::optional<std::uint64_t> records() const;

    // The next record as version 8 holds it (a version 7 one converted up),
    // or an empty block at the end, where fragment() holds the bytes of a
    // last piece shorter than a record. It lasts until the next call.
    Bytes next_record();
    std::size_t fragment() const { return fragment_; }
    // Back to the first record, where the file can be read again.
    void rewind();

    InputFile& file() { return opened_.file; }
    const InputFile& file() const { return opened_.file; }
    // Its folders and names as open_named() found them.
    const OpenedLog& opened() const { return opened_; }
    const std::string& shown() const { return shown_; }

private:
    OpenedLog opened_;
    std::string shown_;
    LogHeaderV8 header_{};
    int version_ = 8;
    std::size_t fragment_ = 0;
    std::array<std::uint8_t, record_v8_size> scratch_{};
    QsoRecordV8 upgraded_{};
};

} // namespace logfile
