/*
 * Holds the code tables and looks them up both ways, from text to row number and from row number
 * to text. A row's position is its number in a version 8 header, so moving or inserting rows would
 * change what existing logs mean. The tables are only read.
 */
#include "code_tables.hpp"

namespace logfile {

namespace {

// Order also settles short texts: "CQ" finds row 0, "CQWW", and never reaches "CQP " in row 12.
constexpr CodeRow contest_rows[] = {
    {"CQWW", "CQ World Wide"},
    {"C160", "CQ 160 Meter"},
    {"WPX ", "CQ Prefix Test"},
    {"ARRL", "ARRL DX Test, W/VE Side"},
    {"ARDX", "ARRL DX Test, DX Side"},
    {"AR10", "ARRL 10 Meter"},
    {"A160", "ARRL 160 Meter"},
    {"SS  ", "ARRL Sweepstakes"},
    {"VHF ", "ARRL VHF QSO Party"},
    {"FD  ", "Field Day"},
    {"WAE ", "Worked All Europe"},
    {"DXPN", "DX'pedition"},
    {"CQP ", "Cal QSO Party"},
    {"IARU", "HF World Championship"},
    {"AA  ", "All Asia, DX Side"},
};

constexpr CodeRow mode_rows[] = {
    {"CW   ", "Morse"},
    {"SSB  ", "Voice"},
    {"RTTY ", ""},
};

constexpr CodeRow category_rows[] = {
    {"SO", "Single Operator"},
    {"SU", "Single Unlimited"},
    {"MS", "Multi Single"},
    {"M2", "Multi Two"},
    {"MM", "Multi Multi"},
    {"QRP", "Single Operator QRP"},
    {"LP", "Single Operator Low Power"},
    {"HP", "Single Operator High Power"},
    {"RV", "Rover Station"},
    {"LM", "Limited Multi"},
    {"SB", "Single Operator Single Band"},
};

constexpr CodeRow network_rows[] = {
    {"NONE  ", ""},
    {"COM   ", ""},
    {"DRSI  ", ""},
    {"Remote", ""},
};

// Must keep the row order of network_rows, since one row number serves both. Case counts in
// find_code, so "REMOTE" is found here but not there.
constexpr CodeRow network_rows_down[] = {
    {"NONE  ", ""},
    {"COM   ", ""},
    {"DRSI  ", ""},
    {"REMOTE", ""},
};

// Padding differs by row and matters to find_code: "TS440 " with its blank finds row 1, but "FT890
// " finds nothing, being longer than the code in row 11.
constexpr CodeRow radio_rows[] = {
    {"NONE  ", ""}, {"TS440 ", ""}, {"TS850 ", ""}, {"TS940 ", ""}, {"TS950 ", ""},
    {"IC725 ", ""}, {"IC735 ", ""}, {"IC751 ", ""}, {"IC761 ", ""}, {"IC765 ", ""},
    {"IC781 ", ""}, {"FT890", ""},  {"FT990", ""},  {"FT1000", ""},
};

constexpr CodeRow port_rows[] = {
    {"NONE", ""}, {"COM1 ", ""}, {"COM2 ", ""}, {"COM3 ", ""}, {"COM4 ", ""}, {"LPT1", ""}, {"LPT2", ""},
};

} // namespace

const CodeTable contest_table{"contest", contest_rows};
const CodeTable mode_table{"mode", mode_rows};
const CodeTable category_table{"category", category_rows};
const CodeTable radio_table{"radio", radio_rows};
const CodeTable port_table{"port", port_rows};
const CodeTable network_table{"network", network_rows};
const CodeTable network_table_down{"network", network_rows_down};

std::optional<std::uint8_t> find_code(const CodeTable& table, std::string_view text)
{
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        // The text may be shorter than the code but not longer: "COM1" finds "COM1 " in the port
        // table.
        if (table.rows[row].code.starts_with(text))
            return static_cast<std::uint8_t>(row);
    }
    return std::nullopt;
}

std::string_view code_at(const CodeTable& table, std::size_t row)
{
    // No range check here: the caller must have made sure of the row, as code_text does.
    return table.rows[row].code;
}

std::optional<std::string_view> code_text(const CodeTable& table, std::size_t row)
{
    if (row >= table.rows.size())
        return std::nullopt;
    const std::string_view code = code_at(table, row);
    // For "SS  " the last non-blank is at 1, so 2 bytes stay. If a code were all blanks, npos + 1
    // would wrap to 0 and give the empty text.
    return code.substr(0, code.find_last_not_of(' ') + 1);
}

} // namespace logfile
