// Logs converted down and up again (sink, then lift) keep every value
// that both versions can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code_tables.hpp"
#include "fs.hpp"
#include "log_v7.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "text.hpp"

namespace {

using namespace logfile;
using namespace testing_support;

// Numbers that look random but start from a fixed state, so each run of the test builds the same
// log and a failure can be repeated.
class Dice {
public:
    std::uint32_t roll(std::uint32_t sides)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so the draw takes the high
        // 31. The result is 0 to sides - 1; sides must not be 0.
        return static_cast<std::uint32_t>((state_ >> 33) % sides);
    }
    std::string text(std::size_t max)
    {
        // One side more than max makes the length 0 to max, so a text can be empty or fill its
        // field to the last byte.
        std::string t(roll(static_cast<std::uint32_t>(max) + 1), ' ');
        // The codes run from 33 to 126: no NUL that would end the text early, and no blank that
        // might be taken for padding.
        for (char& c : t)
            c = static_cast<char>(' ' + 1 + roll(94));
        return t;
    }

private:
    std::uint64_t state_ = 7;
};

struct TextField {
    Field v7;
    // Bytes the text may take in version 8; what lies beyond them is expected to be lost on the
    // way up.
    std::size_t v8_room;
};

const TextField header_texts[] = {
    {header_v7::text0, 32}, {header_v7::station_call, 32}, {header_v7::text34, 32}, {header_v7::text64, 64},
    {header_v7::text104, 32}, {header_v7::text131, 8}, {header_v7::text134, 32}, {header_v7::text203, 64},
    {header_v7::text238, 64}, {header_v7::text258, 64}, {header_v7::text284, 16}, {header_v7::text295, 8},
    {header_v7::text300, 64}, {header_v7::text310, 64}, {header_v7::text322, 96}, {header_v7::text368, 8},
    {header_v7::text378, 282},
};

const Field header_numbers[] = {header_v7::word9, header_v7::byte11, header_v7::words154, header_v7::switch_bits196,
                                header_v7::digit290};

// The table is held by reference and serves only to name the field when a comparison fails.
struct CodeField {
    Field v7;
    const CodeTable& table;
};

const CodeField header_codes[] = {
    {header_v7::contest_code, contest_table}, {header_v7::mode_code, mode_table},
    {header_v7::category_code, category_table}, {header_v7::network_code, network_table_down},
    {header_v7::radio_code, radio_table}, {header_v7::port_code, port_table},
};

const TextField record_texts[] = {{record_v7::call, 16}, {record_v7::text30, 8}};
const Field record_numbers[] = {record_v7::opaque0, record_v7::opaque2, record_v7::opaque6, record_v7::time,
                                record_v7::flags, record_v7::band_mode, record_v7::opaque35, record_v7::opaque36};

// Takes the field's whole room as raw bytes, so a zero byte inside a number does not end the
// comparison as it would end a text.
std::string bytes_at(Bytes block, Field f)
{
    return bytes_of(block.subspan(f.offset, f.room));
}

void expect_texts_kept(Bytes before, Bytes after, std::span<const TextField> fields)
{
    for (const TextField& f : fields) {
        SCOPED_TRACE(::testing::Message() << "text at " << f.v7.offset);
        std::string_view t = get_text(before, f.v7);
        // A text of 40 characters with room for 32 in version 8 must come back as its first 32; a
        // shorter one must come back whole.
        EXPECT_EQ(get_text(after, f.v7), t.substr(0, std::min(t.size(), f.v8_room)));
    }
}

TEST(RoundTrip, UpAndDownKeepsWhatBothVersionsHold)
{
    Dice dice;
    LogHeaderV7 header{};
    for (const TextField& f : header_texts)
        put_text(header, f.v7, dice.text(f.v7.room));
    for (Field f : header_numbers)
        for (std::size_t i = 0; i < f.room; ++i)
            header[f.offset + i] = static_cast<std::uint8_t>(dice.roll(256));
    // Only the low four bits are rolled (0 to 15), so this byte is filled and compared apart from
    // header_numbers, whose bytes take all 256 values.
    header[header_v7::switch_bits197.offset] = static_cast<std::uint8_t>(dice.roll(16));
    // A contest whose QSOs keep their own modes; network row 3 is spelled
    // differently by the two converters and so cannot survive.
    put_text(header, header_v7::contest_code, "C160");
    put_text(header, header_v7::mode_code, code_at(mode_table, 2));
    put_text(header, header_v7::category_code, code_at(category_table, 5));
    put_text(header, header_v7::network_code, code_at(network_table_down, 2));
    put_text(header, header_v7::radio_code, code_at(radio_table, 13));
    put_text(header, header_v7::port_code, code_at(port_table, 4));

    std::string log = bytes_of(header);
    std::vector<QsoRecordV7> records(300);
    for (QsoRecordV7& r : records) {
        for (const TextField& f : record_texts)
            put_text(r, f.v7, dice.text(f.v7.room));
        for (Field f : record_numbers)
            for (std::size_t i = 0; i < f.room; ++i)
                r[f.offset + i] = static_cast<std::uint8_t>(dice.roll(256));
        std::uint8_t& band_mode = r[record_v7::band_mode.offset];
        // The low half stays as rolled and the high half becomes 1 to 15: a low half of 0x0A with
        // mode 3 gives 0x3A. Mode 0 is never made.
        band_mode = static_cast<std::uint8_t>((band_mode & 0x0F) | (1 + dice.roll(15)) << 4); // modes 1 to 15
        log += bytes_of(r);
    }

    TempDir dir;
    write_file(dir / "log.bin", log);
    ASSERT_EQ(run_program(program_path("lift"), {"log"}, {.cwd = dir.path()}).status, 0);
    // 300 records make 16024 bytes here against 398 + 37 * 300 = 11498 before, which proves that
    // lift did convert the file before sink turns it back.
    ASSERT_EQ(read_file(dir / "log.bin").size(), 1024u + 50 * records.size());
    RunResult down = run_program(program_path("sink"), {"log"}, {.cwd = dir.path()});
    ASSERT_EQ(down.status, 0) << down.err;
    const std::string result = read_file(dir / "log.bin");
    // This must hold before the views below are cut: the last record starts at 398 + 37 * 299 =
    // 11461 and ends exactly at 11498.
    ASSERT_EQ(result.size(), log.size());

    // The view borrows the bytes of result, which must stay unchanged while it is in use.
    const Bytes after(reinterpret_cast<const std::uint8_t*>(result.data()), result.size());
    {
        SCOPED_TRACE("header");
        expect_texts_kept(header, after, header_texts);
        for (Field f : header_numbers)
            EXPECT_EQ(bytes_at(after, f), bytes_at(header, f)) << "field at " << f.offset;
        EXPECT_EQ(after[header_v7::switch_bits197.offset], header[header_v7::switch_bits197.offset]);
        for (const CodeField& f : header_codes)
            EXPECT_EQ(get_text(after, f.v7), get_text(header, f.v7)) << f.table.field;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "record " << i);
        const Bytes r = after.subspan(398 + 37 * i, 37);
        expect_texts_kept(records[i], r, record_texts);
        for (Field f : record_numbers)
            EXPECT_EQ(bytes_at(r, f), bytes_at(records[i], f)) << "field at " << f.offset;
    }
}

} // namespace
