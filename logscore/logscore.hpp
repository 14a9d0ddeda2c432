// logscore's tool: its name, options and run. For its main, the tests and
// the fuzz targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "band_check.hpp"
#include "country_file.hpp"
#include "tool_main.hpp"

namespace logscore {

extern const logfile::ToolInfo info;

// The claimed score of a log as its contest's rules count it, its dupes
// and the calls a log checker looks at first. Only reads.
class Logscore : public logfile::Tool {
public:
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const logfile::Operands& operands) override;

private:
    std::string country_file_{logfile::default_country_file};
    std::string check_list_{"/usr/share/hamradio-files/MASTER.SCP"};
    std::optional<std::uint8_t> zone_;
    bool json_ = false;
    bool list_dupes_ = false;
    bool list_unknown_ = false;
    std::optional<std::string> html_; // where the page goes: a file, or - for standard output
    logfile::BandRules rules_; // the band-change check of the page
};

} // namespace logscore
