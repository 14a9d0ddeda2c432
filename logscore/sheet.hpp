// The score sheet as logscore writes it: the summary operators know as
// text, or one JSON document. Internal to logscore.
#pragma once

#include <string>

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

std::string sheet_text(const SheetOf& of, const logfile::ScoreSheet& s);
std::string sheet_json(const SheetOf& of, const logfile::ScoreSheet& s);

} // namespace logscore
