// logscore's page: the contest in one HTML file, self-contained (its style
// and picture inline, a little script of its own only to sort the tables):
// the sheet, the picture of the band-change check, the QSOs of each hour,
// the findings of the check, the dupes and the calls to check. Internal to
// logscore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "band_check.hpp"
#include "contest_picture.hpp"
#include "score.hpp"
#include "sheet.hpp"

namespace logscore {

// A finding of the band-change check, with the line bandrule prints for it.
struct Finding {
    logfile::Station station;
    std::int32_t time;
    std::string line;
};

struct PageOf {
    const SheetOf& sheet;
    const logfile::ScoreSheet& score;
    const logfile::BandRules& rules;
    const logfile::ContestPicture& picture;
    const logfile::ContestPicture::Totals& totals;
    const std::vector<Finding>& findings; // in time order
};

// The dupes and the calls to check are listed up to this many rows each.
inline constexpr std::size_t most_rows = 1000;

std::string page_html(const PageOf& page);

} // namespace logscore
