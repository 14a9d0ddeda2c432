/*
 * Translates between the log's contest and mode row numbers and the contests' names, in both
 * directions, over one table. An empty cell means that the table has no name for that contest in
 * that mode. contest_id() reads a cell directly, contest_named() falls back on the contest table's
 * code, and contest_rows() searches the cells in row order.
 */
#include "contest_ids.hpp"

#include <array>

#include "code_tables.hpp"

namespace logfile {

namespace {

// By contest row, for the header's mode rows CW, SSB and RTTY.
constexpr std::array<std::array<std::string_view, 3>, 15> ids{{
    {"CQ-WW-CW", "CQ-WW-SSB", "CQ-WW-RTTY"},
    {"CQ-160-CW", "CQ-160-SSB", ""},
    {"CQ-WPX-CW", "CQ-WPX-SSB", "CQ-WPX-RTTY"},
    {"ARRL-DX-CW", "ARRL-DX-SSB", ""},
    {"ARRL-DX-CW", "ARRL-DX-SSB", ""},
    {"ARRL-10", "ARRL-10", "ARRL-10"},
    {"ARRL-160", "ARRL-160", "ARRL-160"},
    {"ARRL-SS-CW", "ARRL-SS-SSB", ""},
    {"", "", ""},
    {"ARRL-FIELD-DAY", "ARRL-FIELD-DAY", "ARRL-FIELD-DAY"},
    {"DARC-WAEDC-CW", "DARC-WAEDC-SSB", "DARC-WAEDC-RTTY"},
    {"", "", ""},
    {"CA-QSO-PARTY", "CA-QSO-PARTY", "CA-QSO-PARTY"},
    {"IARU-HF", "IARU-HF", "IARU-HF"},
    {"ALL-ASIAN-DX-CW", "ALL-ASIAN-DX-PHONE", ""},
}};

} // namespace

std::optional<std::string_view> contest_id(std::uint8_t contest, std::uint8_t mode)
{
    // The bounds are tested before the cell is read. Contest 1 with mode 2 meets an empty cell and
    // gives nothing.
    if (contest >= ids.size() || mode >= ids[contest].size() || ids[contest][mode].empty())
        return std::nullopt;
    return ids[contest][mode];
}

std::string contest_named(std::uint8_t contest, std::uint8_t mode)
{
    if (std::optional<std::string_view> id = contest_id(contest, mode))
        return std::string(*id);
    return std::string(code_text(contest_table, contest).value_or(""));
}

std::optional<ContestRows> contest_rows(std::string_view id)
{
    for (std::size_t contest = 0; contest < ids.size(); ++contest) {
        const auto& row = ids[contest];
        for (std::size_t mode = 0; mode < row.size(); ++mode) {
            // An empty id would otherwise match the first empty cell. "ARRL-DX-CW" stands in rows
            // 3 and 4, and the search ends at 3.
            if (row[mode] != id || id.empty())
                continue;
            // "CQ-WW-SSB" gives contest 0 and mode 1. "IARU-HF" fills its whole row, so its mode
            // stays open.
            const bool every_mode = row[0] == row[1] && row[1] == row[2];
            ContestRows rows{static_cast<std::uint8_t>(contest), std::nullopt};
            if (!every_mode)
                rows.mode = static_cast<std::uint8_t>(mode);
            return rows;
        }
    }
    return std::nullopt;
}

} // namespace logfile
