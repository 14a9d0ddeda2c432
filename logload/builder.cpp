/*
 * Writes a log from front to back: blank room for the header, then the records as they come, and
 * last the real header over that room. A record's texts are put before the record is added, since
 * a cut text is noted under the number the next added QSO will get.
 */
#include "builder.hpp"

#include <algorithm>

#include "console.hpp"
#include "decimal.hpp"
#include "text.hpp"

namespace logload {

using namespace logfile;

LogBuilder::LogBuilder(OutputFile& out) : out_(out)
{
    const LogHeaderV8 room{};
    write_header_v8(out_, room);
}

void LogBuilder::add(const QsoRecordV8& record)
{
    if (writing_)
        write_record_v8(out_, record);
    ++count_;
    if (console::progress_due(count_)) {
        std::string line;
        append_decimal(line, count_);
        console::progress(line + " QSOs read\r");
    }
}

void LogBuilder::put(MutableBytes block, const NamedField& field, std::string_view text)
{
    // A log's text ends at its first NUL: nothing behind one is a text's.
    text = text.substr(0, text.find('\0'));
    std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(field.field.offset), field.field.room, 0);
    put_text(block, field.field, text);
    if (text.size() <= field.field.room)
        return;
    // The record's fields come before the header's in the warning.
    const bool record = block.size() == record_v8_size;
    // The map is sorted by this key, so header offsets are moved up by a record's size to sort
    // behind every offset of the record.
    const std::size_t order = field.field.offset + (record ? 0 : record_v8_size);
    // After 11 QSOs were added, a cut belongs to QSO 12. A second cut text in that QSO finds 12 at
    // the back and does not list it again.
    if (record && (cut_qsos_.empty() || cut_qsos_.back() != count_ + 1)) {
        if (cut_qsos_.size() < 20)
            cut_qsos_.push_back(count_ + 1);
        else
            more_cut_ = true;
    }
    auto& [name, count] = cuts_[order];
    name = field.shown();
    ++count;
}

std::string LogBuilder::cut_warning() const
{
    std::vector<console::FieldCount> counts;
    for (const auto& [order, cut] : cuts_)
        counts.push_back({cut.first, cut.second});
    return console::cut_warning("the log", counts, cut_qsos_, more_cut_);
}

void LogBuilder::finish(const LogHeaderV8& header)
{
    out_.write_at_start(header);
}

} // namespace logload
