// Writes a version 8 contest log of made-up but plausible QSOs: two
// stations, band changes (some of them too quick), and a few QSOs that carry
// the station's own call as a deletion mark. The same arguments always give
// the same bytes. With "one-band", every QSO is on 20 m: a log with no band
// change, which shows what a scan of the records alone costs.
#include <charconv>
#include <cstdint>
#include <string>

#include "files.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "log_v8.hpp"
#include "named_output.hpp"
#include "new_file.hpp"
#include "text.hpp"
#include "tool_main.hpp"

namespace {

using namespace logfile;

constexpr const char* own_call = "K9ZQ";

// A small linear congruential generator: reproducible on every platform.
class Dice {
public:
    std::uint32_t roll(std::uint32_t sides)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((state_ >> 33) % sides);
    }

private:
    std::uint64_t state_ = 20241123;
};

// A worked station: its call, and the exchange it sent (the report and its
// CQ zone, as in CQ World Wide).
struct Worked {
    std::string call;
    std::string exchange;
};

Worked random_station(Dice& dice)
{
    struct Prefix {
        const char* prefix;
        const char* exchange;
    };
    static constexpr Prefix prefixes[] = {
        {"K", "599 04"}, {"W", "599 05"},  {"N", "599 03"},  {"AA", "599 05"}, {"VE", "599 04"},
        {"DL", "599 14"}, {"G", "599 14"}, {"F", "599 14"},  {"EA", "599 14"}, {"I", "599 15"},
        {"JA", "599 25"}, {"PY", "599 11"}, {"LU", "599 13"}, {"ZS", "599 38"}, {"VK", "599 30"},
        {"OH", "599 15"}, {"SM", "599 14"}, {"OK", "599 15"}, {"UA", "599 16"}, {"HA", "599 15"}};
    const Prefix& p = prefixes[dice.roll(20)];
    std::string call = p.prefix;
    call += static_cast<char>('0' + dice.roll(10));
    std::uint32_t letters = 1 + dice.roll(3);
    for (std::uint32_t i = 0; i < letters; ++i)
        call += static_cast<char>('A' + dice.roll(26));
    return {call, p.exchange};
}

LogHeaderV8 sample_header()
{
    LogHeaderV8 h{};
    put_text(h, header_v8::text0, "SAMPLE CONTEST LOG");
    put_text(h, header_v8::version_text, "ZQ 8.12");
    put_text(h, header_v8::station_call, own_call);
    put_text(h, header_v8::text80, "A. OPERATOR");
    put_text(h, header_v8::text112, "123 ANTENNA ROAD");
    put_text(h, header_v8::text176, "SPRINGFIELD");
    put_text(h, header_v8::text208, "IL");
    put_text(h, header_v8::text216, "62701");
    h[header_v8::contest.offset] = 0; // CQWW
    h[header_v8::mode.offset] = 0; // CW
    h[header_v8::category.offset] = 2; // multi single
    h[header_v8::digit262.offset] = 4;
    h[header_v8::radio.offset] = 2;
    h[header_v8::port.offset] = 1;
    h[header_v8::switches264.offset] = 1;
    h[header_v8::switches264.offset + 3] = 1;
    put_text(h, header_v8::text294, "K9ZQ W9XYZ");
    return h;
}

// The two stations keep their own band and clock; the run station stays
// long on a band, the other one hops.
struct Station {
    std::uint8_t band;
    std::uint32_t qsos_left_on_band;
};

void write_sample(const std::string& name, std::uint64_t records, bool one_band)
{
    // A device or FIFO named (/dev/stdout) is written into; any other name
    // gets a new file, put in place once complete.
    NamedOutput place;
    if (OpenError error = place.find(name))
        fail("cannot create " + name + ": " + error.reason());
    NewFile sample;
    if (!place.is_stream()) {
        if (OpenError error = sample.create(place.folder(), place.file(), beside(place.file(), ".new")))
            fail("cannot create " + name + ": " + error.reason());
    }
    OutputFile& out = place.is_stream() ? place.stream() : sample.file();
    write_header_v8(out, sample_header());

    Dice dice;
    Station stations[2] = {{4, 40}, {3, 8}};
    // 2024-11-23 00:00:00 on the log's clock.
    std::uint32_t clock = 1732320000U + static_cast<std::uint32_t>(time_shift_seconds);
    for (std::uint64_t i = 0; i < records; ++i) {
        int which = dice.roll(3) == 0 ? 1 : 0;
        Station& st = stations[which];
        if (st.qsos_left_on_band == 0) {
            st.band = static_cast<std::uint8_t>(1 + (st.band + dice.roll(5)) % 6);
            st.qsos_left_on_band = which == 0 ? 30 + dice.roll(40) : 4 + dice.roll(14);
        }
        --st.qsos_left_on_band;
        clock += 5 + dice.roll(40);

        QsoRecordV8 r{};
        const Worked worked = dice.roll(97) == 0 ? Worked{own_call, "599 04"} : random_station(dice);
        put_text(r, record_v8::call, worked.call);
        put_text(r, record_v8::text16, worked.exchange);
        store_u8(r, record_v8::band, one_band ? 4 : st.band);
        store_u8(r, record_v8::mode, 1);
        store_u8(r, record_v8::flags, which == 1 ? record_v8::other_station_flag : 0);
        store_u16le(r, record_v8::opaque28, static_cast<std::uint16_t>(1 + dice.roll(40)));
        store_u32le(r, record_v8::opaque34, 14000000U + dice.roll(350000));
        store_u32le(r, record_v8::time, clock);
        write_record_v8(out, r);
    }
    if (place.is_stream()) {
        out.close();
        return;
    }
    sample.finish(nullptr, fresh_mode());
    Placement placement{&sample};
    put_in_place(std::span(&placement, 1));
}

const ToolInfo info{
    .name = "make-sample-log",
    .version = "make-sample-log 1.0",
    .summary = "Write FILE, a version 8 log of RECORDS made-up QSOs (default 250) of two stations; one-band puts "
               "every QSO on 20 m. The same arguments always give the same bytes.",
    .operand = "FILE [RECORDS [one-band]]",
    .options = {},
    .most_operands = 3,
    .failure = "the file could not be written",
    .has_manual = false,
};

class MakeSampleLog : public Tool {
public:
    Outcome run(const Operands& operands) override
    {
        if (operands.empty())
            return wrong_command_line(info, "missing operand FILE");
        // A name like an option is more likely a mistyped one.
        if (operands[0].starts_with("-"))
            return wrong_command_line(info, "refused FILE '" + operands[0] + "': write ./" + operands[0] +
                                                " for a file of that name");
        std::uint64_t records = 250;
        if (operands.size() >= 2) {
            const std::string& n = operands[1];
            auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), records);
            if (n.empty() || error != std::errc() || end != n.data() + n.size())
                return wrong_command_line(info, "not a number of records: '" + n + "'");
        }
        if (operands.size() == 3 && operands[2] != "one-band")
            return wrong_command_line(info, "unknown word '" + operands[2] + "' (only one-band)");
        write_sample(operands[0], records, operands.size() == 3);
        return Outcome::completed;
    }
};

} // namespace

int main(int argc, char** argv)
{
    MakeSampleLog tool;
    return tool_main(argc, argv, info, tool);
}
