/*
 * Converts a version 8 log into version 7 through the rewrite frame and warns about what the older
 * format could not hold. header_step shrinks the header and learns whether one mode applies to the
 * whole log, records_step shrinks each record with that mode, and report_step prints the losses
 * added up on the way. The order matters: records need the mode from the header, and the report
 * needs the counts of both.
 */
#include "sink.hpp"

#include <cinttypes>
#include <vector>

#include "convert.hpp"
#include "log_names.hpp"
#include "rewrite_frame.hpp"
#include "version_map.hpp"

namespace sink {

using namespace logfile;
using console::Stream;

const ToolInfo info{
    .name = "sink",
    .version = ZQ_VERSION_LINE,
    .summary = "Convert the version 8 log LOG.bin into a version 7 log in place; the version 8 log is kept as LOG.old.",
    .operand = "LOG",
    .options = rewrite_options,
};

namespace {

const RewriteVariant variant{
    .tool = &info,
    .banner = BannerPlace::before_argument_test,
    .banner_text = nullptr,
    .upper_case_base_name = false,
    .log_extension = ".bin",
    .new_extension = ".new",
    .old_extension = ".old",
    .input_header_size = header_v8_size,
    .input_record_size = record_v8_size,
    .input_open_failure = {"Unable to open ", "\n"},
    .output_open_failure = {"Unable to open ", "\n"},
    .progress = {"", " calls read\r"},
    .progress_count = ProgressCount::records_before_this_one,
    .final_count = {"", " calls read\n"},
    .final_count_stream = Stream::err,
    .report_replacement = true,
};

class SinkSteps : public RewriteSteps {
public:
    std::optional<Bytes> header_step(Bytes in, std::size_t, const LogFileNames& names) override
    {
        if (!is_version8(in)) {
            console::print(Stream::err, "%s is not a Version 8 log!\n", upper_ascii(names.log_name()).c_str());
            return std::nullopt;
        }
        const HeaderDown down = downgrade_header(in, header_);
        // texts_cut is a bit mask, one bit for each text, as count_cuts reads it.
        count_cuts(down.texts_cut, header_cuts_);
        for (const auto& [table, row] : down.rows_without_code)
            console::print(Stream::err, "WARNING: %s %u has no code; written as empty\n", table->field,
                           static_cast<unsigned>(row));
        log_mode_ = down.log_mode;
        return Bytes(header_);
    }

    // The output record is reused: behind a text's NUL it keeps what an
    // earlier record left there.
    void records_step(Bytes records, NewRecords& out) override
    {
        for (std::size_t at = 0; at < records.size(); at += record_v8_size) {
            const RecordDown down = downgrade_record(records.subspan(at, record_v8_size), record_, log_mode_);
            // Counting walks over all the record's texts, so it is skipped for the usual record
            // with nothing cut; a zero mask would add nothing anyway.
            if (down.texts_cut) [[unlikely]]
                count_cuts(down.texts_cut, record_cuts_);
            modes_replaced_ += down.mode_replaced;
            out.put(record_);
        }
    }

    void report_step(const LogFileNames&) override
    {
        if (modes_replaced_ != 0)
            console::print(Stream::err, "WARNING: %" PRIu64 " QSO modes were replaced by the log's mode\n",
                           modes_replaced_);
        // Each field with cuts, the record's first, in the order of its layout.
        std::vector<console::FieldCount> counts;
        // Index k must mean the same text in the mask, in record_cuts_ and in record_text_name, or
        // a cut would be reported under another field's name. Zero counts are passed on too.
        for (std::size_t k = 0; k < record_cuts_.size(); ++k)
            counts.push_back({record_text_name(k), record_cuts_[k]});
        for (std::size_t k = 0; k < header_cuts_.size(); ++k)
            counts.push_back({header_text_name(k), header_cuts_[k]});
        console::write(Stream::err, console::cut_warning("version 7", counts));
    }

private:
    // Adds bit k of the mask to counts[k]: a mask of 5, binary 101, adds one to counts[0] and
    // counts[2]. N may be 32 at most, since shifting a 32-bit value further is undefined.
    template <std::size_t N>
    static void count_cuts(std::uint32_t cut, std::array<std::uint64_t, N>& counts)
    {
        for (std::size_t k = 0; k < N; ++k)
            counts[k] += (cut >> k) & 1;
    }

    // A member and not a local, because header_step returns a view of it.
    LogHeaderV7 header_{};
    QsoRecordV7 record_{};
    std::optional<std::uint8_t> log_mode_; // the mode of every QSO, when the contest says so
    std::array<std::uint64_t, header_pairs.size()> header_cuts_{};
    std::array<std::uint64_t, record_pairs.size()> record_cuts_{};
    std::uint64_t modes_replaced_ = 0;
};

} // namespace

Outcome Sink::run(const Operands& operands)
{
    // New for each run, so that no counts carry over from an earlier one.
    SinkSteps steps;
    return run_log_rewrite(first_operand(operands), variant, steps, choices_);
}

} // namespace sink
