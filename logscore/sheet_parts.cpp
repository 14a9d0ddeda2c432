// What the sheet is made of, the same in text and on the page.
#include "sheet.hpp"

#include "decimal.hpp"
#include "log_v8.hpp"

namespace logscore {

using namespace logfile;

// The headings and labels are views, so the text they point at must outlive the table. Rows and
// labels are added in pairs and share an index, and the total is always last; callers rely on that
// to tell it from the bands, and on there being at least one row.
SheetTable sheet_table(const SheetOf& of, const ScoreSheet& s)
{
    // The columns: QSOs, dupes, points, then the contest's multipliers.
    SheetTable table;
    table.headings = {"QSOs", "Dupes", "Points"};
    for (const MultiplierKind k : of.rules->multipliers)
        table.headings.push_back(multiplier_headings[static_cast<std::size_t>(k)]);
    // Goes through the multipliers in the same order as the headings above, which keeps each count
    // under its own heading.
    auto cells = [&](const BandScore& b) {
        std::vector<std::string> c{decimal(b.qsos), decimal(b.dupes), decimal(b.points)};
        for (const MultiplierKind k : of.rules->multipliers)
            c.push_back(decimal(b.multipliers[static_cast<std::size_t>(k)]));
        return c;
    };
    for (std::size_t b = 0; b < band_count; ++b) {
        // Band numbers start at 1 and the arrays at 0, hence the b + 1.
        if (of.rules->has_band(static_cast<std::uint8_t>(b + 1))) {
            table.rows.push_back(cells(s.bands[b]));
            table.labels.push_back(band_metres[b]);
        }
    }
    table.rows.push_back(cells(s.total));
    table.labels.push_back("Total");
    return table;
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three:
// 23859066 has eight, so commas fall at i = 2 and i = 5. The test for i > 0 keeps 123456 from
// starting with one.
std::string grouped(std::uint64_t n)
{
    const std::string digits = decimal(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Kinds with a count of 0 are left out, so an empty result means that nothing was skipped and
// callers can drop the whole line.
std::vector<std::string> not_scored(const ScoreSheet& s)
{
    std::vector<std::string> parts;
    const auto count_of = [&](std::uint64_t n, std::string_view words) {
        if (n != 0)
            parts.push_back(decimal(n) + " QSOs " + std::string(words));
    };
    count_of(s.not_scored.no_call, "without a call");
    count_of(s.not_scored.own_call, "with the own call");
    count_of(s.not_scored.no_band, "on no band of the contest");
    count_of(s.not_scored.no_mode, "in no mode of the three");
    return parts;
}

} // namespace logscore
