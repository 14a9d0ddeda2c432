#include "sink.hpp"

#include <cinttypes>

#include "log_names.hpp"
#include "rewrite_frame.hpp"
#include "text.hpp"
#include "version_map.hpp"

namespace sink {

using namespace logfile;
using console::Stream;

const ToolInfo info{
    .name = "sink",
    .version = "SINK Version 1.01",
    .summary = "Convert the version 8 log LOG.bin into a version 7 log in place; the version 8 log is kept as LOG.old.",
    .operand = "LOG",
    .options = {},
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

// For these contest rows every QSO takes its mode from the header.
bool header_mode_rules(std::uint8_t contest)
{
    return contest == 0 || contest == 2 || contest == 3 || contest == 4 || contest == 7;
}

class SinkSteps : public RewriteSteps {
public:
    std::optional<Bytes> header_step(Bytes in, const LogFileNames& names) override
    {
        if (!is_version8(in)) {
            console::print(Stream::err, "%s is not a Version 8 log!\n", upper_ascii(names.log_name()).c_str());
            return std::nullopt;
        }
        // `words154` is what LIFT made `words248` of, so the round trip keeps it.
        for (std::size_t k = 0; k < element_count(header_v7::words154, 2); ++k)
            store_u16le(header_, element(header_v7::words154, k, 2), load_u16le(in, element(header_v8::words248, k, 2)));
        texts_cut_ += carry_down<header_pairs>(in, header_);
        for (const CodedField& f : coded_fields) {
            const std::uint8_t row = load_u8(in, f.v8);
            if (row < f.sink_table->rows.size()) {
                put_text(header_, f.v7, code_at(*f.sink_table, row));
            } else {
                put_text(header_, f.v7, "");
                console::print(Stream::err, "WARNING: %s %u has no code; written as empty\n", f.sink_table->field,
                               static_cast<unsigned>(row));
            }
        }
        if (header_mode_rules(load_u8(in, header_v8::contest)))
            header_mode_ = static_cast<std::uint8_t>(load_u8(in, header_v8::mode) + 1);
        return Bytes(header_);
    }

    // The output record is reused: behind a text's NUL it keeps what an
    // earlier record left there.
    void records_step(Bytes records, NewRecords& out) override
    {
        for (std::size_t at = 0; at < records.size(); at += record_v8_size) {
            const Bytes in = records.subspan(at, record_v8_size);
            texts_cut_ += carry_down<record_pairs>(in, record_);
            const std::uint8_t own_mode = load_u8(in, record_v8::mode);
            const std::uint8_t mode = header_mode_ ? *header_mode_ : own_mode == 0 ? 1 : own_mode;
            store_u8(record_, record_v7::band_mode, record_v7::with_mode(load_u8(record_, record_v7::band_mode), mode));
            out.put(record_);
        }
    }

    void report_step(const LogFileNames&) override
    {
        if (texts_cut_ != 0)
            console::print(Stream::err, "WARNING: %" PRIu64 " texts were cut to fit version 7\n", texts_cut_);
    }

private:
    std::uint64_t texts_cut_ = 0;
    LogHeaderV7 header_{};
    QsoRecordV7 record_{};
    std::optional<std::uint8_t> header_mode_; // the mode of every QSO, when the contest says so
};

} // namespace

Outcome Sink::run(const Operands& operands)
{
    SinkSteps steps;
    return run_log_rewrite(first_operand(operands), variant, steps);
}

} // namespace sink
