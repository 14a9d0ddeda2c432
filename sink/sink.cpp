#include "sink.hpp"

#include <cstdio>

#include "log_names.hpp"
#include "rewrite_variants.hpp"
#include "text.hpp"
#include "version_map.hpp"

namespace sink {

namespace {

using namespace logfile;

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
            std::fprintf(stderr, "%s is not a Version 8 log!\n", upper_ascii(names.log_name).c_str());
            return std::nullopt;
        }
        for (std::size_t k = 0; k < 4; ++k)
            store_u16le(header_, header_v7::words154.offset + 2 * k, load_u16le(in, header_v8::words248.offset + 2 * k));
        store_u16le(header_, header_v7::word9.offset, load_u16le(in, header_v8::word44.offset));
        header_[header_v7::byte11.offset] = in[header_v8::word46.offset];
        for (const FieldPair& f : header_texts)
            put_text(header_, f.v7, get_text(in, f.v8));
        for (const CodedField& f : coded_fields) {
            const std::uint8_t row = in[f.v8.offset];
            if (row < f.sink_table->rows.size()) {
                put_text(header_, f.v7, code_at(*f.sink_table, row));
            } else {
                put_text(header_, f.v7, "");
                std::fprintf(stderr, "WARNING: %s %u has no code; written as empty\n", f.sink_table->field,
                             static_cast<unsigned>(row));
            }
        }
        header_[header_v7::digit290.offset] = static_cast<std::uint8_t>(in[header_v8::digit262.offset] + '0');
        header_[header_v7::switch_bits196.offset] = switch_bits(in, header_v8::switches264);
        header_[header_v7::switch_bits197.offset] = switch_bits(in, header_v8::switches272);
        if (header_mode_rules(in[header_v8::contest.offset]))
            header_mode_ = static_cast<std::uint8_t>(in[header_v8::mode.offset] + 1);
        return Bytes(header_);
    }

    // The output record is reused: behind a text's NUL it keeps what an
    // earlier record left there.
    std::optional<Bytes> record_step(Bytes in) override
    {
        for (const FieldPair& f : record_texts)
            put_text(record_, f.v7, get_text(in, f.v8));
        store_u16le(record_, record_v7::opaque0.offset, load_u16le(in, record_v8::opaque28.offset));
        store_u32le(record_, record_v7::opaque2.offset, load_u32le(in, record_v8::opaque38.offset));
        store_u32le(record_, record_v7::opaque6.offset, load_u32le(in, record_v8::opaque34.offset));
        store_u32le(record_, record_v7::time.offset,
                    load_u32le(in, record_v8::time.offset) - static_cast<std::uint32_t>(time_shift_seconds));
        record_[record_v7::flags.offset] = in[record_v8::flags.offset];
        const std::uint8_t own_mode = in[record_v8::mode.offset];
        const std::uint8_t mode = header_mode_ ? *header_mode_ : own_mode == 0 ? 1 : own_mode;
        record_[record_v7::band_mode.offset] =
            static_cast<std::uint8_t>((in[record_v8::band.offset] & 0x0F) | ((mode & 0x0F) << 4));
        record_[record_v7::opaque35.offset] = in[record_v8::opaque46.offset];
        record_[record_v7::opaque36.offset] = in[record_v8::opaque27.offset];
        return Bytes(record_);
    }

private:
    // Bit k is the lowest bit of switch byte k.
    static std::uint8_t switch_bits(Bytes in, Field switches)
    {
        unsigned bits = 0;
        for (std::size_t k = 0; k < switches.room; ++k)
            bits |= (in[switches.offset + k] & 1u) << k;
        return static_cast<std::uint8_t>(bits);
    }

    LogHeaderV7 header_{};
    QsoRecordV7 record_{};
    std::optional<std::uint8_t> header_mode_; // the mode of every QSO, when the contest says so
};

} // namespace

logfile::Outcome run(const std::optional<std::string>& argument)
{
    SinkSteps steps;
    return run_log_rewrite(argument, sink_variant, steps);
}

} // namespace sink
