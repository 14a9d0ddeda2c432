#include "lift.hpp"

#include <cstdio>

#include "log_names.hpp"
#include "rewrite_variants.hpp"
#include "text.hpp"
#include "version_map.hpp"

namespace lift {

namespace {

using namespace logfile;

class LiftSteps : public RewriteSteps {
public:
    std::optional<Bytes> header_step(Bytes in, const LogFileNames& names) override
    {
        if (is_version8(in)) {
            std::fprintf(stderr, "%s is already a Version 8 log.\n", upper_ascii(names.log_name).c_str());
            return std::nullopt;
        }
        for (std::size_t k = 0; k < 4; ++k)
            store_u16le(header_, header_v8::words248.offset + 2 * k, load_u16le(in, header_v7::words154.offset + 2 * k));
        store_u16le(header_, header_v8::word44.offset, load_u16le(in, header_v7::word9.offset));
        store_u16le(header_, header_v8::word46.offset, in[header_v7::byte11.offset]);
        put_text(header_, header_v8::version_text, "ZQ 8.LIFT");
        for (const FieldPair& f : header_texts)
            put_text(header_, f.v8, get_text(in, f.v7));
        for (const CodedField& f : coded_fields) {
            if (std::optional<std::uint8_t> row = find_code(*f.lift_table, get_text(in, f.v7)))
                header_[f.v8.offset] = *row;
        }
        header_[header_v8::digit262.offset] = static_cast<std::uint8_t>(in[header_v7::digit290.offset] - '0');
        for (std::size_t k = 0; k < header_v8::switches264.room; ++k)
            header_[header_v8::switches264.offset + k] = (in[header_v7::switch_bits196.offset] >> k) & 1;
        for (std::size_t k = 0; k < header_v8::switches272.room; ++k)
            header_[header_v8::switches272.offset + k] = (in[header_v7::switch_bits197.offset] >> k) & 1;
        return Bytes(header_);
    }

    // The output record is reused: behind a text's NUL it keeps what an
    // earlier record left there.
    std::optional<Bytes> record_step(Bytes in) override
    {
        for (const FieldPair& f : record_texts)
            put_text(record_, f.v8, get_text(in, f.v7));
        store_u16le(record_, record_v8::opaque28.offset, load_u16le(in, record_v7::opaque0.offset));
        store_u32le(record_, record_v8::opaque34.offset, load_u32le(in, record_v7::opaque6.offset));
        store_u32le(record_, record_v8::opaque38.offset, load_u32le(in, record_v7::opaque2.offset));
        store_u32le(record_, record_v8::time.offset,
                    load_u32le(in, record_v7::time.offset) + static_cast<std::uint32_t>(time_shift_seconds));
        record_[record_v8::flags.offset] = in[record_v7::flags.offset];
        const std::uint8_t band_mode = in[record_v7::band_mode.offset];
        record_[record_v8::band.offset] = band_mode & 0x0F;
        record_[record_v8::mode.offset] = (band_mode >> 4) == 0 ? 1 : band_mode >> 4;
        store_u16le(record_, record_v8::opaque46.offset, in[record_v7::opaque35.offset]);
        record_[record_v8::opaque27.offset] = in[record_v7::opaque36.offset];
        return Bytes(record_);
    }

private:
    LogHeaderV8 header_{};
    QsoRecordV8 record_{};
};

} // namespace

logfile::Outcome run(const std::optional<std::string>& argument)
{
    LiftSteps steps;
    return run_log_rewrite(argument, lift_variant, steps);
}

} // namespace lift
