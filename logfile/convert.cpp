/*
 * Headers and records go between the two versions in two steps: the version map carries the shared
 * fields, then the code here settles what the map does not, namely coded fields, the mark and the
 * mode. On the way down the header comes first, because the log mode it returns is handed to each
 * record's conversion. Losses are returned to the caller rather than thrown.
 */
#include "convert.hpp"

#include "log_v7.hpp"
#include "log_v8.hpp"
#include "text.hpp"
#include "version_map.hpp"

namespace logfile {

namespace {

// A QSO of mode 0 is of mode 1: version 7 has no mode 0.
constexpr std::uint8_t mode_or_one(std::uint8_t mode)
{
    return mode == 0 ? 1 : mode;
}

// For these contest rows every version 7 QSO takes its mode from the header.
constexpr bool takes_the_log_mode(std::uint8_t contest)
{
    return contest == 0 || contest == 2 || contest == 3 || contest == 4 || contest == 7;
}

// A field is recognised by its offset alone; one that is not in the table gives an empty name.
template <std::size_t N>
std::string_view name_at(const std::array<NamedField, N>& fields, Field f)
{
    for (const NamedField& row : fields) {
        if (row.field.offset == f.offset)
            return row.shown();
    }
    return {};
}

} // namespace

void upgrade_header(Bytes v7, MutableBytes v8)
{
    carry_up<header_pairs>(v7, v8);
    put_text(v8, header_v8::version_text, upgrade_mark);
    for (const CodedField& f : coded_fields) {
        // A code that no row begins with leaves the byte at 0.
        if (std::optional<std::uint8_t> row = find_code(*f.up_table, get_text(v7, f.v7)))
            store_u8(v8, f.v8, *row);
    }
}

void upgrade_record(Bytes v7, MutableBytes v8)
{
    carry_up<record_pairs>(v7, v8);
    store_u8(v8, record_v8::mode, mode_or_one(record_v7::mode_of(load_u8(v7, record_v7::band_mode))));
}

HeaderDown downgrade_header(Bytes v8, MutableBytes v7)
{
    HeaderDown down;
    down.texts_cut = carry_down<header_pairs>(v8, v7);
    for (const CodedField& f : coded_fields) {
        const std::uint8_t row = load_u8(v8, f.v8);
        // A row past the table's end still gets its field written, as empty text, and is listed
        // for the caller.
        if (row < f.down_table->rows.size()) {
            put_text(v7, f.v7, code_at(*f.down_table, row));
        } else {
            put_text(v7, f.v7, "");
            down.rows_without_code.emplace_back(f.down_table, row);
        }
    }
    // Header modes count from 0 and QSO modes from 1, so header mode 1 becomes log mode 2.
    if (takes_the_log_mode(load_u8(v8, header_v8::contest)))
        down.log_mode = static_cast<std::uint8_t>(load_u8(v8, header_v8::mode) + 1);
    return down;
}

RecordDown downgrade_record(Bytes v8, MutableBytes v7, std::optional<std::uint8_t> log_mode)
{
    const std::uint32_t cut = carry_down<record_pairs>(v8, v7);
    const std::uint8_t own = mode_or_one(load_u8(v8, record_v8::mode));
    // The byte is read back from the new record, so this must follow carry_down.
    const std::uint8_t packed = record_v7::with_mode(load_u8(v7, record_v7::band_mode), log_mode ? *log_mode : own);
    store_u8(v7, record_v7::band_mode, packed);
    // With log mode 2, a QSO of mode 3 is stored as 2 and reported as replaced; one of mode 2 is
    // not.
    return {cut, log_mode && mode_or_one(record_v7::mode_of(packed)) != own};
}

std::string_view header_text_name(std::size_t k)
{
    return name_at(header_v8::fields, header_pairs[k].v8);
}

std::string_view record_text_name(std::size_t k)
{
    return name_at(record_v8::fields, record_pairs[k].v8);
}

} // namespace logfile
