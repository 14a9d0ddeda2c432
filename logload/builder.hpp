// The new log as a loader makes it: room for the header first, the records
// as they come, and the header once the input has given all of it. Internal
// to logload (and its tests).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files.hpp"
#include "log_v8.hpp"

namespace logload {

class LogBuilder {
public:
    explicit LogBuilder(logfile::OutputFile& out);

    // The next QSO, with a progress line every hundredth. Once the input
    // has a problem the log will not be kept: nothing more is written.
    void add(const logfile::QsoRecordV8& record);
    void stop_writing() { writing_ = false; }
    std::uint64_t count() const { return count_; }

    // Writes `text`, up to any NUL in it, into the field, whatever the field
    // held before; a text longer than its room is cut to it and counted
    // under the field's name.
    void put(logfile::MutableBytes block, const logfile::NamedField& field, std::string_view text);
    // "WARNING: N texts were cut to fit the log (call 1, exchange 9): QSO
    // 12, 40", or empty when none was.
    std::string cut_warning() const;

    // A line for standard error once the QSOs are counted.
    void warn(std::string line) { warnings_.push_back(std::move(line)); }
    const std::vector<std::string>& warnings() const { return warnings_; }

    // Puts the header in its place at the start of the log.
    void finish(const logfile::LogHeaderV8& header);

private:
    logfile::OutputFile& out_;
    bool writing_ = true;
    std::uint64_t count_ = 0;
    // By the order of the fields: the record's, then the header's.
    std::map<std::size_t, std::pair<std::string_view, std::uint64_t>> cuts_;
    std::vector<std::uint64_t> cut_qsos_; // the first twenty with a text cut
    bool more_cut_ = false;
    std::vector<std::string> warnings_;
};

} // namespace logload
