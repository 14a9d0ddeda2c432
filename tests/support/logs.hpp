// Logs built in code from field values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log_v7.hpp"
#include "log_v8.hpp"

namespace testing_support {

struct Qso {
    std::string call;
    std::uint8_t band = 4;
    std::uint8_t flags = 0;
    std::int32_t time = 0;
};

// A header with a version mark, a few texts and the given own call.
logfile::LogHeaderV8 make_header_v8(std::string_view station_call);
logfile::QsoRecordV8 make_record_v8(const Qso& qso);
std::vector<logfile::QsoRecordV8> make_records_v8(const std::vector<Qso>& qsos);

std::string bytes_of(logfile::Bytes block);
std::string log_v8(const logfile::LogHeaderV8& header, const std::vector<logfile::QsoRecordV8>& records);
std::string log_v7(const logfile::LogHeaderV7& header, const std::vector<logfile::QsoRecordV7>& records = {});

} // namespace testing_support
