// logdump's formats on any bytes as a log: the CSV has eight fields in
// every row, the JSON is well formed, every ADIF field is as long as it
// says, and no format lets a control byte of the log through.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "format.hpp"
#include "log_v8.hpp"

using namespace logdump;

namespace {

// RFC 4180 rows; false when a quote is left open.
bool csv_rows_have(std::string_view text, std::size_t fields, std::size_t& rows)
{
    // Commas stand between fields, so a row starts at one: "a,b,c" has two commas and counts three
    // fields.
    std::size_t in_row = 1;
    bool quoted = false;
    rows = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field is one quote of the text. Skipping its second
            // half keeps the field open; otherwise the commas after it would be counted as
            // separators.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            ++in_row;
        } else if (c == '\n') {
            // Only a line feed outside quotes ends a row, so a quoted field may hold line feeds
            // and commas without upsetting the count.
            if (in_row != fields)
                return false;
            ++rows;
            in_row = 1;
        }
    }
    return !quoted;
}

// A JSON value at `at`; moves past it, false when it is not well formed.
bool json_value(std::string_view s, std::size_t& at);

// Blanks here are the space and the line feed alone. A tab or carriage return between values is
// left in place and makes the caller fail.
void json_blanks(std::string_view s, std::size_t& at)
{
    while (at < s.size() && (s[at] == ' ' || s[at] == '\n'))
        ++at;
}

bool json_string(std::string_view s, std::size_t& at)
{
    if (at >= s.size() || s[at] != '"')
        return false;
    for (++at; at < s.size(); ++at) {
        const auto c = static_cast<unsigned char>(s[at]);
        if (c == '"') {
            ++at;
            return true;
        }
        if (c < 0x20 || c > 0x7E)
            return false; // every other byte is to be escaped
        if (c == '\\') {
            ++at;
            if (at >= s.size())
                return false;
            if (s[at] == 'u') {
                // `at` is on the u, so the digits are at + 1 to at + 4. The length test has to
                // come first: it keeps the iterators inside the text.
                if (at + 4 >= s.size() || !std::all_of(s.begin() + static_cast<long>(at) + 1,
                                                        s.begin() + static_cast<long>(at) + 5,
                                                        [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); }))
                    return false;
                // Stops on the last digit; the loop's own step then moves past it.
                at += 4;
            } else if (s[at] != '"' && s[at] != '\\') {
                return false;
            }
        }
    }
    return false;
}

// Reads an object or an array, entered with `at` on the opening bracket. The two differ only in
// the closing byte and in `keyed`, which asks for a string and a colon before each value. Nested
// lists come back here through json_value.
bool json_list(std::string_view s, std::size_t& at, char close, bool keyed)
{
    ++at;
    json_blanks(s, at);
    // An empty list is taken only here, right after the opening bracket. After a comma a value
    // must follow, so "[1,]" fails: json_value finds no digit at the bracket.
    if (at < s.size() && s[at] == close) {
        ++at;
        return true;
    }
    for (;;) {
        json_blanks(s, at);
        if (keyed) {
            // The colon must touch the key, and at least one byte must follow it.
            if (!json_string(s, at) || at + 1 >= s.size() || s[at] != ':')
                return false;
            ++at;
            json_blanks(s, at);
        }
        if (!json_value(s, at))
            return false;
        json_blanks(s, at);
        if (at >= s.size())
            return false;
        if (s[at] == close) {
            ++at;
            return true;
        }
        if (s[at] != ',')
            return false;
        ++at;
    }
}

// Chooses by the first byte that is not blank. Besides lists and strings it takes null and plain
// runs of digits; a sign, a fraction, true or false is refused or left over for the caller to trip
// on.
bool json_value(std::string_view s, std::size_t& at)
{
    json_blanks(s, at);
    if (at >= s.size())
        return false;
    const char c = s[at];
    if (c == '{')
        return json_list(s, at, '}', true);
    if (c == '[')
        return json_list(s, at, ']', false);
    if (c == '"')
        return json_string(s, at);
    if (s.substr(at, 4) == "null") {
        at += 4;
        return true;
    }
    const std::size_t start = at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
        ++at;
    // No digit read means no value was there, and `at` has not moved.
    return at > start;
}

// ADIF: after <EOH>, lines of <NAME:LENGTH>value fields and <EOR>.
bool adif_well_formed(std::string_view s, std::size_t& records)
{
    // s.front() needs a text that is not empty, which finding the end-of-header tag has already
    // shown. Some header text must stand before the first tag.
    const std::size_t eoh = s.find("<EOH>\n");
    if (eoh == std::string_view::npos || s.front() == '<')
        return false;
    records = 0;
    std::size_t at = eoh + 6;
    while (at < s.size()) {
        for (;;) {
            if (s.substr(at, 6) == "<EOR>\n") {
                at += 6;
                ++records;
                break;
            }
            // Records must be closed: a text that ends before its <EOR> arrives here with nothing
            // left and fails.
            if (at >= s.size() || s[at] != '<')
                return false;
            const std::size_t colon = s.find(':', at);
            const std::size_t close = s.find('>', at);
            // A colon beyond the closing bracket belongs to a later field, so this tag has no
            // length.
            if (colon == std::string_view::npos || close == std::string_view::npos || colon > close)
                return false;
            const std::size_t length = std::stoul(std::string(s.substr(colon + 1, close - colon - 1)));
            // The value is cut by its stated length, not by looking for the next tag, so it may
            // itself hold < or >. For "<CALL:4>K9ZQ " the bracket is at 7, the value fills 8 to
            // 11, and the space must be at 12. A wrong length lands on another byte and fails.
            const std::string_view value = s.substr(close + 1, length);
            if (value.size() != length ||
                !std::all_of(value.begin(), value.end(), [](char v) { return v >= 32 && v <= 126; }))
                return false;
            at = close + 1 + length;
            if (at >= s.size() || s[at] != ' ')
                return false;
            ++at;
        }
    }
    return true;
}

// Cabrillo's lines: "TAG: ..." of printable ASCII, QSO lines among them.
bool cabrillo_well_formed(std::string_view s, std::size_t& qsos)
{
    qsos = 0;
    if (!s.starts_with("START-OF-LOG: 3.0\n") || !s.ends_with("END-OF-LOG:\n"))
        return false;
    // The text is known to end in a line feed, so find succeeds for every line and `at` finishes
    // exactly at the size.
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t end = s.find('\n', at);
        const std::string_view line = s.substr(at, end - at);
        if (line.find(": ") == std::string_view::npos && line != "END-OF-LOG:")
            return false;
        if (!std::all_of(line.begin(), line.end(), [](char v) { return v >= 32 && v <= 126; }))
            return false;
        qsos += line.starts_with("QSO: ") ? 1 : 0;
        at = end + 1;
    }
    return true;
}

// Drives one format through a whole log in the order the calls need: the read-ahead pass if the
// format asks for one, closed by a call with an empty argument, then begin, the QSOs numbered from
// 1, and end. `notes` is replaced on each call, so it holds the last format's notes only.
std::string run(std::string_view name, logfile::Bytes header, const std::vector<logfile::QsoRecordV8>& records,
                std::vector<std::string>& notes)
{
    std::unique_ptr<Format> format = format_named(name)->make(false, {{"sent", "599 #"}});
    std::string out;
    const LogInfo info{.name = "FUZZ.BIN", .version = 8, .header = header, .qsos = records.size()};
    if (format->reads_ahead()) {
        for (const logfile::QsoRecordV8& r : records)
            format->read_ahead(info, r);
        format->read_ahead(info, {});
    }
    format->begin(info, out);
    std::uint64_t position = 0;
    for (const logfile::QsoRecordV8& r : records)
        format->qso(logfile::qso_values(++position, r), r, out);
    format->end(out);
    notes = format->closing_notes();
    return out;
}

} // namespace

// Cuts the input into a header and whole records, then runs each format on that same log and
// checks its text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    logfile::LogHeaderV8 header{};
    // An input shorter than the header leaves the rest of it zero and yields no records.
    std::copy_n(data, std::min(size, header.size()), header.begin());
    std::vector<logfile::QsoRecordV8> records;
    // Bytes at the end that do not fill a record are dropped.
    for (std::size_t at = header.size(); at + logfile::record_v8_size <= size; at += logfile::record_v8_size) {
        records.emplace_back();
        std::copy_n(data + at, logfile::record_v8_size, records.back().begin());
    }
    std::vector<std::string> notes;

    std::size_t rows = 0;
    const std::string csv = run("csv", header, records, notes);
    FUZZ_CHECK(csv.starts_with("qso,date,time,band,mode,station,call,text16\n"));
    // The line of column names is a row too: two records make three rows.
    FUZZ_CHECK(csv_rows_have(csv, 8, rows) && rows == records.size() + 1);

    const std::string json = run("json", header, records, notes);
    std::size_t at = 0;
    FUZZ_CHECK(json_value(json, at));
    json_blanks(json, at);
    // Anything but blanks after the one value would leave `at` short of the end.
    FUZZ_CHECK(at == json.size());

    std::size_t adif_records = 0;
    const std::string adif = run("adif", header, records, notes);
    FUZZ_CHECK(adif_well_formed(adif, adif_records) && adif_records == records.size());

    // A QSO that Cabrillo cannot hold is left out, and a closing note says so.
    std::size_t cabrillo_qsos = 0;
    const std::string cabrillo = run("cabrillo", header, records, notes);
    FUZZ_CHECK(cabrillo_well_formed(cabrillo, cabrillo_qsos));
    // These are the notes of the Cabrillo run just above, so the check must come before the next
    // run.
    FUZZ_CHECK(cabrillo_qsos == records.size() || !notes.empty());

    for (const std::string* text : {&csv, &json, &adif, &cabrillo}) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
        // comparison.
        for (char c : *text)
            FUZZ_CHECK(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
    }
    // The text format is held to more than the others in this check: DEL is refused as well.
    const std::string shown = run("text", header, records, notes);
    for (char c : shown)
        FUZZ_CHECK(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
    return 0;
}
