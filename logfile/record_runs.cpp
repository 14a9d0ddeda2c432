/*
 * Cuts each block the file hands over into runs of whole records and asks for another block only
 * when the last is used up, so a caller must be done with a run's bytes before the call that
 * refills.
 */
#include "record_runs.hpp"

#include <algorithm>
#include <cassert>

#include "log_v7.hpp"

namespace logfile {

static_assert(record_v7_size <= record_v8_size);

RecordRuns::RecordRuns(InputFile& in, std::size_t record_size, std::uint64_t read, std::uint64_t next_progress)
    : in_(in), record_size_(record_size), before_(read), next_progress_(next_progress)
{
    assert(record_size != 0 && record_size <= scratch_.size());
}

bool RecordRuns::next()
{
    before_ += run_.size() / record_size_;
    run_ = {};
    if (left_.empty()) {
        left_ = in_.next_blocks(record_size_, scratch_);
        if (left_.size() < record_size_) {
            fragment_ = left_.size();
            left_ = {};
            return false;
        }
        in_read_buffer_ = left_.data() != scratch_.data();
    }
    progress_due_ = before_ + 1 == next_progress_;
    if (progress_due_)
        next_progress_ += console::progress_interval;
    // With before_ at 0 and next_progress_ at 100, the run takes at most 99 records, so record 100
    // begins the next.
    const std::size_t count = std::min<std::uint64_t>(left_.size() / record_size_, next_progress_ - 1 - before_);
    run_ = left_.first(count * record_size_);
    left_ = left_.subspan(count * record_size_);
    return true;
}

} // namespace logfile
