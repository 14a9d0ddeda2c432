/*
 * Converts a version 7 log by handing run_log_rewrite a constant table of file names, sizes and
 * messages together with two conversion steps. The header step returns nothing for input that is
 * too short or already version 8, and otherwise builds the new header. The record step turns each
 * version 7 record into one version 8 record. Both steps write into buffers held by a LiftSteps
 * object that lives for one run.
 */
#include "lift.hpp"

#include "convert.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "rewrite_frame.hpp"

namespace lift {

using namespace logfile;

const ToolInfo info{
    .name = "lift",
    .version = ZQ_VERSION_LINE,
    .summary = "Convert the version 7 log LOG.bin into a version 8 log in place; the version 7 log is kept as LOG.old.",
    .operand = "LOG",
    .options = rewrite_options,
};

namespace {

const RewriteVariant variant{
    .tool = &info,
    .banner = BannerPlace::none,
    .banner_text = nullptr,
    .upper_case_base_name = false,
    .log_extension = ".bin",
    .new_extension = ".new",
    .old_extension = ".old",
    .input_header_size = header_v7_size,
    .input_record_size = record_v7_size,
    .input_open_failure = {"Unable to open ", "\n"},
    .output_open_failure = {"Unable to open ", "\n"},
    .progress = {"", " calls read\r"},
    .progress_count = ProgressCount::records_before_this_one,
    .final_count = {"", " calls read\n"},
    .final_count_stream = console::Stream::err,
    .report_replacement = true,
};

class LiftSteps : public RewriteSteps {
public:
    std::optional<Bytes> header_step(Bytes in, std::size_t read, const LogFileNames& names) override
    {
        // A file shorter than a header is no log of either version.
        if (read < header_v7_size) {
            console::print(console::Stream::err, "%s is not a Version 7 log!\n", upper_ascii(names.log_name()).c_str());
            return std::nullopt;
        }
        if (is_version8(in)) {
            console::print(console::Stream::err, "%s is already a Version 8 log.\n",
                           upper_ascii(names.log_name()).c_str());
            return std::nullopt;
        }
        // upgrade_header leaves the byte of an unknown code untouched and so relies on header_
        // still being all zero here.
        upgrade_header(in, header_);
        // This is a view of header_, not a copy: it is good as long as the object lives.
        return Bytes(header_);
    }

    // The output record is reused: behind a text's NUL it keeps what an
    // earlier record left there.
    void records_step(Bytes records, NewRecords& out) override
    {
        // The size must be a multiple of record_v7_size, since subspan needs a full record at
        // every step; an empty span puts nothing.
        for (std::size_t at = 0; at < records.size(); at += record_v7_size) {
            upgrade_record(records.subspan(at, record_v7_size), record_);
            out.put(record_);
        }
    }

private:
    LogHeaderV8 header_{};
    QsoRecordV8 record_{};
};

} // namespace

Outcome Lift::run(const Operands& operands)
{
    LiftSteps steps;
    return run_log_rewrite(first_operand(operands), variant, steps, choices_);
}

} // namespace lift
