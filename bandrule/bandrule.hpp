#pragma once

#include <cstdint>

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

// Lists the band changes of both stations of the log and reports those that
// come sooner than 600 seconds after the band period before them.
class Bandrule : public logfile::Tool {
public:
    logfile::Outcome run(const std::optional<std::string>& log) override;
};

} // namespace bandrule
