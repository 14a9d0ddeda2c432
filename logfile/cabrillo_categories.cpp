#include "cabrillo_categories.hpp"

#include "code_tables.hpp"

namespace logfile {

namespace {

// By the category table's rows (SO, SU, MS, M2, MM, QRP, LP, HP, RV, LM,
// SB); "" where the row says nothing of a tag. CATEGORY-BAND is ALL but
// for the single-band row, whose band is that of its QSOs.
struct CategoryRow {
    std::string_view operator_, assisted, power, station, transmitter;
    bool single_band = false;
};
constexpr std::array<CategoryRow, 11> rows{{
    {"SINGLE-OP", "", "", "", "ONE"},
    {"SINGLE-OP", "ASSISTED", "", "", "ONE"},
    {"MULTI-OP", "", "", "", "ONE"},
    {"MULTI-OP", "", "", "", "TWO"},
    {"MULTI-OP", "", "", "", "UNLIMITED"},
    {"SINGLE-OP", "", "QRP", "", "ONE"},
    {"SINGLE-OP", "", "LOW", "", "ONE"},
    {"SINGLE-OP", "", "HIGH", "", "ONE"},
    {"", "", "", "ROVER", ""},
    {"MULTI-OP", "", "", "", "LIMITED"},
    {"SINGLE-OP", "", "", "", "ONE", true},
}};

constexpr std::size_t at(CategoryTag tag)
{
    return static_cast<std::size_t>(tag);
}

// The row's values by tag; a single-band row's band as `band`.
CategoryValues values_of(const CategoryRow& r, std::string_view band)
{
    CategoryValues v;
    v[at(CategoryTag::operator_)] = r.operator_;
    v[at(CategoryTag::assisted)] = r.assisted;
    v[at(CategoryTag::band)] = r.single_band ? band : "ALL";
    v[at(CategoryTag::power)] = r.power;
    v[at(CategoryTag::station)] = r.station;
    v[at(CategoryTag::transmitter)] = r.transmitter;
    return v;
}

} // namespace

std::vector<std::pair<std::string_view, std::string>> category_lines(std::uint8_t row, const LogBands& log)
{
    std::vector<std::pair<std::string_view, std::string>> lines;
    if (row >= rows.size() || row >= category_table.rows.size()) {
        if (log.both_stations)
            lines.emplace_back(category_tag_names[at(CategoryTag::transmitter)], "TWO");
        return lines;
    }
    const std::string band = log.only_band ? std::string(*log.only_band) + "M" : "";
    CategoryValues v = values_of(rows[row], band);
    if (v[at(CategoryTag::transmitter)].empty() && log.both_stations)
        v[at(CategoryTag::transmitter)] = "TWO";
    for (std::size_t t = 0; t < category_tags; ++t) {
        if (!v[t].empty())
            lines.emplace_back(category_tag_names[t], v[t]);
    }
    return lines;
}

std::optional<std::uint8_t> category_row_of(const CategoryValues& given)
{
    // A single operator's file may leave out its one transmitter.
    CategoryValues file = given;
    if (file[at(CategoryTag::operator_)] == "SINGLE-OP" && file[at(CategoryTag::transmitter)].empty())
        file[at(CategoryTag::transmitter)] = "ONE";
    const std::string& band = file[at(CategoryTag::band)];
    const bool one_band = !band.empty() && band != "ALL";
    std::optional<std::uint8_t> best;
    std::size_t most = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].single_band && !one_band)
            continue;
        const CategoryValues v = values_of(rows[r], band);
        std::size_t lines = 0;
        bool all_there = true;
        for (std::size_t t = 0; t < category_tags; ++t) {
            // ALL is said of every band, and decides nothing.
            if (v[t].empty() || (t == at(CategoryTag::band) && v[t] == "ALL"))
                continue;
            all_there = all_there && file[t] == v[t];
            ++lines;
        }
        if (all_there && lines > most) {
            best = static_cast<std::uint8_t>(r);
            most = lines;
        }
    }
    return best;
}

} // namespace logfile
