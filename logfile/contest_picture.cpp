/*
 * Collects a contest's QSOs, violations and crowded hours and draws them as one SVG text. The
 * collecting methods only store: counts by hour, station and band in hours_, stays and marks by
 * station in stations_. write() then asks span() which hours to draw, derives the measures from
 * them and appends the bars, the hour axis, the two lanes and the legend, later shapes covering
 * earlier ones. The stays and the grouping of marks rely on the calls coming in time order.
 */
#include "contest_picture.hpp"

#include <algorithm>
#include <cstdio>

#include "clock_text.hpp"
#include "decimal.hpp"
#include "log_clock.hpp"
#include "markup_text.hpp"
#include "text.hpp"

namespace logfile {

namespace {

// The Okabe-Ito palette, which people with the common colour-vision
// deficiencies tell apart, but for its vermillion and black: red is for
// violations, black for text.
constexpr std::array<const char*, band_count> band_colours{"#E69F00", "#56B4E9", "#009E73",
                                                            "#F0E442", "#0072B2", "#CC79A7"};
// Shared by the marks, the crowded hours and their legend entries, so that these stay alike.
constexpr const char* violation_colour = "#D00000";

// The picture's measures, in pixels; no text smaller than 14.
constexpr int left = 130; // the labels' column
constexpr int right = 60; // room for the last date
constexpr int least_hour_width = 36; // a long contest's hour; a short one's fill the picture
constexpr int least_width = 1000; // the legend's and the title's room, however short the log
constexpr int bars_top = 100; // below the title lines
constexpr int bars_height = 180;
constexpr int axis_height = 44; // the hours' labels, and the dates under them
constexpr int lane_gap = 40; // room for a lane's name and its dates
constexpr int row_height = 18;
// One row for each band, so the lanes, and with them the picture's height, grow with band_count.
constexpr int lane_height = row_height * static_cast<int>(band_count);
constexpr int legend_height = 64; // two rows
constexpr double least_stay = 3; // a stay of one QSO is seen
constexpr double mark_room = 4; // marks nearer than this are one, with their count

const char* station_word(Station s)
{
    return s == Station::run ? "run" : "other";
}

// A count of 1 gives "1 violation"; 0 and 2 give "0 violations" and "2 violations".
std::string counted(std::uint64_t n, const char* thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

void append_text(std::string& out, std::string_view text)
{
    append_markup_text(out, text);
}

// Rounds to one decimal: 36 is written as 36.0, and an opacity of 0.18 as 0.2. A value that needs
// finer steps cannot go through here.
void append_number(std::string& out, double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    out += text;
}

// `<name a="v" ...>` pieces, written in order.
struct Element {
    // A reference to the caller's string, to which each call appends at once. A chain therefore
    // has to end in close() for an element without content, or in open(), after which the caller
    // writes the content and the end tag itself.
    std::string& out;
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
    // The value is escaped on its way out, so callers hand over plain text; escaping it beforehand
    // would do it twice.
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

// In SVG y is the text's baseline, not its top. The anchor says which part of the text stands at
// x: "start", "middle" or "end".
void text_at(std::string& out, double x, double y, std::string_view text, const char* anchor = "start")
{
    Element(out, "text").attr("x", x).attr("y", y).attr("text-anchor", anchor).open();
    append_text(out, text);
    out += "</text>\n";
}

// Browsers show this as the tooltip of the element around it, so it is written straight after that
// element's open().
void title(std::string& out, std::string_view text)
{
    out += "<title>";
    append_text(out, text);
    out += "</title>";
}

// "2024-11-23 12:04:00"
std::string date_time(std::int32_t time)
{
    std::string text;
    const ClockReading c = clock_reading(time);
    append_date(text, c);
    text += ' ';
    append_time(text, c);
    return text;
}

// "2024-11-23 12:00 to 13:00" of an hour.
std::string hour_text(std::int64_t hour)
{
    // Turns an hour number from hour_of() back into a time: the shift that clock_seconds() takes
    // off is added again.
    const ClockReading c = clock_reading(static_cast<std::int32_t>(hour * seconds_per_hour + time_shift_seconds));
    std::string text;
    append_date(text, c);
    text += ' ';
    append_fixed(text, c.hour, 2);
    text += ":00 to ";
    // Hour 23 ends at 00, not at 24. The date shown is that of the hour's start.
    append_fixed(text, (c.hour + 1) % 24, 2);
    text += ":00";
    return text;
}

} // namespace

std::int64_t ContestPicture::hour_of(std::int32_t time)
{
    // Floored, not truncated: one second before hour 0 belongs to hour -1. Truncation would put it
    // into hour 0 and make that hour twice as long.
    return floor_div(clock_seconds(time), seconds_per_hour);
}

void ContestPicture::qso(Station station, std::uint8_t band, std::int32_t time)
{
    if (time == 0)
        return; // a QSO without a time has no place on the time axis
    // Band numbers outside 1 to band_count are counted at index 0. span() includes them when it
    // looks for the busiest window, but no bar is drawn for them.
    ++hours_[hour_of(time)][station_index(station)][band >= 1 && band <= band_count ? band : 0];
    std::vector<Stay>& stays = stations_[station_index(station)].stays;
    // A stay is a run of QSOs on one band by one station: the bands 5, 5, 3, 5 make three stays.
    // The last QSO only moves the end, so the times must not go backwards.
    if (stays.empty() || stays.back().band != band)
        stays.push_back({band, time, time});
    else
        stays.back().last = time;
}

void ContestPicture::violation(Station station, std::int32_t time, std::uint8_t band, std::string_view line)
{
    // The line is copied into a string of its own, as the caller's view need not last until
    // write().
    stations_[station_index(station)].violations.push_back({time, band, std::string(line)});
}

void ContestPicture::crowded_hour(Station station, std::int32_t time, std::string_view line)
{
    // A crowded hour belongs to no band; the 0 only fills the field, and the drawing does not read
    // it.
    stations_[station_index(station)].crowded.push_back({time, 0, std::string(line)});
}

// Picks the hours to draw, from `first` up to but not including `last`, and counts the QSOs left
// outside them.
ContestPicture::Span ContestPicture::span() const
{
    if (hours_.empty())
        return {};
    const auto qsos_of = [](const HourCounts& c) {
        std::uint64_t n = 0;
        for (const auto& station : c)
            for (std::uint32_t q : station)
                n += q;
        return n;
    };
    std::vector<std::pair<std::int64_t, std::uint64_t>> counts;
    std::uint64_t all = 0;
    for (const auto& [hour, c] : hours_) {
        counts.emplace_back(hour, qsos_of(c));
        all += counts.back().second;
    }
    // One past the last hour with QSOs: hours 100 to 147 give 100 and 148, which is 48 hours.
    // Empty hours in between count towards the length, since they take room on the axis.
    const std::int64_t first = counts.front().first, last = counts.back().first + 1;
    if (last - first <= most_hours)
        return {first, last, 0};
    // The window of 14 days, from an hour that has QSOs, that holds most.
    std::size_t end = 0;
    std::uint64_t in = 0, best = 0;
    std::int64_t best_first = first;
    // Both ends of the window only move forward, so each hour is added once and taken off once.
    // With 5 QSOs in hour 0, 3 in hour 10 and 6 in hour 400, the windows of 336 hours hold 8, 3
    // and 6; the first wins and 6 QSOs lie outside.
    for (std::size_t begin = 0; begin < counts.size(); ++begin) {
        while (end < counts.size() && counts[end].first < counts[begin].first + most_hours)
            in += counts[end++].second;
        // Strictly more, so that of equally full windows the earliest is kept.
        if (in > best) {
            best = in;
            best_first = counts[begin].first;
        }
        in -= counts[begin].second;
    }
    return {best_first, best_first + most_hours, all - best};
}

// Appends to `out` and changes nothing stored, so it can be called again. The numbers in the title
// lines come from `totals`, while the bars, stays and marks come from what was collected.
void ContestPicture::write(const Totals& totals, std::string& out, bool file_of_its_own) const
{
    const Span drawn = span();
    const std::int64_t first_hour = drawn.first, last_hour = drawn.last;
    const int hours = static_cast<int>(last_hour - first_hour);
    // The hours share 1000 - 130 - 60 = 810 pixels, but get at least 36 each. 10 hours are 81 wide
    // and fit; 48 would get 16, so they take 36 and the picture grows to 130 + 1728 + 60 = 1918.
    // The inner max avoids a division by zero when there are no hours.
    const int hour_width = std::max(least_hour_width, (least_width - left - right) / std::max(hours, 1));
    const int width = std::max(least_width, left + hours * hour_width + right);
    // 100 + 180 + 44 + 40 = 364. With six bands a lane is 108 high, and the height below comes to
    // 364 + 216 + 40 + 64 = 684.
    const int lanes_top = bars_top + bars_height + axis_height + lane_gap;
    const int height = lanes_top + 2 * lane_height + lane_gap + legend_height;
    const double lanes_right = left + hours * hour_width;
    const std::int64_t first_second = first_hour * seconds_per_hour, last_second = last_hour * seconds_per_hour;
    // x of a time: its clock seconds since the first hour drawn.
    const auto x_of = [&](std::int64_t seconds) {
        // At 36 pixels an hour, 1800 seconds after the first hour drawn is 130 + 18 = 148.
        return left + static_cast<double>(seconds - first_second) * hour_width / static_cast<double>(seconds_per_hour);
    };
    const auto x_of_hour = [&](std::int64_t h) { return static_cast<double>(left + (h - first_hour) * hour_width); };
    const auto drawn_time = [&](std::int32_t t) {
        const std::int64_t s = clock_seconds(t);
        // The end is excluded: a mark at exactly the last hour's end belongs to the next hour,
        // which is not drawn.
        return s >= first_second && s < last_second;
    };

    if (file_of_its_own)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    Element(out, "svg")
        .attr("xmlns", "http://www.w3.org/2000/svg")
        .attr("version", "1.1")
        .attr("width", width)
        .attr("height", height)
        .attr("viewBox", "0 0 " + std::to_string(width) + " " + std::to_string(height))
        .attr("font-family", "sans-serif")
        .attr("font-size", 14.0)
        .open();
    // The white stripes of the other station. The bars and the legend refer to the pattern by its
    // id, so the two have to change together.
    out += "\n<defs><pattern id=\"other-station\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"2.5\" height=\"6\" fill=\"#FFFFFF\" fill-opacity=\"0.75\"/>"
           "</pattern></defs>\n";
    // The background comes first, as SVG paints in document order and it would cover whatever
    // stood before it.
    Element(out, "rect").attr("width", width).attr("height", height).attr("fill", "#FFFFFF").close();

    // The title: the call from the log, the rest the program's own; the
    // stations' counts on a line of their own, so that a short contest's
    // picture holds them.
    out += "<text x=\"" + std::to_string(left) + "\" y=\"30\" font-size=\"20\" font-weight=\"bold\">";
    append_text(out, totals.call);
    const std::string dot = " \xC2\xB7 ";
    if (!totals.contest.empty())
        out += dot + totals.contest;
    out += dot + std::to_string(totals.qsos) + " QSOs</text>\n";
    out += "<text x=\"" + std::to_string(left) + "\" y=\"54\" font-size=\"15\">";
    for (Station s : {Station::run, Station::other}) {
        const std::size_t k = station_index(s);
        out += std::string(s == Station::run ? "" : dot) + station_word(s) + " station: " +
            counted(totals.changes[k], "band change") + ", " + counted(totals.violations[k], "violation");
    }
    out += "</text>\n";
    // Nonzero only when the log spans more hours than are drawn, so the reader learns that QSOs
    // are left out.
    if (drawn.outside != 0) {
        std::string note = counted(drawn.outside, "QSO") + " outside the 14 days drawn, which hold the most QSOs";
        text_at(out, left, 76, note);
    }

    // QSOs per clock hour: the run station's bar, then the other station's,
    // hatched.
    std::uint32_t most = 1;
    // Finds the tallest bar, which gets the full height. `most` starts at 1 so that the division
    // further down holds even if no banded QSO is in the hours drawn.
    for (auto h = hours_.lower_bound(first_hour); h != hours_.end() && h->first < last_hour; ++h) {
        for (const auto& station : h->second) {
            std::uint32_t sum = 0;
            // From 1, like the bars themselves: counting index 0 here would scale them against
            // QSOs that are not shown.
            for (std::size_t b = 1; b <= band_count; ++b)
                sum += station[b];
            most = std::max(most, sum);
        }
    }
    text_at(out, 10, bars_top + 40, "QSOs per hour:");
    text_at(out, 10, bars_top + 58, "run, then");
    text_at(out, 10, bars_top + 76, "other (hatched)");
    text_at(out, left - 6, bars_top + 10, std::to_string(most), "end");
    text_at(out, left - 6, bars_top + bars_height, "0", "end");
    const double bar_width = (hour_width - 6) / 2.0;
    for (auto h = hours_.lower_bound(first_hour); h != hours_.end() && h->first < last_hour; ++h) {
        const std::string when = hour_text(h->first);
        for (Station s : {Station::run, Station::other}) {
            const std::size_t k = station_index(s);
            // SVG's y grows downwards, so the stack starts on the axis and each band's piece moves
            // y up by its own height.
            double y = bars_top + bars_height;
            // With hours 36 wide a bar is (36 - 6) / 2 = 15: the run station's covers 2 to 17 and
            // the other's 19 to 34, which leaves gaps between the bars and between the hours.
            const double x = x_of_hour(h->first) + 2 + static_cast<double>(k) * (bar_width + 2);
            for (std::size_t b = 1; b <= band_count; ++b) {
                if (h->second[k][b] == 0)
                    continue;
                // If the tallest bar holds 60 QSOs, 20 QSOs are 20 * 180 / 60 = 60 pixels high.
                const double bar = static_cast<double>(h->second[k][b]) * bars_height / most;
                y -= bar;
                Element(out, "rect").attr("class", "qsos").attr("x", x).attr("y", y).attr("width", bar_width)
                    .attr("height", bar).attr("fill", band_colours[b - 1]).open();
                title(out, when + ", " + station_word(s) + " station, " + std::string(band_metres[b - 1]) +
                               " m: " + std::to_string(h->second[k][b]) + " QSOs");
                out += "</rect>\n";
                // The hatching is a second rectangle over the coloured one. It lets the pointer
                // through, or it would hide the tooltip beneath.
                if (s == Station::other)
                    Element(out, "rect").attr("x", x).attr("y", y).attr("width", bar_width).attr("height", bar)
                        .attr("fill", "url(#other-station)").attr("pointer-events", "none").close();
            }
        }
    }

    // The hours: a tick and a label each, the date at 00 and at the start.
    const int axis_y = bars_top + bars_height;
    Element(out, "line").attr("x1", left).attr("y1", axis_y).attr("x2", lanes_right).attr("y2", axis_y)
        .attr("stroke", "#000000").close();
    const auto day_starts = [&](std::int64_t h) {
        return clock_reading(static_cast<std::int32_t>(h * seconds_per_hour + time_shift_seconds)).hour == 0;
    };
    // Includes last_hour, which gives the axis its closing tick. That tick has no hour label, but
    // it does get a date when it falls on midnight.
    for (std::int64_t h = first_hour; h <= last_hour; ++h) {
        const double x = x_of_hour(h);
        Element(out, "line").attr("x1", x).attr("y1", axis_y).attr("x2", x).attr("y2", axis_y + 5)
            .attr("stroke", "#000000").close();
        const ClockReading c = clock_reading(static_cast<std::int32_t>(h * seconds_per_hour + time_shift_seconds));
        if (h < last_hour) {
            std::string hh;
            append_fixed(hh, c.hour, 2);
            text_at(out, x, axis_y + 20, hh, "middle");
        }
        if (c.hour == 0 || h == first_hour) {
            std::string date;
            append_date(date, c);
            text_at(out, x, axis_y + 38, date, "middle");
        }
    }

    // Each station's lane: a row for each band, 10 m at the top, on a grid
    // of the hours with a line and the date at each day.
    for (Station s : {Station::run, Station::other}) {
        const StationPart& part = stations_[station_index(s)];
        // The run station's lane starts at 364; with six bands the other's starts 108 + 40 lower,
        // at 512.
        const int top = lanes_top + static_cast<int>(station_index(s)) * (lane_height + lane_gap);
        // The names and dates above the marks, which stand on the lane's top.
        out += "<text x=\"10\" y=\"" + std::to_string(top - 22) + "\" font-weight=\"bold\">";
        out += s == Station::run ? "Run station" : "Other station";
        out += "</text>\n";
        // Counts from the highest band down: band_count is the row at the lane's top, and band 1
        // the one at its bottom. Valid for 1 to band_count only.
        const auto row_y = [&](std::uint8_t band) { return top + static_cast<int>(band_count - band) * row_height; };
        for (std::uint8_t b = 1; b <= band_count; ++b) {
            Element(out, "rect").attr("x", left).attr("y", row_y(b)).attr("width", lanes_right - left)
                .attr("height", row_height).attr("fill", b % 2 ? "#F2F2F2" : "#FFFFFF").close();
            text_at(out, left - 6, row_y(b) + row_height - 4, std::string(band_metres[b - 1]) + " m", "end");
        }
        for (std::int64_t h = first_hour; h <= last_hour; ++h) {
            const double x = x_of_hour(h);
            const bool day = day_starts(h);
            Element(out, "line").attr("class", day ? "day" : "hour").attr("x1", x).attr("y1", top).attr("x2", x)
                .attr("y2", top + lane_height).attr("stroke", day ? "#777777" : "#DDDDDD")
                .attr("stroke-width", day ? 1.0 : 0.6).close();
            // The closing line gets no date: its label would start at the lane's right edge and
            // run out of it.
            if (day && h < last_hour) {
                std::string date;
                append_date(date, clock_reading(static_cast<std::int32_t>(h * seconds_per_hour + time_shift_seconds)));
                text_at(out, x + 4, top - 22, date);
            }
        }
        // Before the stays and the marks, so that the tint lies under them.
        for (const Mark& m : part.crowded) {
            if (!drawn_time(m.time))
                continue;
            // The tint covers the whole clock hour, wherever in it the mark's time lies.
            const double x = x_of_hour(hour_of(m.time));
            Element(out, "rect").attr("class", "crowded").attr("x", x).attr("y", top).attr("width", hour_width)
                .attr("height", lane_height).attr("fill", violation_colour).attr("fill-opacity", 0.18).open();
            title(out, hour_text(hour_of(m.time)) + ", " + station_word(s) + " station: " + m.line);
            out += "</rect>\n";
        }
        for (std::size_t k = 0; k < part.stays.size(); ++k) {
            const Stay& stay = part.stays[k];
            // What of the stay lies in the hours drawn.
            const std::int64_t from = std::max(clock_seconds(stay.first), first_second);
            const std::int64_t to = std::min(clock_seconds(stay.last), last_second);
            // A stay wholly before or after the hours drawn comes out of the clipping with its
            // start behind its end.
            if (from > to)
                continue;
            const double x = x_of(from);
            // The first stay is no change, and a stay clipped at the left edge began outside the
            // picture. The line comes before the test of the band, so a change to an unknown band
            // is still seen.
            if (k > 0 && from == clock_seconds(stay.first)) {
                Element(out, "line").attr("class", "change").attr("x1", x).attr("y1", top).attr("x2", x)
                    .attr("y2", top + lane_height).attr("stroke", "#444444").attr("stroke-width", 0.6).close();
            }
            if (stay.band < 1 || stay.band > band_count)
                continue;
            const double drawn_width = x_of(to) - x;
            const double y = row_y(stay.band) + 2;
            Element(out, "rect").attr("class", "stay").attr("x", x).attr("y", y)
                .attr("width", std::max(least_stay, drawn_width)).attr("height", row_height - 4)
                .attr("fill", band_colours[stay.band - 1]).close();
            // At 36 pixels an hour 3 pixels are 300 seconds, so a stay of less than five minutes
            // also gets a dot over its widened bar.
            if (drawn_width < least_stay)
                Element(out, "circle").attr("class", "dot").attr("cx", x + least_stay / 2)
                    .attr("cy", y + (row_height - 4) / 2.0).attr("r", 3.5).attr("fill", band_colours[stay.band - 1])
                    .attr("stroke", "#333333").attr("stroke-width", 1.0).close();
        }
        // The marks, those within a few pixels of one another as one mark
        // with their count, its tooltip every finding's line.
        for (std::size_t k = 0; k < part.violations.size();) {
            // The loop has no step of its own, so a mark outside the hours drawn has to move k on
            // here.
            if (!drawn_time(part.violations[k].time)) {
                ++k;
                continue;
            }
            const double x = x_of(clock_seconds(part.violations[k].time));
            std::size_t end = k + 1;
            // Measured from the group's first mark, not from the one before, so that a dense row
            // of marks cannot grow into one group. At 36 pixels an hour the 4 pixels are 400
            // seconds.
            while (end < part.violations.size() && drawn_time(part.violations[end].time) &&
                   x_of(clock_seconds(part.violations[end].time)) - x <= mark_room)
                ++end;
            std::string findings;
            for (std::size_t m = k; m < end; ++m) {
                const Mark& mark = part.violations[m];
                if (m > k)
                    findings += '\n';
                // Left unescaped here, since title() escapes the joined text as a whole.
                findings += date_time(mark.time) + ", " + station_word(s) + " station, to " +
                    std::string(band_name(mark.band).value_or("?")) + " m: " + mark.line;
            }
            // The group makes the tooltip hold for the line, the triangle and the count alike.
            out += "<g class=\"violation\">";
            title(out, findings);
            Element(out, "line").attr("x1", x).attr("y1", top - 2).attr("x2", x).attr("y2", top + lane_height + 2)
                .attr("stroke", violation_colour).attr("stroke-width", 2.0).close();
            // A triangle that points down at the lane: from its tip 5 left and 8 up, 10 to the
            // right, and back.
            Element(out, "path").attr("d", "M" + std::to_string(x) + " " + std::to_string(top - 2) + " l-5 -8 h10 z")
                .attr("fill", violation_colour).close();
            if (end - k > 1) {
                Element(out, "text").attr("class", "count").attr("x", x + 7).attr("y", top - 3)
                    .attr("fill", violation_colour).attr("font-weight", "bold").open();
                out += std::to_string(end - k) + "</text>";
            }
            out += "</g>\n";
            // `end` is at least k + 1, so the loop moves on even after a mark that stands alone.
            k = end;
        }
    }

    // The legend, in two rows.
    const int legend_y = height - legend_height + 22;
    double x = left;
    for (std::size_t b = 0; b < band_count; ++b) {
        Element(out, "rect").attr("x", x).attr("y", legend_y - 12).attr("width", 14).attr("height", 14)
            .attr("fill", band_colours[b]).close();
        text_at(out, x + 20, legend_y, std::string(band_metres[b]) + " m");
        x += 74;
    }
    // A sample of the hatching, made as the bars are: a coloured square with the pattern over it.
    Element(out, "rect").attr("x", x).attr("y", legend_y - 12).attr("width", 14).attr("height", 14)
        .attr("fill", "#0072B2").close();
    Element(out, "rect").attr("x", x).attr("y", legend_y - 12).attr("width", 14).attr("height", 14)
        .attr("fill", "url(#other-station)").close();
    text_at(out, x + 20, legend_y, "hatched: the other station's QSOs");
    x = left;
    const int second_row = legend_y + 26;
    Element(out, "line").attr("x1", x + 7).attr("y1", second_row - 14).attr("x2", x + 7).attr("y2", second_row + 2)
        .attr("stroke", violation_colour).attr("stroke-width", 2.0).close();
    text_at(out, x + 20, second_row, "band change too soon (a number: that many there)");
    // The steps are fixed widths for the text just written, so a longer text needs a larger step.
    // The entries start at 130, 520, 770 and 900, which the least width of 1000 has to hold.
    x += 390;
    Element(out, "rect").attr("x", x).attr("y", second_row - 12).attr("width", 14).attr("height", 14)
        .attr("fill", violation_colour).attr("fill-opacity", 0.18).close();
    text_at(out, x + 20, second_row, "hour of too many band changes");
    x += 250;
    Element(out, "line").attr("x1", x + 7).attr("y1", second_row - 14).attr("x2", x + 7).attr("y2", second_row + 2)
        .attr("stroke", "#444444").attr("stroke-width", 0.6).close();
    text_at(out, x + 20, second_row, "band change");
    x += 130;
    // White instead of a band's colour, as the dot stands for a short stay on whichever band.
    Element(out, "circle").attr("cx", x + 7).attr("cy", second_row - 5).attr("r", 3.5).attr("fill", "#FFFFFF")
        .attr("stroke", "#333333").attr("stroke-width", 1.0).close();
    text_at(out, x + 20, second_row, "a short stay");
    out += "</svg>\n";
}

} // namespace logfile
