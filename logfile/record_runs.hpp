// The records of a log as they come from its file: runs of whole records,
// each lying where it was read, cut where a progress line is due.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes.hpp"
#include "console.hpp"
#include "files.hpp"
#include "log_v8.hpp"

namespace logfile {

class RecordRuns {
public:
    // Records of `record_size` bytes from where `in` stands, `read` of the
    // log's records being before them. A progress line is due before the
    // record numbered (from 1) `next_progress`, and every progress interval
    // after it.
    RecordRuns(InputFile& in, std::size_t record_size, std::uint64_t read, std::uint64_t next_progress);

    // Moves on to the next run; false at the end of the log.
    bool next();

    // The run: every record of it lies in the read buffer, or it is one
    // record copied where it crossed the buffer's end. It lasts until the
    // read buffer moves on, after the last run of a buffer.
    Bytes records() const { return run_; }
    // The log's records before the run.
    std::uint64_t before() const { return before_; }
    // A progress line is due before the run's first record.
    bool progress_due() const { return progress_due_; }
    bool in_read_buffer() const { return in_read_buffer_; }
    // The buffer moves on after this run.
    bool last_of_buffer() const { return left_.empty(); }

    // At the end: the log's whole records, and the bytes after the last one.
    std::uint64_t records_read() const { return before_ + run_.size() / record_size_; }
    std::size_t fragment() const { return fragment_; }

private:
    InputFile& in_;
    const std::size_t record_size_;
    std::uint64_t before_;
    std::uint64_t next_progress_;
    Bytes left_; // the rest of the buffer's records
    Bytes run_;
    bool progress_due_ = false;
    bool in_read_buffer_ = false;
    std::size_t fragment_ = 0;
    std::array<std::uint8_t, record_v8_size> scratch_{}; // the larger of the two records
};

} // namespace logfile
