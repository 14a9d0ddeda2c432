/*
 * Turns the records of a log into a claimed score, one QSO at a time. rules_for picks a row of the
 * contest table, and a Scorer built on that row takes the records in log order through qso, since
 * the first QSO of a call on a band is the one that counts. Each QSO passes the skip tests, then
 * the lookup of its call, the dupe test, the points function of the row and the multiplier count.
 * The running state lies in the Scorer: facts per call, numbers for names, the set of multipliers
 * seen and the sheet. sheet adds the bands up at the end.
 */
#include "score.hpp"

#include <algorithm>
#include <charconv>

#include "code_tables.hpp"
#include "contest_ids.hpp"
#include "decimal.hpp"
#include "exchange.hpp"
#include "files.hpp"
#include "folder.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "text.hpp"
#include "text_input.hpp"

namespace logfile {

namespace {

bool in_north_america(const CallPlace& p)
{
    return p.kind == CallPlace::Kind::country && p.place.continent_name() == "NA";
}

bool same_country(const CallPlace& a, const CallPlace& b)
{
    return a.kind == CallPlace::Kind::country && b.kind == CallPlace::Kind::country && a.place.country == b.place.country;
}

// False as soon as either place is not a country, even when both are unknown, so callers treat
// such a pair as being on different continents unless they test for it first.
bool same_continent(const CallPlace& a, const CallPlace& b)
{
    return a.kind == CallPlace::Kind::country && b.kind == CallPlace::Kind::country &&
        a.place.continent_name() == b.place.continent_name();
}

// CQ World Wide, CW and SSB: a station at sea, or of no country, is worth 1.
unsigned cq_world_wide(const ScoredQso& q, const OwnStation& own, const CountryFile&)
{
    // This has to come before the continent test: same_continent is false for a station at sea,
    // which would then be worth 3.
    if (q.worked.kind != CallPlace::Kind::country)
        return 1;
    if (!same_continent(q.worked, own.place))
        return 3;
    if (same_country(q.worked, own.place))
        return 0;
    return in_north_america(q.worked) && in_north_america(own.place) ? 2 : 1;
}

// Unlike CW and SSB, the own country is worth 1 instead of 0, and another country of the same
// continent 2 whether or not it is in North America.
unsigned cq_world_wide_rtty(const ScoredQso& q, const OwnStation& own, const CountryFile&)
{
    if (q.worked.kind != CallPlace::Kind::country)
        return 1;
    if (!same_continent(q.worked, own.place))
        return 3;
    return same_country(q.worked, own.place) ? 1 : 2;
}

// CQ WPX: twice as much on 40, 80 and 160 m; a station at sea is worth none.
unsigned cq_wpx(const ScoredQso& q, const OwnStation& own, const CountryFile&)
{
    if (q.worked.kind != CallPlace::Kind::country)
        return 0;
    // Band bytes run from 1 (160 m) upwards, so 1 to 3 are the low bands. Another continent on
    // band 3 gives 3 * 2 = 6 points, on band 5 it gives 3.
    const unsigned low = q.band <= 3 ? 2 : 1;
    if (!same_continent(q.worked, own.place))
        return 3 * low;
    // The own country stays at 1 on every band, so this returns before the doubling is applied.
    if (same_country(q.worked, own.place))
        return 1;
    return (in_north_america(q.worked) && in_north_america(own.place) ? 2 : 1) * low;
}

// CQ WPX RTTY: the same continent counts 2, and North America is no
// exception; 40 and 80 m twice as much, and a station at sea none.
unsigned cq_wpx_rtty(const ScoredQso& q, const OwnStation& own, const CountryFile&)
{
    if (q.worked.kind != CallPlace::Kind::country)
        return 0;
    const unsigned low = q.band <= 3 ? 2 : 1;
    if (same_country(q.worked, own.place))
        return 1;
    return (same_continent(q.worked, own.place) ? 2 : 3) * low;
}

// IARU HF: the zone of the exchange; a station of no known continent
// (at sea, of no country) counts as of another.
unsigned iaru_hf(const ScoredQso& q, const OwnStation& own, const CountryFile&)
{
    // The HQ or same-zone test wins over the continent: a station in the own zone is worth 1 even
    // from another continent. A QSO without a zone falls through to the continent test.
    if (q.hq || (q.zone && *q.zone == own.itu_zone))
        return 1;
    return same_continent(q.worked, own.place) ? 3 : 5;
}

// The rows of the contest table hold spans over these arrays, not copies, so the arrays must live
// as long as the table does.
constexpr MultiplierKind zones_countries[] = {MultiplierKind::zones, MultiplierKind::countries};
constexpr MultiplierKind zones_countries_qths[] = {MultiplierKind::zones, MultiplierKind::countries, MultiplierKind::qths};
constexpr MultiplierKind prefixes[] = {MultiplierKind::prefixes};
constexpr MultiplierKind zones_hq[] = {MultiplierKind::zones, MultiplierKind::hq};

// Bit n stands for mode row n here, and for band byte n in the band masks below. Band bytes start
// at 1, so bit 0 of a band mask stays clear.
constexpr std::uint8_t cw_ssb = 0b011, rtty = 0b100, every_mode = 0b111;
// The bands: all six, or the five without 160 m of the RTTY contests.
constexpr std::uint8_t six_bands = 0b1111110, five_bands = 0b1111100;

// The contests scored: their rows in the log's contest table (CQWW 0, WPX
// 2, IARU 13) and mode table.
constexpr std::array<ContestRules, 5> contests{{
    {"CQ World Wide", 0, cw_ssb, six_bands, false, zones_countries, true, 40, false, cq_world_wide},
    {"CQ World Wide", 0, rtty, five_bands, false, zones_countries_qths, true, 40, false, cq_world_wide_rtty},
    {"CQ WPX", 2, cw_ssb, six_bands, false, prefixes, false, 0, false, cq_wpx},
    {"CQ WPX", 2, rtty, five_bands, false, prefixes, false, 0, false, cq_wpx_rtty},
    {"IARU HF", 13, every_mode, six_bands, true, zones_hq, true, 90, true, iaru_hf},
}};

// CQ World Wide RTTY's QTHs: the 48 contiguous states and DC, and Canada's
// areas (NL is NF).
constexpr std::array<std::string_view, 49> us_states{
    "AL", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME",
    "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK",
    "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC"};
constexpr std::array<std::string_view, 15> canadian_areas{"NB", "NS", "QC", "ON", "MB", "SK", "AB", "BC",
                                                          "NT", "NF", "NL", "LB", "NU", "YT", "PE"};

bool all_digits(std::string_view t)
{
    return !t.empty() && std::ranges::all_of(t, [](char c) { return c >= '0' && c <= '9'; });
}

// Leading zeros are accepted, so "05" gives 5. The limit of three digits keeps the value at 999 or
// less, so from_chars cannot overflow; an empty, longer or mixed word gives nothing.
std::optional<unsigned> number_of(std::string_view t)
{
    if (!all_digits(t) || t.size() > 3)
        return std::nullopt;
    unsigned n = 0;
    std::from_chars(t.data(), t.data() + t.size(), n);
    return n;
}

} // namespace

// Contest row 0 with mode row 2 passes over the first entry (0b011 >> 2 is 0) and takes the second
// (0b100 >> 2 is 1). The test against 8 keeps the shift within the mask's width. The pointer is
// into the static table and stays valid for the whole program.
const ContestRules* rules_for(std::uint8_t contest_row, std::uint8_t mode_row)
{
    for (const ContestRules& r : contests) {
        if (r.contest_row == contest_row && mode_row < 8 && ((r.mode_rows >> mode_row) & 1) != 0)
            return &r;
    }
    return nullptr;
}

std::string no_rules_for(std::uint8_t contest_row, std::uint8_t mode_row)
{
    const std::string named = contest_named(contest_row, mode_row);
    std::string names = "no scoring rules for the contest " + (named.empty() ? "?" : named) + " (scored: ";
    const std::size_t first = names.size();
    for (std::size_t i = 0; i < contests.size(); ++i) {
        // Only neighbours are compared, so rows that share a name must stand together in the table
        // for the name to be listed once.
        if (i > 0 && contests[i].name == contests[i - 1].name)
            continue;
        names += (names.size() == first ? "" : ", ") + std::string(contests[i].name);
    }
    return names + ")";
}

// The rules, the country file and the check list are held by reference or pointer and must outlive
// the Scorer; the own call is copied.
Scorer::Scorer(const ContestRules& rules, const CountryFile& countries, std::string_view own_call,
               std::optional<std::uint8_t> own_itu_zone, const std::unordered_set<std::string>* check_list,
               bool keep_dupes, std::size_t most_kept)
    : rules_(rules), countries_(countries), own_call_(own_call), check_list_(check_list), keep_dupes_(keep_dupes),
      most_kept_(most_kept)
{
    own_.place = countries.locate(own_call);
    own_.itu_zone = own_itu_zone ? *own_itu_zone : own_.place.place.itu_zone;
}

// The work below the early return runs once per distinct call, which is why the counts raised here
// are of calls, while qso counts QSOs. `upper` is the key and the text looked up; `call` is kept
// as logged for the list.
Scorer::CallFacts& Scorer::facts_of(std::string_view upper, std::string_view call)
{
    auto [f, added] = calls_.find_or_add(upper);
    if (!added)
        return f;
    f.place = countries_.locate(upper);
    // Only contests that count prefixes pay for this; elsewhere f.prefix stays 0 and is not read.
    if (std::ranges::find(rules_.multipliers, MultiplierKind::prefixes) != rules_.multipliers.end())
        f.prefix = number_of_name(wpx_prefix(upper));
    const bool no_country = f.place.kind == CallPlace::Kind::unknown;
    if (no_country)
        ++sheet_.calls_without_country;
    bool known = true;
    if (check_list_) {
        known = check_list_->contains(std::string(upper));
        // K1ABC/P, VE2/UR7QC: the list holds the calls themselves.
        for (std::string_view rest = upper; !known && !rest.empty();) {
            // For VE2/UR7QC the first piece ends at 3 and "VE2" is looked up, then "UR7QC". Pieces
            // of one or two characters, such as the P of K1ABC/P, are passed over. The last piece
            // has no slash, so both min calls hold the positions to the size of what is left.
            const std::size_t slash = std::min(rest.find('/'), rest.size());
            known = slash > 2 && check_list_->contains(std::string(rest.substr(0, slash)));
            rest.remove_prefix(std::min(slash + 1, rest.size()));
        }
        if (no_country || !known) {
            // Each such call is counted, but only the first most_kept_ get an entry. For the
            // others f.check stays -1, which tells qso to store no positions.
            ++sheet_.calls_to_check;
            if (sheet_.to_check.size() < most_kept_) {
                f.check = static_cast<std::int32_t>(sheet_.to_check.size());
                sheet_.to_check.push_back({std::string(call), {}, no_country, !known});
            }
        }
    }
    return f;
}

// Numbers are given out from 0 in order of first sight, and nothing is removed, so a number stays
// with its text. Prefixes and societies share the map; the kind in the multiplier key keeps them
// apart.
std::uint32_t Scorer::number_of_name(std::string_view name)
{
    auto it = names_.find(name);
    if (it == names_.end())
        it = names_.emplace(std::string(name), static_cast<std::uint32_t>(names_.size())).first;
    return it->second;
}

void Scorer::count(BandScore& b, std::uint8_t band, MultiplierKind kind, std::uint32_t value)
{
    // Band bytes end at 6, so 7 cannot meet a real band.
    constexpr std::uint64_t whole_contest = 7;
    const std::uint64_t where = rules_.multipliers_per_band ? band : whole_contest;
    // The key packs band, kind and value into separate bits: zone 14 on band 3 is 3 << 40 | 0 <<
    // 32 | 14. insert reports whether the key is new, so a repeat adds nothing. In a contest
    // counted as a whole, the multiplier is credited to the band where it first appeared, which
    // lets sheet sum the bands without counting it twice.
    if (multipliers_.insert(where << 40 | std::uint64_t{static_cast<std::uint8_t>(kind)} << 32 | value).second)
        ++b.multipliers[static_cast<std::size_t>(kind)];
}

// A QSO that fails a test is counted under the first reason that applies and goes no further. The
// band and mode tests also guard the indexes below: bands[band - 1] and the dupe slot rely on a
// band of 1 to 6 and a mode of 1 to 3.
void Scorer::qso(std::uint64_t position, Bytes record)
{
    const std::string_view call = get_text(record, record_v8::call);
    const std::uint8_t band = load_u8(record, record_v8::band);
    const std::uint8_t mode = load_u8(record, record_v8::mode);
    ScoreSheet::NotScored& skipped = sheet_.not_scored;
    if (call.empty()) {
        ++skipped.no_call;
        return;
    }
    if (call == own_call_) {
        ++skipped.own_call;
        return;
    }
    if (!rules_.has_band(band)) {
        ++skipped.no_band;
        return;
    }
    if (mode < 1 || mode > 3) {
        ++skipped.no_mode;
        return;
    }
    // A call is at most 16 bytes: its upper case needs no allocation.
    char upper_room[record_v8::call.room];
    std::transform(call.begin(), call.end(), upper_room,
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    const std::string_view upper(upper_room, call.size());
    CallFacts& facts = facts_of(upper, call);
    // Dupes are listed here too, as this comes before the dupe test.
    if (facts.check >= 0)
        sheet_.to_check[static_cast<std::size_t>(facts.check)].qsos.push_back(position);
    BandScore& b = sheet_.bands[band - 1];
    ++b.qsos;
    if (facts.place.kind == CallPlace::Kind::unknown)
        ++sheet_.no_country;

    // A dupe: the same call again on the band (and mode); the first counts.
    const unsigned slot = rules_.dupes_per_mode ? (band - 1u) * 3 + (mode - 1u) : band - 1u;
    // With modes apart, band 3 and mode 2 give slot 2 * 3 + 1 = 7; otherwise band 3 gives slot 2.
    // The highest slot is 17, which fits both the 32 bits of `worked` and the 18 places of a
    // firsts_ entry.
    const bool dupe = (facts.worked >> slot) & 1;
    // Once as many dupes are kept as are listed, their first QSOs are no
    // longer looked for.
    if (keep_dupes_ && sheet_.dupes.size() < most_kept_) {
        if (facts.firsts < 0) {
            facts.firsts = static_cast<std::int32_t>(firsts_.size());
            firsts_.emplace_back();
        }
        // The dupe list never shrinks, so while there is room in it the earlier QSO of this slot
        // was stored too, and a dupe finds its `first` filled in.
        std::uint64_t& first = firsts_[static_cast<std::size_t>(facts.firsts)][slot];
        if (dupe)
            sheet_.dupes.push_back({position, first, load_i32le(record, record_v8::time), band, std::string(call)});
        else
            first = position;
    }
    // A dupe stays in the band's QSO count but leaves before points and multipliers.
    if (dupe) {
        ++b.dupes;
        return;
    }
    facts.worked |= 1u << slot;

    // The exchange: the zone, an HQ station's society, a QTH.
    const std::vector<std::string_view> words = exchange_words(get_text(record, record_v8::text16), mode);
    ScoredQso q{facts.place, band, false, std::nullopt};
    std::optional<std::size_t> zone_at;
    // With a highest zone of 40, "05 MA" gives zone 5 at word 0, while a number such as 599 is
    // passed over and the search goes on. Where the zone must come first, only the first word is
    // looked at.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::optional<unsigned> n = number_of(words[i]);
        if (n && *n >= 1 && *n <= rules_.highest_zone) {
            q.zone = static_cast<std::uint8_t>(*n);
            zone_at = i;
            break;
        }
        if (rules_.zone_first)
            break;
    }
    // A first word of "DARC" marks an HQ station; a number out of range does not, and leaves the
    // QSO with neither zone nor society.
    q.hq = rules_.zone_first && !words.empty() && !all_digits(words.front());
    b.points += rules_.points(q, own_, countries_);

    const bool located = facts.place.kind == CallPlace::Kind::country;
    for (const MultiplierKind kind : rules_.multipliers) {
        switch (kind) {
        case MultiplierKind::zones:
            if (q.zone)
                count(b, band, kind, *q.zone);
            break;
        case MultiplierKind::countries:
            if (located)
                count(b, band, kind, facts.place.place.country);
            break;
        case MultiplierKind::qths: {
            // The QTH is the word right after the zone. The size test also makes qth[0] and qth[1]
            // below valid.
            if (!located || !zone_at || *zone_at + 1 >= words.size() || words[*zone_at + 1].size() != 2)
                break;
            const std::string_view prefix = countries_.countries()[facts.place.place.country].prefix;
            std::string qth = upper_ascii(words[*zone_at + 1]);
            // Both spellings become one value, so the area counts as one multiplier.
            if (qth == "NL")
                qth = "NF";
            // The country decides which list applies, so the same two letters sent from elsewhere
            // count for nothing. "MA" becomes 77 << 8 | 65 = 19777.
            if ((prefix == "K" && std::ranges::find(us_states, qth) != us_states.end()) ||
                (prefix == "VE" && std::ranges::find(canadian_areas, qth) != canadian_areas.end()))
                count(b, band, kind, static_cast<std::uint32_t>(qth[0]) << 8 | static_cast<unsigned char>(qth[1]));
            break;
        }
        case MultiplierKind::prefixes: count(b, band, kind, facts.prefix); break;
        case MultiplierKind::hq:
            // q.hq is set only when there is a first word, so words.front() is valid here.
            if (q.hq)
                count(b, band, kind, number_of_name(upper_ascii(words.front())));
            break;
        }
    }
}

// The totals are built in a copy, so the running sheet keeps its zero totals and a second call
// does not add the bands twice.
ScoreSheet Scorer::sheet() const
{
    ScoreSheet s = sheet_;
    for (const BandScore& b : s.bands) {
        s.total.qsos += b.qsos;
        s.total.dupes += b.dupes;
        s.total.points += b.points;
        for (std::size_t k = 0; k < multiplier_kinds; ++k)
            s.total.multipliers[k] += b.multipliers[k];
    }
    for (const MultiplierKind kind : rules_.multipliers)
        s.multiplier_sum += s.total.multipliers[static_cast<std::size_t>(kind)];
    // 100 points with 30 multipliers make 3000; a log with no multiplier scores 0.
    s.score = s.total.points * s.multiplier_sum;
    return s;
}

// Nothing returned means success; otherwise the text says why the file could not be opened. Calls
// are added to what the set already holds, and repeats collapse.
std::optional<std::string> read_check_list(const std::string& path, std::unordered_set<std::string>& calls)
{
    InputFile in;
    if (OpenError e = open_input(path, in, path))
        return path + ": " + e.reason() + " (install the package hamradio-files)";
    TextInput text(in);
    std::string line;
    while (text.next_line(line)) {
        // A line that did not fit is dropped whole: without skip_line its remainder would be read
        // as a line of its own.
        if (text.line_cut()) {
            text.skip_line();
            continue;
        }
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // Only the first word counts. Where nothing follows it, `end` is npos and substr stops at
        // the end of the line. Upper case matches the form in which facts_of looks calls up.
        const std::size_t end = line.find_first_of(" \t", start);
        calls.insert(upper_ascii(std::string_view(line).substr(start, end - start)));
    }
    in.close();
    return std::nullopt;
}

} // namespace logfile
