// Where a version 7 log keeps what a version 8 log keeps: the fields that
// the two converters copy, the same pairs in both directions.
#pragma once

#include <array>

#include "code_tables.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"

namespace logfile {

struct FieldPair {
    Field v8;
    Field v7;
};

// Header texts, in the order the converters copy them.
inline constexpr std::array header_texts{
    FieldPair{header_v8::text0, header_v7::text0},
    FieldPair{header_v8::station_call, header_v7::station_call},
    FieldPair{header_v8::text80, header_v7::text34},
    FieldPair{header_v8::text112, header_v7::text64},
    FieldPair{header_v8::text176, header_v7::text104},
    FieldPair{header_v8::text208, header_v7::text131},
    FieldPair{header_v8::text216, header_v7::text134},
    FieldPair{header_v8::text294, header_v7::text203},
    FieldPair{header_v8::text358, header_v7::text238},
    FieldPair{header_v8::text422, header_v7::text258},
    FieldPair{header_v8::text486, header_v7::text284},
    FieldPair{header_v8::text502, header_v7::text295},
    FieldPair{header_v8::text510, header_v7::text300},
    FieldPair{header_v8::text574, header_v7::text310},
    FieldPair{header_v8::text638, header_v7::text322},
    FieldPair{header_v8::text734, header_v7::text368},
    FieldPair{header_v8::text742, header_v7::text378},
};

// A coded header field: a row number in version 8, the code in version 7.
struct CodedField {
    Field v8;
    Field v7;
    const CodeTable* lift_table;
    const CodeTable* sink_table;
};

// In the order the converters translate them.
inline const std::array coded_fields{
    CodedField{header_v8::contest, header_v7::contest_code, &contest_table, &contest_table},
    CodedField{header_v8::mode, header_v7::mode_code, &mode_table, &mode_table},
    CodedField{header_v8::network, header_v7::network_code, &lift_network_table, &sink_network_table},
    CodedField{header_v8::category, header_v7::category_code, &category_table, &category_table},
    CodedField{header_v8::radio, header_v7::radio_code, &radio_table, &radio_table},
    CodedField{header_v8::port, header_v7::port_code, &port_table, &port_table},
};

inline constexpr std::array record_texts{
    FieldPair{record_v8::call, record_v7::call},
    FieldPair{record_v8::text16, record_v7::text30},
};

} // namespace logfile
