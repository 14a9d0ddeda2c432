#include "upgrade.hpp"

#include "text.hpp"
#include "version_map.hpp"

namespace lift {

using namespace logfile;

void upgrade_header(Bytes v7, MutableBytes v8)
{
    for (std::size_t k = 0; k < element_count(header_v7::words154, 2); ++k)
        store_u16le(v8, element(header_v8::words248, k, 2), load_u16le(v7, element(header_v7::words154, k, 2)));
    put_text(v8, header_v8::version_text, version_mark);
    carry_up<header_pairs>(v7, v8);
    for (const CodedField& f : coded_fields) {
        // A code that no row begins with leaves the byte at 0.
        if (std::optional<std::uint8_t> row = find_code(*f.lift_table, get_text(v7, f.v7)))
            store_u8(v8, f.v8, *row);
    }
}

void upgrade_record(Bytes v7, MutableBytes v8)
{
    carry_up<record_pairs>(v7, v8);
    // Version 7 has no mode 0: a QSO of mode nibble 0 is of mode 1.
    const std::uint8_t mode = record_v7::mode_of(load_u8(v7, record_v7::band_mode));
    store_u8(v8, record_v8::mode, mode == 0 ? 1 : mode);
}

} // namespace lift
