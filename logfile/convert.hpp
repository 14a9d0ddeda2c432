// A log's header and records converted between the two versions: up, as a
// version 7 log is converted in place or shown as version 8; down, as a
// version 8 log is converted back. Every field that both versions share goes through the
// version map; the rest is the conversion's own rules, kept here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "bytes.hpp"
#include "code_tables.hpp"

namespace logfile {

// The version text of every header converted up (the mark that converted
// logs have always carried).
inline constexpr std::string_view upgrade_mark = "ZQ 8.LIFT";

// Fills a version 8 header, all zero before, from a version 7 header.
void upgrade_header(Bytes v7, MutableBytes v8);

// Writes every field of a version 8 record from a version 7 record. Bytes
// behind a text's NUL keep what the record held before.
void upgrade_record(Bytes v7, MutableBytes v8);

// What a header lost on its way down.
struct HeaderDown {
    std::uint32_t texts_cut = 0; // bit k: the text of header_pairs[k] was longer than its room
    // Coded fields whose row has no code in its table: written as empty.
    std::vector<std::pair<const CodeTable*, std::uint8_t>> rows_without_code;
    // Where the log's contest has every QSO take the log's mode (the mode
    // nibble rule), that mode as a QSO's mode number.
    std::optional<std::uint8_t> log_mode;
};

// Fills a version 7 header, all zero before, from a version 8 header.
HeaderDown downgrade_header(Bytes v8, MutableBytes v7);

// What a record lost on its way down.
struct RecordDown {
    std::uint32_t texts_cut; // bit k: the text of record_pairs[k] was longer than its room
    bool mode_replaced; // the QSO's own mode is not what the version 7 record gives back
};

// Writes every field of a version 7 record from a version 8 record, the
// mode from `log_mode` when the header gave one. Bytes behind a text's NUL
// keep what the record held before.
RecordDown downgrade_record(Bytes v8, MutableBytes v7, std::optional<std::uint8_t> log_mode);

// The name of text k of the header's pairs and of the record's pairs, as
// the warnings of a conversion down show it.
std::string_view header_text_name(std::size_t k);
std::string_view record_text_name(std::size_t k);

} // namespace logfile
