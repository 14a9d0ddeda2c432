// The country file that contest loggers use (cty.dat): the countries, their
// zones and continents, and the prefixes and calls of each; and the place
// of a worked call by it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "short_text_map.hpp"


namespace logfile {

// A hash of texts that a string_view looks up without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Where Debian's hamradio-files puts it.
inline constexpr std::string_view default_country_file = "/usr/share/hamradio-files/cty.dat";

struct Country {
    std::string name;
    std::string prefix; // its primary prefix, without the mark
    bool listed_by_cq_only = false; // "*": a country of the CQ World Wide and WAE lists alone
};

// A call's place: its country (an index into countries()), zones and
// continent, as the country file gives them for the entry that matched.
struct Place {
    std::uint16_t country = 0;
    std::uint8_t cq_zone = 0;
    std::uint8_t itu_zone = 0;
    char continent[2] = {' ', ' '};

    std::string_view continent_name() const { return {continent, 2}; }
};

// What the country file says of a call.
struct CallPlace {
    enum class Kind : std::uint8_t { country, maritime, unknown } kind = Kind::unknown;
    Place place; // for a country
};

// Why a country file was not read: its name, the reason, and what to
// install; and whether there is no such file at all.
struct UnreadCountryFile {
    std::string why;
    bool absent = false;
};

class CountryFile {
public:
    // Reads the file: why not, where it cannot be read or holds no country.
    std::optional<UnreadCountryFile> read(const std::string& path);

    const std::string& path() const { return path_; }
    // The entry =VERyyyymmdd: "2023-05-02"; empty where there is none.
    const std::string& version() const { return version_; }
    const std::vector<Country>& countries() const { return countries_; }

    // The place of a call: the whole call as an exact entry; a maritime or
    // aeronautical mobile (/MM, /AM) has none; otherwise the part of the
    // call that names the place (place_part()) as an exact entry, else its
    // longest listed prefix; else unknown.
    CallPlace locate(std::string_view call) const;

private:
    const Place* exact(std::string_view text) const;
    void add(ShortTextMap<Place>& to, std::string_view key, const Place& place);

    std::string path_;
    std::string version_;
    std::vector<Country> countries_;
    // An entry longer than a record's call cannot be a call worked, and is
    // left out.
    ShortTextMap<Place> exact_;
    ShortTextMap<Place> prefixes_;
    std::size_t longest_prefix_ = 0;
};

// A call split at "/" as the rules read it: the part that names where the
// station is (KH6 of W1ABC/KH6, PA of PA/N8BJQ), the call itself where a
// part is only a note (/P, /QRP, /LH ...), and a single digit put in place
// of the call area (W1ABC/4 is W4ABC). Upper case in, as it is out.
std::string place_part(std::string_view call);
// True for /MM and /AM: a station at sea or in the air, in no country.
bool is_maritime(std::string_view call);

// The CQ WPX prefix of a call: its letters and digits up to its last digit
// (N8BJQ: N8, 9A1A: 9A1), its first two letters and 0 where it has no
// digit (RAEM: RA0); of a call with a place part, that part's, and a single
// digit in place of the call area (W1ABC/4: W4).
std::string wpx_prefix(std::string_view call);

} // namespace logfile
