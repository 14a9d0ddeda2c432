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

// 23859066 as "23,859,066".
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

void right(std::string& out, std::string_view text, std::size_t width)
{
    out.append(width > text.size() ? width - text.size() : 0, ' ');
    out += text;
}

// A QSO count of a kind not scored, in words, or nothing.
void count_of(std::vector<std::string>& parts, std::uint64_t n, std::string_view words)
{
    if (n != 0)
        parts.push_back(decimal(n) + " QSOs " + std::string(words));
}

} // namespace

std::string sheet_text(const SheetOf& of, const ScoreSheet& s)
{
    std::string out = console::shown(console::Stream::out, of.call) + "  " +
        (of.contest.empty() ? std::string(of.rules->name) : of.contest);
    if (!of.category.empty())
        out += "  " + of.category;
    const std::string version = of.countries->version().empty() ? "without a version" : of.countries->version();
    out += "  (country file " + version + ": " + of.countries->path() + ")\n";

    // The columns: QSOs, dupes, points, then the contest's multipliers.
    std::vector<std::string_view> headings{"QSOs", "Dupes", "Points"};
    for (const MultiplierKind k : of.rules->multipliers)
        headings.push_back(multiplier_headings[static_cast<std::size_t>(k)]);
    auto cells = [&](const BandScore& b) {
        std::vector<std::string> c{decimal(b.qsos), decimal(b.dupes), decimal(b.points)};
        for (const MultiplierKind k : of.rules->multipliers)
            c.push_back(decimal(b.multipliers[static_cast<std::size_t>(k)]));
        return c;
    };
    // The contest's bands, and the total.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string_view> labels;
    for (std::size_t b = 0; b < band_count; ++b) {
        if (of.rules->has_band(static_cast<std::uint8_t>(b + 1))) {
            rows.push_back(cells(s.bands[b]));
            labels.push_back(band_metres[b]);
        }
    }
    rows.push_back(cells(s.total));
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < headings.size(); ++c) {
        std::size_t w = headings[c].size();
        for (const auto& r : rows)
            w = std::max(w, r[c].size());
        widths.push_back(w + 2);
    }
    auto line = [&](std::string label, const auto& row) {
        label.resize(std::max<std::size_t>(label.size(), 5), ' ');
        out += label;
        for (std::size_t c = 0; c < row.size(); ++c)
            right(out, row[c], widths[c]);
        out += "\n";
    };
    line("Band", headings);
    for (std::size_t r = 0; r < labels.size(); ++r) {
        std::string label;
        right(label, labels[r], 4);
        line(label, rows[r]);
    }
    line("Total", rows.back());
    out += "Score  " + grouped(s.total.points) + " points x " + grouped(s.multiplier_sum) + " multipliers = " +
        grouped(s.score) + "\n";

    std::vector<std::string> skipped;
    count_of(skipped, s.not_scored.no_call, "without a call");
    count_of(skipped, s.not_scored.own_call, "with the own call");
    count_of(skipped, s.not_scored.no_band, "on no band of the contest");
    count_of(skipped, s.not_scored.no_mode, "in no mode of the three");
    if (!skipped.empty()) {
        out += "Not scored: ";
        for (std::size_t i = 0; i < skipped.size(); ++i)
            out += (i > 0 ? ", " : "") + skipped[i];
        out += "\n";
    }
    if (s.calls_without_country != 0)
        out += "Calls without a country: " + decimal(s.calls_without_country) +
            (of.list_unknown ? "\n" : " (--list=unknown shows them)\n");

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
