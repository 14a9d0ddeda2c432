/*
 * Collects QSOs and violations during a pass over the log and then draws them all as one SVG
 * document, appended to a string. Two stores feed the drawing: counts per clock hour, which also
 * set the span and scale of the time axis, and for each station its stays and marks. The drawing
 * reads these without changing them, so it comes after the last QSO. It paints from back to front,
 * since later SVG elements cover earlier ones, and log text passes through append_text on its way
 * into the markup.
 */
#include "picture.hpp"

#include <algorithm>
#include <cstdio>

#include "clock_text.hpp"
#include "decimal.hpp"
#include "log_clock.hpp"
#include "log_v8.hpp"
#include "text.hpp"

namespace bandrule {

using namespace logfile;

namespace {

// The Okabe-Ito palette, which people with the common colour-vision
// deficiencies tell apart, but for its vermillion and black: red is for
// violations, black for text.
constexpr std::array<const char*, band_count> band_colours{"#E69F00", "#56B4E9", "#009E73",
                                                            "#F0E442", "#0072B2", "#CC79A7"};
constexpr const char* violation_colour = "#D00000";

// The picture's measures, in pixels.
constexpr int left = 100; // the labels' column
constexpr int right = 50; // room for the last date
constexpr int least_hour_width = 36; // a long contest's hour; a short one's fill the picture
constexpr int least_width = 960; // the legend's and the title's room, however short the log
constexpr int bars_top = 64; // below the two title lines
constexpr int bars_height = 170;
constexpr int axis_height = 34; // the hours' labels
constexpr int lane_gap = 24;
constexpr int row_height = 12;
constexpr int lane_height = row_height * static_cast<int>(band_count);
constexpr int legend_height = 40;

std::size_t index(Station station)
{
    // The same order as the arrays of hours_, stations_ and Totals: slot 0 is the run station,
    // slot 1 the other.
    return station == Station::other ? 1 : 0;
}

std::string counted(std::uint64_t n, const char* thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// A text of the log, or a line that holds one, as XML's character data: a
// byte from 0x80 as its Latin-1 character in UTF-8, a control byte as "?",
// and the marks of XML escaped.
void append_text(std::string& out, std::string_view text)
{
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: append_shown_byte(out, ch, true); // XML 1.0 allows no C0 control, and C1 ones poorly
        }
    }
}

void append_number(std::string& out, double v)
{
    // One decimal is fine enough for pixel positions and keeps a picture of many elements short:
    // 118.04 becomes 118.0.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    out += text;
}

// `<name a="v" ...>` pieces, written in order.
struct Element {
    std::string& out;
    // Begins the tag at once; the attr calls add to it and return the element, so they chain. The
    // chain must end in close, for an empty element, or in open, after which the caller writes the
    // content and the end tag.
    Element(std::string& o, const char* name) : out(o)
    {
        out += '<';
        out += name;
    }
    Element& attr(const char* name, double value)
    {
        out += ' ';
        out += name;
        out += "=\"";
        append_number(out, value);
        out += '"';
        return *this;
    }
    // Takes string literals and std::string too, while ints go to the double overload and come out
    // as, say, 960.0. The value is escaped, so a quote in it cannot end the attribute early.
    Element& attr(const char* name, std::string_view value)
    {
        out += ' ';
        out += name;
        out += "=\"";
        append_text(out, value);
        out += '"';
        return *this;
    }
    void close() { out += "/>\n"; }
    void open() { out += ">"; }
};

void text_at(std::string& out, double x, double y, std::string_view text, const char* anchor = "start")
{
    // y is the text's baseline. With "end" the text stops at x, which right-aligns the labels in
    // the left column.
    Element(out, "text").attr("x", x).attr("y", y).attr("text-anchor", anchor).open();
    append_text(out, text);
    out += "</text>\n";
}

} // namespace

std::int64_t Picture::hour_of(std::int32_t time)
{
    // A plain `/` truncates towards zero, which would count the last hour before 1970 together
    // with the first one after it: -1 / 3600 is 0.
    return floor_div(clock_seconds(time), seconds_per_hour);
}

void Picture::qso(Station station, std::uint8_t band, std::int32_t time)
{
    if (time == 0)
        return; // a QSO without a time has no place on the time axis
    // The test keeps the index inside the seven counters, of which slot 0 stays unused. The map's
    // [] adds an hour with all counts at zero when its first QSO comes.
    if (band >= 1 && band <= band_count)
        ++hours_[hour_of(time)][index(station)][band];
    // Joins consecutive QSOs on one band into a single stay: band 3 at 100 and 160, then band 5 at
    // 200, gives {3, 100, 160} and {5, 200, 200}. Bands without a row make stays too, so that
    // leaving and entering them still shows as a change.
    std::vector<Stay>& stays = stations_[index(station)].stays;
    if (stays.empty() || stays.back().band != band)
        stays.push_back({band, time, time});
    else
        stays.back().last = time;
}

void Picture::violation(Station station, std::int32_t time, std::string_view line)
{
    stations_[index(station)].violations.push_back({time, std::string(line)});
}

void Picture::crowded_hour(Station station, std::int32_t time, std::string_view line)
{
    stations_[index(station)].crowded.push_back({time, std::string(line)});
}

void Picture::write(const Totals& totals, std::string& out) const
{
    // The map is sorted by hour, so its ends give the span; last_hour is one past the last hour
    // with a QSO. Hours without QSOs in between count as well. With no hours both are 0, and the
    // max with 1 below prevents a division by zero.
    const std::int64_t first_hour = hours_.empty() ? 0 : hours_.begin()->first;
    const std::int64_t last_hour = hours_.empty() ? 0 : hours_.rbegin()->first + 1;
    const int hours = static_cast<int>(last_hour - first_hour);
    // Six hours get 810 / 6 = 135 pixels each and fill the 960. For 24 hours 810 / 24 = 33 is
    // below the least width, so 36 is taken and the picture grows to 100 + 864 + 50 = 1014.
    const int hour_width = std::max(least_hour_width, (least_width - left - right) / std::max(hours, 1));
    const int width = std::max(least_width, left + hours * hour_width + right);
    const int lanes_top = bars_top + bars_height + axis_height + lane_gap;
    const int height = lanes_top + 2 * (lane_height + lane_gap) + legend_height;
    // x of a time: its clock seconds since the first hour.
    const auto x_of = [&](std::int32_t t) {
        // With hours 36 pixels wide, a time 1800 seconds after the start of the first hour lies at
        // 100 + 1800 * 36 / 3600 = 118.
        return left + static_cast<double>(clock_seconds(t) - first_hour * seconds_per_hour) * hour_width /
            static_cast<double>(seconds_per_hour);
    };
    const auto x_of_hour = [&](std::int64_t h) { return static_cast<double>(left + (h - first_hour) * hour_width); };

    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    Element(out, "svg")
        .attr("xmlns", "http://www.w3.org/2000/svg")
        .attr("version", "1.1")
        .attr("width", width)
        .attr("height", height)
        .attr("viewBox", "0 0 " + std::to_string(width) + " " + std::to_string(height))
        .attr("font-family", "sans-serif")
        .attr("font-size", 11.0)
        .open();
    out += "\n";
    Element(out, "rect").attr("width", width).attr("height", height).attr("fill", "#FFFFFF").close();

    // The title: the call from the log, the rest the program's own; the
    // stations' counts on a line of their own, so that a short contest's
    // picture holds them.
    out += "<text x=\"" + std::to_string(left) + "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">";
    append_text(out, totals.call);
    // A middle dot, already in UTF-8. It is added to the output directly, since append_text would
    // take its two bytes for two Latin-1 characters.
    const std::string dot = " \xC2\xB7 ";
    if (!totals.contest.empty())
        out += dot + totals.contest;
    out += dot + std::to_string(totals.qsos) + " QSOs</text>\n";
    out += "<text x=\"" + std::to_string(left) + "\" y=\"44\" font-size=\"12\">";
    for (Station s : {Station::run, Station::other}) {
        const std::size_t k = index(s);
        out += std::string(s == Station::run ? "run" : dot + "other") + " station: " +
            counted(totals.changes[k], "band change") + ", " + counted(totals.violations[k], "violation");
    }
    out += "</text>\n";

    // QSOs per clock hour: the run station's bar, then the other station's.
    std::uint32_t most = 1;
    // The tallest stack of either station in any hour becomes the full height of the bars, so both
    // stations share one scale. Starting at 1 gives the axis a top label even when there are no
    // hours.
    for (const auto& [hour, counts] : hours_) {
        for (const auto& station : counts) {
            std::uint32_t sum = 0;
            for (std::size_t b = 1; b <= band_count; ++b)
                sum += station[b];
            most = std::max(most, sum);
        }
    }
    text_at(out, 10, bars_top + 40, "QSOs per hour");
    text_at(out, 10, bars_top + 54, "each hour: run,");
    text_at(out, 10, bars_top + 68, "then other");
    text_at(out, left - 6, bars_top + 4, std::to_string(most), "end");
    text_at(out, left - 6, bars_top + bars_height, "0", "end");
    // Two bars and three gaps of 2 pixels fill the hour: for 36 pixels, 2 + 15 + 2 + 15 + 2.
    const double bar_width = (hour_width - 6) / 2.0;
    for (const auto& [hour, counts] : hours_) {
        for (std::size_t k = 0; k < 2; ++k) {
            // SVG's y grows downwards, so the stack starts at the axis and y moves up by each
            // piece's height before that piece is drawn.
            double y = bars_top + bars_height;
            const double x = x_of_hour(hour) + 2 + static_cast<double>(k) * (bar_width + 2);
            for (std::size_t b = 1; b <= band_count; ++b) {
                if (counts[k][b] == 0)
                    continue;
                // With most at 85, 10 QSOs are 10 * 170 / 85 = 20 pixels high. The cast comes
                // first, so the division keeps its fraction.
                const double h = static_cast<double>(counts[k][b]) * bars_height / most;
                y -= h;
                // Left open to hold a title element, which viewers commonly show as a tooltip.
                Element(out, "rect").attr("class", "qsos").attr("x", x).attr("y", y).attr("width", bar_width)
                    .attr("height", h).attr("fill", band_colours[b - 1]).open();
                out += "<title>";
                append_text(out, std::string(k == 0 ? "run" : "other") + " station, " + std::string(band_metres[b - 1]) +
                                     " m: " + std::to_string(counts[k][b]) + " QSOs");
                out += "</title></rect>\n";
            }
        }
    }

    // The hours: a tick and a label each, the date at 00 and at the start.
    const int axis_y = bars_top + bars_height;
    Element(out, "line").attr("x1", left).attr("y1", axis_y).attr("x2", left + hours * hour_width).attr("y2", axis_y)
        .attr("stroke", "#000000").close();
    // Runs up to and including last_hour, so the end of the last hour has its tick too: 24 hours
    // get 25 ticks.
    for (std::int64_t h = first_hour; h <= last_hour; ++h) {
        const double x = x_of_hour(h);
        Element(out, "line").attr("x1", x).attr("y1", axis_y).attr("x2", x).attr("y2", axis_y + 4)
            .attr("stroke", "#000000").close();
        // clock_reading takes a time of the log, so the shift is added to the hour's clock seconds
        // first.
        const ClockReading c = clock_reading(static_cast<std::int32_t>(h * seconds_per_hour + time_shift_seconds));
        std::string hh;
        append_fixed(hh, c.hour, 2);
        text_at(out, x, axis_y + 15, hh, "middle");
        // A log that starts at 14:00 would otherwise show no date before the first midnight.
        if (c.hour == 0 || h == first_hour) {
            std::string date;
            append_date(date, c);
            text_at(out, x, axis_y + 28, date, "middle");
        }
    }

    // Each station's lane: a row for each band, 10 m at the top.
    for (Station s : {Station::run, Station::other}) {
        const StationPart& part = stations_[index(s)];
        const int top = lanes_top + static_cast<int>(index(s)) * (lane_height + lane_gap);
        text_at(out, 10, top - 6, s == Station::run ? "Run station" : "Other station");
        // Band 1 gets the bottom row and the highest band the top one, at `top` itself.
        const auto row_y = [&](std::uint8_t band) { return top + static_cast<int>(band_count - band) * row_height; };
        for (std::uint8_t b = 1; b <= band_count; ++b) {
            Element(out, "rect").attr("x", left).attr("y", row_y(b)).attr("width", hours * hour_width)
                .attr("height", row_height).attr("fill", b % 2 ? "#F4F4F4" : "#FFFFFF").close();
            text_at(out, left - 6, row_y(b) + row_height - 2, std::string(band_metres[b - 1]), "end");
        }
        // Painted over the rows but before the stays, so the tint covers the background and leaves
        // the bars in their own colours.
        for (const Mark& m : part.crowded) {
            const double x = x_of_hour(hour_of(m.time));
            Element(out, "rect").attr("class", "crowded").attr("x", x).attr("y", top).attr("width", hour_width)
                .attr("height", lane_height).attr("fill", violation_colour).attr("fill-opacity", 0.18).open();
            out += "<title>";
            append_text(out, m.line);
            out += "</title></rect>\n";
        }
        for (std::size_t k = 0; k < part.stays.size(); ++k) {
            const Stay& stay = part.stays[k];
            // The first stay has no band before it, so no change is drawn there. The line comes
            // before the band test below, so a change to a band without a row is still marked.
            if (k > 0) {
                const double x = x_of(stay.first);
                Element(out, "line").attr("class", "change").attr("x1", x).attr("y1", top).attr("x2", x)
                    .attr("y2", top + lane_height).attr("stroke", "#444444").attr("stroke-width", 0.6).close();
            }
            if (stay.band < 1 || stay.band > band_count)
                continue;
            const double x = x_of(stay.first);
            // A stay of one QSO has first equal to last and would be 0 wide; at least 1 pixel
            // keeps it visible. The bar is inset by 1 pixel above and below, which separates
            // neighbouring rows.
            Element(out, "rect").attr("class", "stay").attr("x", x).attr("y", row_y(stay.band) + 1)
                .attr("width", std::max(1.0, x_of(stay.last) - x)).attr("height", row_height - 2)
                .attr("fill", band_colours[stay.band - 1]).close();
        }
        // Drawn last in the lane, so that no stay or change line hides them.
        for (const Mark& m : part.violations) {
            const double x = x_of(m.time);
            out += "<g class=\"violation\"><title>";
            append_text(out, m.line);
            out += "</title>";
            Element(out, "line").attr("x1", x).attr("y1", top - 2).attr("x2", x).attr("y2", top + lane_height + 2)
                .attr("stroke", violation_colour).attr("stroke-width", 1.5).close();
            // A triangle above the lane with its tip on the line: from the tip 4 left and 6 up, 8
            // to the right, and back.
            Element(out, "path").attr("d", "M" + std::to_string(x) + " " + std::to_string(top - 2) + " l-4 -6 h8 z")
                .attr("fill", violation_colour).close();
            out += "</g>\n";
        }
    }

    // The legend.
    const int legend_y = height - legend_height + 14;
    // x moves along the legend past each entry. Six bands of 62 take it from 100 to 472, then the
    // steps of 150 and 200 bring the last entry to 822, inside the least width of 960. A longer
    // label needs a larger step after it.
    double x = left;
    for (std::size_t b = 0; b < band_count; ++b) {
        Element(out, "rect").attr("x", x).attr("y", legend_y - 9).attr("width", 12).attr("height", 10)
            .attr("fill", band_colours[b]).close();
        text_at(out, x + 16, legend_y, std::string(band_metres[b]) + " m");
        x += 62;
    }
    Element(out, "line").attr("x1", x + 6).attr("y1", legend_y - 11).attr("x2", x + 6).attr("y2", legend_y + 1)
        .attr("stroke", violation_colour).attr("stroke-width", 1.5).close();
    text_at(out, x + 16, legend_y, "band change too soon");
    x += 150;
    // Colour and opacity must match the crowded hours in the lanes, as the line samples must match
    // their strokes, or the legend no longer explains the picture.
    Element(out, "rect").attr("x", x).attr("y", legend_y - 9).attr("width", 12).attr("height", 10)
        .attr("fill", violation_colour).attr("fill-opacity", 0.18).close();
    text_at(out, x + 16, legend_y, "hour of too many band changes");
    x += 200;
    Element(out, "line").attr("x1", x + 6).attr("y1", legend_y - 11).attr("x2", x + 6).attr("y2", legend_y + 1)
        .attr("stroke", "#444444").attr("stroke-width", 0.6).close();
    text_at(out, x + 16, legend_y, "band change");
    out += "</svg>\n";
}

} // namespace bandrule
