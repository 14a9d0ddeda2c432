// The score sheet as one JSON document, the lists asked for as arrays.
#include "sheet.hpp"

#include "clock_text.hpp"
#include "decimal.hpp"
#include "json_text.hpp"
#include "log_v8.hpp"

namespace logscore {

using namespace logfile;

namespace {

// Writes the value unquoted, as a JSON number. Commas between members are left to the caller, here
// and in the two functions below.
void number(std::string& out, std::string_view name, std::uint64_t n)
{
    append_json_key(out, name);
    append_decimal(out, n);
}

// Holds only the multipliers the contest counts, in the order of its rules. The kind's enum value
// picks both the key and the count, so multiplier_keys and the multipliers of a BandScore must
// keep the order of the enum.
void multipliers(std::string& out, const ContestRules& rules, const BandScore& b)
{
    append_json_key(out, "multipliers");
    out += "{";
    for (std::size_t i = 0; i < rules.multipliers.size(); ++i) {
        const auto k = static_cast<std::size_t>(rules.multipliers[i]);
        out += i > 0 ? ", " : "";
        number(out, multiplier_keys[k], b.multipliers[k]);
    }
    out += "}";
}

// Writes members without braces around them, so that the caller can put more into the same object:
// a band has its name before them, the total its multiplier sum and score after them.
void counts(std::string& out, const ContestRules& rules, const BandScore& b)
{
    number(out, "qsos", b.qsos);
    out += ", ";
    number(out, "dupes", b.dupes);
    out += ", ";
    number(out, "points", b.points);
    out += ", ";
    multipliers(out, rules, b);
}

} // namespace

// Appends the document piece by piece to one string, with each brace, bracket and comma written by
// hand. A member added here therefore needs its own separator, or the result is no longer valid
// JSON. The pointers to the rules, the countries and the own station must not be null.
std::string sheet_json(const SheetOf& of, const ScoreSheet& s)
{
    std::string out = "{";
    append_json_key(out, "log");
    append_json_string(out, of.log);
    out += ", ";
    append_json_key(out, "contest");
    append_json_string(out, of.contest);
    out += ", ";
    append_json_key(out, "country_file");
    out += "{";
    append_json_key(out, "path");
    append_json_string(out, of.countries->path());
    out += ", ";
    append_json_key(out, "version");
    append_json_string(out, of.countries->version());
    out += "}, ";

    append_json_key(out, "own");
    out += "{";
    append_json_key(out, "call");
    append_json_string(out, of.call);
    const CallPlace& own = of.own->place;
    // The place's country is used as an index only when the station was resolved to a country.
    // Otherwise the pointer stays null, and the name, prefix, continent and CQ zone are written as
    // null, so the keys are there in either case.
    const bool located = own.kind == CallPlace::Kind::country;
    const Country* country = located ? &of.countries->countries()[own.place.country] : nullptr;
    out += ", ";
    append_json_key(out, "country");
    // Both branches of the conditional must have the same type, so the append of "null" is cast to
    // void to match append_json_string.
    country ? append_json_string(out, country->name) : void(out += "null");
    out += ", ";
    append_json_key(out, "prefix");
    country ? append_json_string(out, country->prefix) : void(out += "null");
    out += ", ";
    append_json_key(out, "continent");
    located ? append_json_string(out, own.place.continent_name()) : void(out += "null");
    out += ", ";
    append_json_key(out, "cq_zone");
    located ? append_decimal(out, own.place.cq_zone) : void(out += "null");
    out += ", ";
    // Written whether or not a country was found, as it comes from the own station and not from
    // its place.
    number(out, "itu_zone", of.own->itu_zone);
    out += "},\n";

    append_json_key(out, "bands");
    out += "[";
    // A flag rather than a test of b, because bands outside the contest are skipped: if the first
    // band written is at b = 1, a test for b > 0 would put a comma before it.
    bool first = true;
    for (std::size_t b = 0; b < band_count; ++b) {
        // has_band takes band numbers from 1, while the arrays count from 0; band 1 has its
        // figures in bands[0].
        if (!of.rules->has_band(static_cast<std::uint8_t>(b + 1)))
            continue;
        out += first ? "\n" : ",\n";
        first = false;
        out += "{";
        append_json_key(out, "band");
        append_json_string(out, band_metres[b]);
        out += ", ";
        counts(out, *of.rules, s.bands[b]);
        out += "}";
    }
    out += "\n],\n";
    append_json_key(out, "total");
    out += "{";
    // The total has the same members as a band, so a reader can treat both alike, and then the two
    // figures that exist only for the whole log.
    counts(out, *of.rules, s.total);
    out += ", ";
    number(out, "multiplier_sum", s.multiplier_sum);
    out += ", ";
    number(out, "score", s.score);
    out += "},\n";
    append_json_key(out, "not_scored");
    out += "{";
    // The four kinds are written even when they are 0, unlike in the sheet's text, where a kind
    // with no QSOs is left out.
    number(out, "no call", s.not_scored.no_call);
    out += ", ";
    number(out, "no band", s.not_scored.no_band);
    out += ", ";
    number(out, "no mode", s.not_scored.no_mode);
    out += ", ";
    number(out, "own call", s.not_scored.own_call);
    out += "}, ";
    number(out, "no_country", s.no_country);

    // The key is present only when the list was asked for, so a missing "dupes" means not asked
    // and an empty array means none found. The list is written whole, without the page's limit on
    // rows.
    if (of.list_dupes) {
        out += ",\n";
        append_json_key(out, "dupes");
        out += "[";
        for (std::size_t i = 0; i < s.dupes.size(); ++i) {
            const Dupe& d = s.dupes[i];
            out += i > 0 ? ",\n" : "\n";
            out += "{";
            number(out, "qso", d.qso);
            out += ", ";
            append_json_key(out, "date");
            // One string serves the date, the time and the band in turn. The append functions add
            // to what is there, so it is cleared between uses; without that the time would follow
            // the date in the same value.
            std::string text;
            // A time of 0 means the QSO has none, and both the date and the time become null.
            if (d.time != 0) {
                append_date(text, clock_reading(d.time));
                append_json_string(out, text);
                text.clear();
            } else {
                out += "null";
            }
            out += ", ";
            append_json_key(out, "time");
            if (d.time != 0) {
                append_time(text, clock_reading(d.time));
                append_json_string(out, text);
            } else {
                out += "null";
            }
            out += ", ";
            append_json_key(out, "band");
            // Needed because the time may still be in the string.
            text.clear();
            append_band(text, d.band);
            append_json_string(out, text);
            out += ", ";
            append_json_key(out, "call");
            append_json_string(out, d.call);
            out += ", ";
            number(out, "first", d.first);
            out += "}";
        }
        // An empty list closes at once as "[]"; otherwise the bracket goes on a line of its own
        // after the last entry.
        out += s.dupes.empty() ? "]" : "\n]";
    }
    // Follows the same pattern as the dupes: separator first, key only on request, entries one to
    // a line. Each entry carries both reasons as booleans, since a call can have the two at once.
    if (of.list_unknown) {
        out += ",\n";
        append_json_key(out, "unknown");
        out += "[";
        for (std::size_t i = 0; i < s.to_check.size(); ++i) {
            const CallToCheck& c = s.to_check[i];
            out += i > 0 ? ",\n" : "\n";
            out += "{";
            append_json_key(out, "call");
            append_json_string(out, c.call);
            out += ", ";
            append_json_key(out, "qsos");
            out += "[";
            for (std::size_t q = 0; q < c.qsos.size(); ++q) {
                out += q > 0 ? ", " : "";
                append_decimal(out, c.qsos[q]);
            }
            out += "], ";
            append_json_key(out, "no_country");
            out += c.no_country ? "true" : "false";
            out += ", ";
            append_json_key(out, "not_in_check_list");
            out += c.not_in_check_list ? "true" : "false";
            out += "}";
        }
        out += s.to_check.empty() ? "]" : "\n]";
    }
    out += "}\n";
    return out;
}

} // namespace logscore
