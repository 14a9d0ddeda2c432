// The summary sheet as text: a line of what it is of, a row per band and
// the total, the score, then what was not scored, and the lists asked for.
#include "sheet.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "clock_text.hpp"
#include "console.hpp"
#include "decimal.hpp"
#include "log_v8.hpp"

namespace logscore {

using namespace logfile;

namespace {

// Text as wide as the column or wider is added whole, with no padding. The comparison comes first
// because the subtraction is unsigned and would wrap round to a huge count.
void right(std::string& out, std::string_view text, std::size_t width)
{
    out.append(width > text.size() ? width - text.size() : 0, ' ');
    out += text;
}

} // namespace

// Joins the parts in reading order and returns the text without printing it. Calls, the station's
// and those in the lists, go through console::shown for standard output, so the result is meant
// for that stream.
std::string sheet_text(const SheetOf& of, const ScoreSheet& s)
{
    std::string out = console::shown(console::Stream::out, of.call) + "  " +
        (of.contest.empty() ? std::string(of.rules->name) : of.contest);
    if (!of.category.empty())
        out += "  " + of.category;
    const std::string version = of.countries->version().empty() ? "without a version" : of.countries->version();
    out += "  (country file " + version + ": " + of.countries->path() + ")\n";

    const SheetTable table = sheet_table(of, s);
    const std::vector<std::string_view>& headings = table.headings;
    const std::vector<std::vector<std::string>>& rows = table.rows;
    // Each column is as wide as its longest cell or heading, plus two spaces of gap: with "QSOs"
    // over "12345" the width is 5 + 2 = 7. The total row is measured too, as it often has the
    // longest numbers.
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < headings.size(); ++c) {
        std::size_t w = headings[c].size();
        for (const auto& r : rows)
            w = std::max(w, r[c].size());
        widths.push_back(w + 2);
    }
    // Takes the row as auto because the headings are string views and the cells strings. The label
    // is filled up to five characters, the length of "Total", and a longer one is not cut.
    auto line = [&](std::string label, const auto& row) {
        label.resize(std::max<std::size_t>(label.size(), 5), ' ');
        out += label;
        for (std::size_t c = 0; c < row.size(); ++c)
            right(out, row[c], widths[c]);
        out += "\n";
    };
    line("Band", headings);
    // Stops before the last row, which is the total and gets its own line below.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        std::string label;
        // Aligns the band names on the right within four characters, so "80" becomes "  80" and
        // lines up under "160".
        right(label, table.labels[r], 4);
        line(label, rows[r]);
    }
    line("Total", rows.back());
    out += "Score  " + grouped(s.total.points) + " points x " + grouped(s.multiplier_sum) + " multipliers = " +
        grouped(s.score) + "\n";

    const std::vector<std::string> skipped = not_scored(s);
    if (!skipped.empty()) {
        out += "Not scored: ";
        for (std::size_t i = 0; i < skipped.size(); ++i)
            out += (i > 0 ? ", " : "") + skipped[i];
        out += "\n";
    }
    // Shown even when the list was not asked for; the hint at the option is then added, and
    // dropped when the list follows anyway.
    if (s.calls_without_country != 0)
        out += "Calls without a country: " + decimal(s.calls_without_country) +
            (of.list_unknown ? "\n" : " (--list=unknown shows them)\n");

    // The number in the heading is the size of the list itself, so it always agrees with the lines
    // below it.
    if (of.list_dupes) {
        out += "\nDupes: " + decimal(s.dupes.size()) + "\n";
        for (const Dupe& d : s.dupes) {
            std::string when, band;
            append_date_time(when, d.time);
            append_band(band, d.band);
            out += "QSO " + decimal(d.qso) + "  " + when + "  " + band + " m  " +
                console::shown(console::Stream::out, d.call) + "  (first: QSO " + decimal(d.first) + ")\n";
        }
    }
    if (of.list_unknown) {
        out += "\nCalls to check: " + decimal(s.to_check.size()) + " (not in the check list, or of no country)\n";
        for (const CallToCheck& c : s.to_check) {
            out += console::shown(console::Stream::out, c.call) + "  QSO ";
            for (std::size_t i = 0; i < c.qsos.size(); ++i)
                out += (i > 0 ? ", " : "") + decimal(c.qsos[i]);
            // The two reasons are tested apart, so a call that has both gets both remarks.
            if (c.no_country)
                out += "  (no country)";
            if (c.not_in_check_list)
                out += "  (not in the check list)";
            out += "\n";
        }
    }
    return out;
}

} // namespace logscore
