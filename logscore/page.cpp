/*
 * Builds the whole HTML page in memory as one string, which page_html returns for the caller to
 * write. Each section function appends its own heading and content to that string, so the order of
 * calls in page_html is the order on the page. The tables share head and row, which send each
 * heading and cell through append_html. The score section draws on sheet_table, not_scored and
 * grouped, the same helpers the text sheet uses, so both show the same figures. The functions only
 * read the PageOf, whose references and pointers must stay valid for the length of the call.
 */
#include "page.hpp"

#include "clock_text.hpp"
#include "decimal.hpp"
#include "log_v8.hpp"
#include "markup_text.hpp"
#include "text.hpp"

namespace logscore {

using namespace logfile;

namespace {

void append_html(std::string& out, std::string_view text)
{
    append_markup_text(out, text);
}

// For use inside a concatenation, where append_html would need a statement of its own.
std::string html(std::string_view text)
{
    std::string out;
    append_html(out, text);
    return out;
}

const char* station_word(Station s)
{
    return s == Station::run ? "run" : "other";
}

// The style, and the script that sorts a table by the column of a heading
// clicked: by number where the cells are numbers, else as text.
constexpr std::string_view style = R"(<style>
body { font-family: sans-serif; font-size: 16px; margin: 24px; color: #111111; }
h1 { font-size: 26px; margin-bottom: 4px; }
h2 { font-size: 20px; margin-top: 32px; }
p.meta { color: #444444; margin-top: 0; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { border: 1px solid #BBBBBB; padding: 3px 10px; text-align: right; }
th { background: #EEEEEE; cursor: pointer; }
td.text, th.text { text-align: left; }
tfoot td { font-weight: bold; }
p.score { font-size: 20px; }
figure { margin: 0; overflow-x: auto; }
p.more { font-style: italic; }
</style>
)";

// Within CDATA, so that the page is well-formed XML as well as HTML.
constexpr std::string_view script = R"(<script>
//<![CDATA[
document.querySelectorAll("table.sortable th").forEach(function (th, column) {
  th.addEventListener("click", function () {
    var body = th.closest("table").tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    var at = th.cellIndex, down = th.dataset.down !== "1";
    var value = function (row) { var t = row.cells[at].textContent; var n = Number(t.replace(/,/g, "")); return t !== "" && !isNaN(n) ? n : t; };
    rows.sort(function (a, b) { var x = value(a), y = value(b); return (x < y ? -1 : x > y ? 1 : 0) * (down ? 1 : -1); });
    rows.forEach(function (row) { body.appendChild(row); });
    th.dataset.down = down ? "1" : "0";
  });
});
//]]>
</script>
)";

// A table's heading row; `text` the columns whose cells are words.
void head(std::string& out, const std::vector<std::string_view>& headings, std::size_t text_columns)
{
    out += "<thead><tr>";
    for (std::size_t c = 0; c < headings.size(); ++c) {
        out += c < text_columns ? "<th class=\"text\">" : "<th>";
        append_html(out, headings[c]);
        out += "</th>";
    }
    out += "</tr></thead>\n";
}

// Cells are handed over as plain text, since each goes through append_html here; one already
// passed through html would be converted twice.
void row(std::string& out, const std::vector<std::string>& cells, std::size_t text_columns)
{
    out += "<tr>";
    for (std::size_t c = 0; c < cells.size(); ++c) {
        out += c < text_columns ? "<td class=\"text\">" : "<td>";
        append_html(out, cells[c]);
        out += "</td>";
    }
    out += "</tr>\n";
}

// Takes the full count, not the number of rows written: with 1250 in all and most_rows at 1000 it
// says "and 250 more", and at exactly 1000 it adds nothing. The subtraction is unsigned, so it
// must stay behind the comparison.
void more(std::string& out, std::uint64_t all)
{
    if (all > most_rows)
        out += "<p class=\"more\">and " + decimal(all - most_rows) + " more, not listed here (logscore --list shows "
               "all)</p>\n";
}

// A time of 0 stands for no time and gives an empty cell rather than a date.
std::string date_text(std::int32_t time)
{
    std::string text;
    if (time != 0)
        append_date(text, clock_reading(time));
    return text;
}

std::string time_text(std::int32_t time)
{
    std::string text;
    if (time != 0)
        append_time(text, clock_reading(time));
    return text;
}

// The rules as the check applied them, in words.
std::string rules_text(const BandRules& r)
{
    std::string text = r.min_period == 0 ? "band periods not checked"
                                         : "a band period of at least " + decimal(static_cast<std::uint64_t>(r.min_period)) +
            " seconds, " + (r.period_start == BandRules::PeriodStart::classic ? "classic" : "from the first QSO") + " start";
    if (r.per_hour)
        text += "; at most " + decimal(*r.per_hour) + " band changes in a clock hour";
    if (r.whole_minutes)
        text += "; times in whole minutes";
    return text;
}

// This table has the class "sheet", not "sortable", so the script leaves its bands in their order.
void sheet_part(std::string& out, const PageOf& page)
{
    const SheetOf& of = page.sheet;
    const ScoreSheet& s = page.score;
    out += "<h2>Score</h2>\n<table class=\"sheet\">\n";
    const SheetTable table = sheet_table(of, s);
    std::vector<std::string_view> headings{"Band"};
    headings.insert(headings.end(), table.headings.begin(), table.headings.end());
    head(out, headings, 1);
    out += "<tbody>\n";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // The last row from sheet_table is the total, so the body is closed and the footer opened
        // just before it. As that row is always there, the closing tfoot tag after the loop always
        // has its opening one.
        if (r + 1 == table.rows.size())
            out += "</tbody>\n<tfoot>\n";
        // Band labels get the unit, as in "20 m"; the total's label stays bare.
        std::vector<std::string> cells{std::string(table.labels[r]) + (r + 1 < table.rows.size() ? " m" : "")};
        cells.insert(cells.end(), table.rows[r].begin(), table.rows[r].end());
        row(out, cells, 1);
    }
    out += "</tfoot>\n</table>\n";
    // The multiplication sign is a numeric reference because XML without a DTD knows no name for
    // it, and the page must also parse as XML.
    out += "<p class=\"score\">" + grouped(s.total.points) + " points &#215; " + grouped(s.multiplier_sum) +
        " multipliers = <strong>" + grouped(s.score) + "</strong></p>\n";
    const std::vector<std::string> skipped = not_scored(s);
    if (!skipped.empty()) {
        out += "<p>Not scored: ";
        for (std::size_t i = 0; i < skipped.size(); ++i)
            out += (i > 0 ? ", " : "") + html(skipped[i]);
        out += "</p>\n";
    }
}

// One row for each entry of the picture's hours; an hour without an entry gets no row, not a row
// of zeros.
void hours_part(std::string& out, const PageOf& page)
{
    out += "<h2>QSOs per hour</h2>\n<table id=\"hours\" class=\"sortable\">\n";
    head(out, {"Date", "Hour", "Run station", "Other station", "Both"}, 2);
    out += "<tbody>\n";
    for (const auto& [hour, counts] : page.picture.hours()) {
        // Index 0 is the run station and 1 the other, matching the order of the headings. The
        // inner counts are added up, so 3 and 4 in counts[0] show as 7 under "Run station".
        std::uint64_t qsos[2] = {0, 0};
        for (std::size_t k = 0; k < 2; ++k)
            for (std::uint32_t n : counts[k])
                qsos[k] += n;
        // The map's key counts whole hours, so it is turned back into seconds and moved by
        // time_shift_seconds before the clock is read.
        const ClockReading c =
            clock_reading(static_cast<std::int32_t>(hour * seconds_per_hour + time_shift_seconds));
        std::string date, hh;
        append_date(date, c);
        // Two digits keep "07:00" before "10:00" when the script sorts this column, which it
        // compares as text.
        append_fixed(hh, c.hour, 2);
        row(out, {date, hh + ":00", decimal(qsos[0]), decimal(qsos[1]), decimal(qsos[0] + qsos[1])}, 2);
    }
    out += "</tbody>\n</table>\n";
}

// All four columns hold words, hence the 4 given to both head and row. The findings are written in
// the order given, without the row limit of the dupes and calls.
void findings_part(std::string& out, const PageOf& page)
{
    out += "<h2>Band-change findings</h2>\n<p>Rules: " + html(rules_text(page.rules)) + ". " +
        decimal(page.findings.size()) + " findings.</p>\n";
    out += "<table id=\"findings\" class=\"sortable\">\n";
    head(out, {"Date", "Time", "Station", "Finding"}, 4);
    out += "<tbody>\n";
    for (const Finding& f : page.findings)
        row(out, {date_text(f.time), time_text(f.time), station_word(f.station), f.line}, 4);
    out += "</tbody>\n</table>\n";
}

void dupes_part(std::string& out, const PageOf& page)
{
    const std::vector<Dupe>& dupes = page.score.dupes;
    // The sentence and the closing remark use the score's count, the rows its list; both must
    // describe the same dupes for the number left over to be right.
    const std::uint64_t all = page.score.total.dupes;
    out += "<h2>Dupes</h2>\n<p>" + decimal(all) + " dupes: a call again on the band" +
        (page.sheet.rules->dupes_per_mode ? " and mode" : "") + "; the first QSO counts.</p>\n";
    out += "<table id=\"dupes\" class=\"sortable\">\n";
    head(out, {"QSO", "Date", "Time", "Band", "Call", "First QSO"}, 0);
    out += "<tbody>\n";
    // Bounded by the list as well as by most_rows, since either may be the shorter.
    for (std::size_t i = 0; i < dupes.size() && i < most_rows; ++i) {
        const Dupe& d = dupes[i];
        std::string band;
        append_band(band, d.band);
        row(out, {decimal(d.qso), date_text(d.time), time_text(d.time), band + " m", d.call, decimal(d.first)}, 0);
    }
    out += "</tbody>\n</table>\n";
    more(out, all);
}

void calls_part(std::string& out, const PageOf& page)
{
    const std::vector<CallToCheck>& calls = page.score.to_check;
    const std::uint64_t all = page.score.calls_to_check;
    out += "<h2>Calls to check</h2>\n<p>" + decimal(all) +
        " calls that the check list does not hold, or of no country: the calls a log checker looks at first.</p>\n";
    out += "<table id=\"calls\" class=\"sortable\">\n";
    head(out, {"Call", "Why", "QSOs"}, 3);
    out += "<tbody>\n";
    for (std::size_t i = 0; i < calls.size() && i < most_rows; ++i) {
        const CallToCheck& c = calls[i];
        // Both reasons can hold for one call, which then reads "no country, not in the check
        // list"; the comma appears only when the first reason is there.
        std::string why = c.no_country ? "no country" : "";
        if (c.not_in_check_list)
            why += std::string(why.empty() ? "" : ", ") + "not in the check list";
        std::string qsos;
        for (std::size_t q = 0; q < c.qsos.size(); ++q)
            qsos += (q > 0 ? ", " : "") + decimal(c.qsos[q]);
        row(out, {c.call, why, qsos}, 3);
    }
    out += "</tbody>\n</table>\n";
    more(out, all);
}

} // namespace

// The rules and the countries are dereferenced without a check, so neither pointer may be null. An
// empty contest name falls back to the name in the rules, and an empty category drops its part of
// the heading.
std::string page_html(const PageOf& page)
{
    const SheetOf& of = page.sheet;
    const std::string contest = of.contest.empty() ? std::string(of.rules->name) : of.contest;
    // These two bytes are the UTF-8 form of a middle dot, which relies on the charset the page
    // declares.
    const std::string dot = " \xC2\xB7 ";
    // HTML5 that is well-formed XML too: what a browser and an XML reader
    // both take as it is.
    std::string out = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                      "<meta charset=\"utf-8\"/>\n<title>";
    append_html(out, of.call);
    out += dot + html(contest) + "</title>\n";
    out += style;
    out += "</head>\n<body>\n<h1>";
    append_html(out, of.call);
    out += dot + html(contest);
    if (!of.category.empty())
        out += dot + html(of.category);
    out += "</h1>\n<p class=\"meta\">The log ";
    append_html(out, of.log);
    out += ", scored with the country file of " +
        html(of.countries->version().empty() ? "no version" : of.countries->version()) + " (";
    append_html(out, of.countries->path());
    out += ").</p>\n";
    sheet_part(out, page);
    out += "<h2>The contest</h2>\n<figure>\n";
    page.picture.write(page.totals, out, false);
    out += "</figure>\n";
    hours_part(out, page);
    findings_part(out, page);
    dupes_part(out, page);
    calls_part(out, page);
    // The script looks up the table headings as soon as it is read, so it has to come after the
    // tables; placed in the head it would find none and clicks would do nothing.
    out += script;
    out += "</body>\n</html>\n";
    return out;
}

} // namespace logscore
