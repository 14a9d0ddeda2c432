// The score sheet as logscore writes it: the summary operators know as
// text, or one JSON document. Internal to logscore.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "country_file.hpp"
#include "score.hpp"

namespace logscore {

// What the sheet is of, besides the figures.
struct SheetOf {
    std::string log; // the log's name as shown
    std::string call; // the station's
    std::string contest; // its Cabrillo name
    std::string category; // as words: "multi-two"
    const logfile::ContestRules* rules;
    const logfile::CountryFile* countries;
    const logfile::OwnStation* own;
    bool list_dupes = false;
    bool list_unknown = false;
};

// The sheet's table: the headings after "Band", and for each of the
// contest's bands and then the total its label and its cells.
struct SheetTable {
    std::vector<std::string_view> headings;
    std::vector<std::string_view> labels; // "160" ... "10", "Total"
    std::vector<std::vector<std::string>> rows;
};
SheetTable sheet_table(const SheetOf& of, const logfile::ScoreSheet& s);
// 23859066 as "23,859,066".
std::string grouped(std::uint64_t n);
// The QSOs not scored, a kind a part: "11 QSOs with the own call".
std::vector<std::string> not_scored(const logfile::ScoreSheet& s);

std::string sheet_text(const SheetOf& of, const logfile::ScoreSheet& s);
std::string sheet_json(const SheetOf& of, const logfile::ScoreSheet& s);

} // namespace logscore
