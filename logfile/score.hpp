// A log's claimed score, as each contest's rules count it: QSO points and
// multipliers per band, the dupes, the QSOs not scored, and the calls a log
// checker looks at first. One table of the contests; the next is a row.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bytes.hpp"
#include "country_file.hpp"
#include "log_v8.hpp"
#include "short_text_map.hpp"

namespace logfile {

enum class MultiplierKind : std::uint8_t { zones, countries, qths, prefixes, hq };
inline constexpr std::size_t multiplier_kinds = 5;
// Their names in JSON, and as column headings.
inline constexpr std::array<std::string_view, multiplier_kinds> multiplier_keys{"zones", "countries", "qths",
                                                                               "prefixes", "hq"};
inline constexpr std::array<std::string_view, multiplier_kinds> multiplier_headings{"Zones", "Countries", "QTHs",
                                                                                   "Prefixes", "HQ"};

// A QSO as the rules look at it.
struct ScoredQso {
    CallPlace worked;
    std::uint8_t band; // 1 to 6
    bool hq = false; // an HQ or official station (IARU)
    std::optional<std::uint8_t> zone; // from the exchange
};

// What the rules take of the own station.
struct OwnStation {
    CallPlace place;
    std::uint8_t itu_zone = 0; // the country file's, or --zone
};

// A contest's rules: the log's contest row (and mode rows) they apply to,
// how a dupe is told, the multipliers, and the points of a QSO.
struct ContestRules {
    std::string_view name; // as the lines name it
    std::uint8_t contest_row;
    std::uint8_t mode_rows; // a bit for each mode row (0 CW, 1 SSB, 2 RTTY) the row is for
    std::uint8_t bands; // a bit for each band byte (1 160 m ... 6 10 m) the contest is on

    bool has_band(std::uint8_t band) const { return band >= 1 && band <= band_count && ((bands >> band) & 1) != 0; }
    bool dupes_per_mode; // a call again on the same band is a dupe only in the same mode
    std::span<const MultiplierKind> multipliers;
    bool multipliers_per_band; // or once for the whole contest
    std::uint8_t highest_zone; // a zone of the exchange is 1 to this
    // The zone is the first token of the exchange (a token that is no
    // number an HQ station), not the first number among the tokens.
    bool zone_first;
    unsigned (*points)(const ScoredQso& qso, const OwnStation& own, const CountryFile& countries);
};

// The rules of the log's contest, or nothing where the table has none.
const ContestRules* rules_for(std::uint8_t contest_row, std::uint8_t mode_row);
// Why a log of other contest and mode rows is not scored, naming those
// that are.
std::string no_rules_for(std::uint8_t contest_row, std::uint8_t mode_row);

struct BandScore {
    std::uint64_t qsos = 0; // those scored, the dupes among them
    std::uint64_t dupes = 0;
    std::uint64_t points = 0;
    std::array<std::uint64_t, multiplier_kinds> multipliers{};
};

struct Dupe {
    std::uint64_t qso;
    std::uint64_t first; // the QSO it repeats
    std::int32_t time;
    std::uint8_t band;
    std::string call;
};

// A call a log checker looks at first, with the QSOs that hold it.
struct CallToCheck {
    std::string call;
    std::vector<std::uint64_t> qsos;
    bool no_country = false;
    bool not_in_check_list = false;
};

struct ScoreSheet {
    std::array<BandScore, band_count> bands{};
    BandScore total;
    std::uint64_t multiplier_sum = 0;
    std::uint64_t score = 0;
    struct NotScored {
        std::uint64_t no_call = 0, no_band = 0, no_mode = 0, own_call = 0;
    } not_scored;
    std::uint64_t no_country = 0; // QSOs whose call has no country
    std::uint64_t calls_without_country = 0;
    std::vector<Dupe> dupes;
    std::vector<CallToCheck> to_check; // in the order of their first QSO, as many as are kept
    std::uint64_t calls_to_check = 0; // all of them
};

// Scores a log QSO by QSO, in one pass: memory grows with its distinct
// calls, not with its QSOs.
class Scorer {
public:
    // `check_list`: the calls known to be real (MASTER.SCP), where the
    // calls to check are asked for; `keep_dupes` keeps each dupe for a list;
    // of each list, the first `most_kept` are kept (the rest counted).
    Scorer(const ContestRules& rules, const CountryFile& countries, std::string_view own_call,
           std::optional<std::uint8_t> own_itu_zone, const std::unordered_set<std::string>* check_list = nullptr,
           bool keep_dupes = false, std::size_t most_kept = SIZE_MAX);

    const OwnStation& own() const { return own_; }

    // The QSO at `position` (from 1) of the log, as version 8 holds it.
    void qso(std::uint64_t position, Bytes record);
    // The sheet once every QSO has been scored.
    ScoreSheet sheet() const;

private:
    // What one call is, looked up once however often it is worked.
    struct CallFacts {
        CallPlace place;
        std::uint32_t prefix = 0; // its CQ WPX prefix, as a number of names_
        std::uint32_t worked = 0; // a bit for each band (and mode) it was worked on
        std::int32_t check = -1; // its place among the calls to check
        std::int32_t firsts = -1; // its place in firsts_, where dupes are kept
    };
    CallFacts& facts_of(std::string_view upper, std::string_view call);
    // A text (a prefix, a society) as a number, the same for the same text.
    std::uint32_t number_of_name(std::string_view name);
    // Counts the multiplier on the band, where it is new there.
    void count(BandScore& b, std::uint8_t band, MultiplierKind kind, std::uint32_t value);

    const ContestRules& rules_;
    const CountryFile& countries_;
    std::string own_call_;
    OwnStation own_;
    const std::unordered_set<std::string>* check_list_;
    bool keep_dupes_;
    std::size_t most_kept_;
    ShortTextMap<CallFacts> calls_;
    TextMap<std::uint32_t> names_;
    // The band (or none, for the whole contest), kind and value of each
    // multiplier counted.
    std::unordered_set<std::uint64_t> multipliers_;
    // Of each call with a dupe kept, the first QSO on each band (and mode).
    std::vector<std::array<std::uint64_t, band_count * 3>> firsts_;
    ScoreSheet sheet_;
};

// Reads the check list (MASTER.SCP: one call a line, "#" lines comments)
// into `calls`; why not, where it cannot be read.
std::optional<std::string> read_check_list(const std::string& path, std::unordered_set<std::string>& calls);

} // namespace logfile
