/*
 * Turns the text of a country file into tables of exact calls and prefixes, and finds a call's
 * place in them. CountryFile::read() puts a record's country into countries_ and its entries
 * through add() into exact_ or prefixes_; locate() then searches these, so it finds no country
 * before a read. A Place holds an index into countries_ and has meaning with that object alone.
 * Keys are stored in upper case, and locate() raises the call the same way. wpx_prefix() needs no
 * file.
 */
#include "country_file.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>

#include "files.hpp"
#include "folder.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "text.hpp"

namespace logfile {

namespace {

// Parts of a call that say how, not where, a station works.
constexpr std::array<std::string_view, 17> no_place{"P", "M", "QRP", "QRPP", "A", "B", "J", "E", "LH",
                                                     "R", "T", "N", "AG", "AE", "KT", "LGT", "YOTA"};

// A country file is some hundreds of kilobytes; anything far larger is not one.
constexpr std::size_t largest_country_file = 16 * 1024 * 1024;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Blanks around the number are allowed, but the rest must be digits to the end and at most 255: "
// 14 " gives 14, while "", "256" and "5a" give nothing.
std::optional<std::uint8_t> small_number(std::string_view text)
{
    text = trimmed(text);
    unsigned n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || n > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(n);
}

// The parts of a call that may name a place, in their order.
std::vector<std::string_view> place_parts(std::string_view call)
{
    std::vector<std::string_view> parts;
    while (!call.empty()) {
        const std::size_t slash = std::min(call.find('/'), call.size());
        const std::string_view part = call.substr(0, slash);
        if (!part.empty() && std::ranges::find(no_place, part) == no_place.end())
            parts.push_back(part);
        call.remove_prefix(std::min(slash + 1, call.size()));
    }
    return parts;
}

// `call` with its call area, its last digit, made `digit` (W1ABC, 4: W4ABC).
std::string with_call_area(std::string_view call, char digit)
{
    std::string moved(call);
    const std::size_t last = moved.find_last_of("0123456789");
    if (last != std::string::npos)
        moved[last] = digit;
    return moved;
}

// Of two or more parts, the one that names the place: the shortest, the
// first of equal ones.
std::string_view shortest(const std::vector<std::string_view>& parts)
{
    return *std::ranges::min_element(parts, {}, &std::string_view::size);
}

bool single_digit(std::string_view part)
{
    return part.size() == 1 && is_digit(part[0]);
}

// "yyyymmdd" as "yyyy-mm-dd".
std::string date_of(std::string_view digits)
{
    return std::string(digits.substr(0, 4)) + "-" + std::string(digits.substr(4, 2)) + "-" +
        std::string(digits.substr(6, 2));
}

} // namespace

bool is_maritime(std::string_view call)
{
    return call.ends_with("/MM") || call.ends_with("/AM");
}

// The digit case comes before the choice of the shortest part, which would take the "4" of W1ABC/4
// instead of giving W4ABC. A call made up of notes alone comes back whole.
std::string place_part(std::string_view call)
{
    const std::vector<std::string_view> parts = place_parts(call);
    if (parts.empty())
        return std::string(call);
    if (parts.size() == 2 && single_digit(parts[1]))
        return with_call_area(parts[0], parts[1][0]);
    return std::string(parts.size() == 1 ? parts[0] : shortest(parts));
}

std::string wpx_prefix(std::string_view call)
{
    std::string upper = upper_ascii(call);
    std::string_view at = upper;
    // MM and AM are not among the notes, so left in place they would win as the shortest part:
    // W1ABC/MM would give MM0 instead of W1.
    if (is_maritime(at))
        at.remove_suffix(3);
    const std::vector<std::string_view> parts = place_parts(at);
    if (parts.empty())
        return "";
    std::string text;
    bool place = parts.size() >= 2;
    if (parts.size() == 2 && single_digit(parts[1])) {
        text = with_call_area(parts[0], parts[1][0]);
        // The text is still a call, not a place: RAEM/4 has no digit to replace and must give RA0,
        // not RAEM0.
        place = false;
    } else {
        text = std::string(place ? shortest(parts) : parts[0]);
    }
    const std::size_t last = text.find_last_of("0123456789");
    if (last != std::string::npos)
        return text.substr(0, last + 1);
    // No digit: the letters (of a place part), or the first two of a call.
    return (place ? text : text.substr(0, 2)) + "0";
}

// The first entry for a key stays unless a later one belongs to a country marked "*" and the
// listed one does not. Both countries are looked up by index, so a country must be in countries_
// before its entries come here.
void CountryFile::add(ShortTextMap<Place>& to, std::string_view key, const Place& place)
{
    if (!ShortTextMap<Place>::fits(key))
        return;
    // A call or prefix that two countries list: the CQ World Wide one wins,
    // as that list counts it.
    auto [listed, added] = to.find_or_add(key);
    if (added || (countries_[place.country].listed_by_cq_only && !countries_[listed.country].listed_by_cq_only))
        listed = place;
}

// Works on the whole text in memory: records end at ";", the first eight fields of each at ":",
// and its entries at ",". One bad record ends the reading with an error, and path_ is set even
// then.
std::optional<UnreadCountryFile> CountryFile::read(const std::string& path)
{
    path_ = path;
    const std::string where = path + ": ";
    const std::string install = " (install the package hamradio-files, or name a country file with --cty=FILE)";
    InputFile in;
    // `absent` is true for ENOENT alone, so a caller can tell a missing file from one that would
    // not open.
    if (OpenError e = open_input(path, in, path))
        return UnreadCountryFile{where + e.reason() + install, e.why == OpenError::Why::system && e.error == ENOENT};
    std::string text;
    std::array<std::uint8_t, 64 * 1024> block;
    for (std::size_t n; (n = in.read(block)) > 0;) {
        text.append(reinterpret_cast<const char*>(block.data()), n);
        // Tested after each block, so the text outgrows the limit by at most one block before
        // reading stops.
        if (text.size() > largest_country_file)
            return UnreadCountryFile{where + "too large for a country file" + install};
    }
    in.close();

    // The views made from here on point into `text`, which must stay unchanged until the loop
    // ends.
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view record = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (trimmed(record).empty())
            continue;
        // Eight fields ended by ":", then the entries.
        std::array<std::string_view, 8> field;
        std::string_view entries = record;
        bool whole = true;
        for (std::string_view& f : field) {
            const std::size_t colon = entries.find(':');
            if (colon == std::string_view::npos) {
                whole = false;
                break;
            }
            f = trimmed(entries.substr(0, colon));
            entries.remove_prefix(colon + 1);
        }
        const std::optional<std::uint8_t> cq = small_number(field[1]), itu = small_number(field[2]);
        // The continent must have exactly two characters, as both are indexed for `home`.
        if (!whole || !cq || !itu || field[3].size() != 2 || field[7].empty())
            return UnreadCountryFile{where + "not a country file: a record without the eight fields of a country" + install};
        Country country{std::string(field[0]), std::string(field[7]), false};
        if (country.prefix.starts_with('*')) {
            country.listed_by_cq_only = true;
            country.prefix.erase(0, 1);
        }
        // Taken before the push, so it is the index the new country gets; the push comes before
        // the entries because add() reads the country's mark.
        const auto index = static_cast<std::uint16_t>(countries_.size());
        countries_.push_back(std::move(country));
        const Place home{index, *cq, *itu, {field[3][0], field[3][1]}};

        for (std::string_view list = entries; !list.empty();) {
            const std::size_t comma = std::min(list.find(','), list.size());
            std::string_view entry = trimmed(list.substr(0, comma));
            list.remove_prefix(std::min(comma + 1, list.size()));
            if (entry.empty())
                continue;
            const bool exact = entry.starts_with('=');
            if (exact)
                entry.remove_prefix(1);
            // "=W1ABC(4)[7]" gives the name W1ABC, CQ zone 4 and ITU zone 7, with the continent
            // staying the country's.
            const std::size_t name_end = std::min(entry.find_first_of("([{<~"), entry.size());
            std::string name = upper_ascii(entry.substr(0, name_end));
            Place place = home;
            // Overrides after it: (CQ zone) [ITU zone] {continent}; <lat/long>
            // and ~offset~ carry nothing the scores use.
            for (std::string_view o = entry.substr(name_end); !o.empty();) {
                const char open = o[0];
                const char close = open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : open == '<' ? '>' : '~';
                // The search starts behind the opening sign because "~" also closes itself. An
                // override that is not closed ends the list, and the entry keeps what it has so
                // far.
                const std::size_t shut = o.find(close, 1);
                if (shut == std::string_view::npos)
                    break;
                // A zone that does not parse, such as (300), leaves the one already there.
                const std::string_view value = o.substr(1, shut - 1);
                if (open == '(' && small_number(value))
                    place.cq_zone = *small_number(value);
                else if (open == '[' && small_number(value))
                    place.itu_zone = *small_number(value);
                else if (open == '{' && value.size() == 2)
                    place.continent[0] = value[0], place.continent[1] = value[1];
                o.remove_prefix(shut + 1);
            }
            if (exact && name.size() == 11 && name.starts_with("VER") &&
                std::all_of(name.begin() + 3, name.end(), is_digit))
                version_ = date_of(std::string_view(name).substr(3));
            if (exact) {
                add(exact_, name, place);
            } else if (!name.empty()) {
                // Raised even for a name that add() leaves out as too long; that costs locate()
                // some extra lookups but cannot hide a prefix.
                longest_prefix_ = std::max(longest_prefix_, name.size());
                add(prefixes_, name, place);
            }
        }
    }
    if (countries_.empty())
        return UnreadCountryFile{where + "not a country file: no country in it" + install};
    return std::nullopt;
}

const Place* CountryFile::exact(std::string_view text) const
{
    return exact_.find(text);
}

// An exact entry is tried before the maritime test, so a call listed with its /MM still gets a
// country.
CallPlace CountryFile::locate(std::string_view call) const
{
    const std::string upper = upper_ascii(call);
    if (const Place* p = exact(upper))
        return {CallPlace::Kind::country, *p};
    if (is_maritime(upper))
        return {CallPlace::Kind::maritime, {}};
    // Most calls have no place part: they are their own text.
    const bool whole = upper.find('/') == std::string::npos;
    const std::string text = whole ? upper : place_part(upper);
    if (const Place* p = whole ? nullptr : exact(text))
        return {CallPlace::Kind::country, *p};
    // Going from long to short makes the first hit the longest prefix: with K and KH6 listed,
    // KH6ABC stops at KH6. No length above longest_prefix_ can match.
    for (std::size_t n = std::min(text.size(), longest_prefix_); n > 0; --n) {
        if (const Place* p = prefixes_.find(std::string_view(text).substr(0, n)))
            return {CallPlace::Kind::country, *p};
    }
    return {};
}

} // namespace logfile
