// The two layouts and the code tables: a version 7 header and record lifted
// to version 8 and sunk back keep every value that both versions hold, and
// every row that find_code gives begins with the text it was given.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "code_tables.hpp"
#include "convert.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "text.hpp"
#include "version_map.hpp"

using namespace logfile;

// Reads the input as a version 7 header followed by one record; what a short input does not reach
// stays zero. Header and record are then lifted, carried back down and compared pair by pair
// through the version map.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LogHeaderV7 header7{};
    QsoRecordV7 record7{};
    std::copy_n(data, std::min(size, header7.size()), header7.begin());
    // Without this test the subtraction would wrap around for a short input and the copy would
    // read past its end.
    if (size > header7.size())
        std::copy_n(data + header7.size(), std::min(size - header7.size(), record7.size()), record7.begin());

    LogHeaderV8 header8{};
    upgrade_header(header7, header8);
    FUZZ_CHECK(is_version8(header8));
    for (const CodedField& f : coded_fields) {
        const std::string_view text = get_text(header7, f.v7);
        // A text that is found must store its row number, and one that is not found must leave the
        // byte at 0.
        if (std::optional<std::uint8_t> row = find_code(*f.up_table, text)) {
            FUZZ_CHECK(*row < f.up_table->rows.size());
            FUZZ_CHECK(code_at(*f.up_table, *row).starts_with(text));
            FUZZ_CHECK(load_u8(header8, f.v8) == *row);
        } else {
            FUZZ_CHECK(load_u8(header8, f.v8) == 0);
        }
    }

    QsoRecordV8 record8{};
    upgrade_record(record7, record8);
    QsoRecordV7 back{};
    carry_down<record_pairs>(record8, back);
    for (const FieldPair& p : record_pairs) {
        if (p.carry == Carry::text) {
            // Texts are compared as get_text gives them, cut to the version 8 room: twelve
            // characters carried through a room of ten come back as the first ten.
            FUZZ_CHECK(get_text(back, p.v7) == get_text(record7, p.v7).substr(0, p.v8.room));
        } else if (p.carry == Carry::band) {
            // The byte holds the band together with the mode, so only the band's part is compared.
            FUZZ_CHECK(record_v7::band_of(load_u8(back, p.v7)) == record_v7::band_of(load_u8(record7, p.v7)));
        } else {
            // Every other kind must come back byte for byte over its whole version 7 room.
            FUZZ_CHECK(std::equal(back.begin() + static_cast<long>(p.v7.offset),
                                  back.begin() + static_cast<long>(p.v7.offset + p.v7.room),
                                  record7.begin() + static_cast<long>(p.v7.offset)));
        }
    }
    LogHeaderV7 header_back{};
    carry_down<header_pairs>(header8, header_back);
    for (const FieldPair& p : header_pairs) {
        if (p.carry == Carry::text) // a text keeps what the smaller room holds
            FUZZ_CHECK(get_text(header_back, p.v7) == get_text(header7, p.v7).substr(0, p.v8.room));
        else if (p.carry == Carry::number || p.carry == Carry::widened_byte || p.carry == Carry::digit)
            FUZZ_CHECK(std::equal(header_back.begin() + static_cast<long>(p.v7.offset),
                                  header_back.begin() + static_cast<long>(p.v7.offset + p.v7.room),
                                  header7.begin() + static_cast<long>(p.v7.offset)));
    }
    return 0;
}
