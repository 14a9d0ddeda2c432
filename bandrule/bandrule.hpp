#pragma once

#include <cstdint>
#include <optional>

#include "tool_main.hpp"

namespace bandrule {

extern const logfile::ToolInfo info;

// The time of day that a log's `time` stands for, as "hh:mm" and "ss";
// blanks for a time of 0, which means no time at all.
struct TimeText {
    char clock[6];
    char seconds[3];
};
TimeText time_text(std::int32_t time);

// How the band changes are judged. The defaults are the classic check.
struct Rules {
    enum class PeriodStart {
        classic, // the later of the last QSO on the old band and the old start plus the period
        first_qso, // the first QSO on the new band
    };
    PeriodStart period_start = PeriodStart::classic;
    std::int32_t min_period = 600; // seconds; 0: no period check
    bool whole_minutes = false; // times cut to their minute first
    std::optional<unsigned> per_hour; // most band changes allowed in a clock hour
    bool summary = false; // each pass ends with its counts
};

// Lists the band changes of both stations of the log and reports those that
// come too soon after the band period before them.
class Bandrule : public logfile::Tool {
public:
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const std::optional<std::string>& log) override;

private:
    Rules rules_;
};

} // namespace bandrule
