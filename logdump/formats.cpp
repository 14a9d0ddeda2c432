#include "formats.hpp"

#include "cabrillo.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "code_tables.hpp"
#include "contest_ids.hpp"
#include "decimal.hpp"
#include "log_v8.hpp"
#include "text.hpp"
#include "version_map.hpp"

namespace logdump {

using namespace logfile;

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// text and csv: a control byte as "?", a byte from 0x80 as its Latin-1
// character in UTF-8 (on a terminal, the C1 controls 0x80 to 0x9F as "?").
void append_shown(std::string& out, std::string_view text, bool terminal)
{
    for (char ch : text)
        append_shown_byte(out, ch, terminal);
}

void append_padded(std::string& out, std::string_view shown, std::size_t width, bool right)
{
    if (right)
        out.append(width > shown.size() ? width - shown.size() : 0, ' ');
    out += shown;
    if (!right)
        out.append(width > shown.size() ? width - shown.size() : 0, ' ');
}

// ---- text ----

// The coded header fields, in the order a person reads them, each shown by
// its name with code and description.
constexpr std::array<std::string_view, 6> coded_shown{"contest", "mode", "category", "network", "radio", "port"};

// "contest" as a label: "Contest:".
std::string label_of(std::string_view name)
{
    std::string label(name);
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label + ":";
}

class TextFormat : public Format {
public:
    explicit TextFormat(bool terminal) : terminal_(terminal) {}

    void begin(const LogInfo& log, std::string& out) override
    {
        out += "Log:           ";
        append_shown(out, log.name, terminal_);
        out += " (version ";
        append_decimal(out, static_cast<unsigned>(log.version));
        out += ")\n";
        if (log.qsos) {
            out += "QSOs:          ";
            append_decimal(out, *log.qsos);
            out += "\n";
        }
        out += "Station:       ";
        append_shown(out, get_text(log.header, header_v8::station_call), terminal_);
        out += "\n";
        for (std::string_view name : coded_shown) {
            const NamedField& c = *field_named(header_v8::fields, name);
            const std::uint8_t row = load_u8(log.header, c.field);
            append_padded(out, label_of(name), 15, false);
            if (std::optional<std::string_view> code = code_text(*c.table, row)) {
                std::string_view description = c.table->rows[row].description;
                if (description.empty()) {
                    out += *code;
                } else {
                    append_padded(out, *code, 6, false);
                    out += description;
                }
            } else {
                out += "row ";
                append_decimal(out, row);
                out += ", which has no code";
            }
            out += "\n";
        }
        // The station's call has its line above.
        for (const NamedField& t : header_v8::fields) {
            const std::string_view text = get_text(log.header, t.field);
            if (t.kind != FieldKind::text || t.field.offset == header_v8::station_call.offset || text.empty())
                continue;
            append_padded(out, std::string(t.name) + ":", 15, false);
            append_shown(out, text, terminal_);
            out += "\n";
        }
        out += "\nDates and times are the log's clock readings.\n\n"
               "    QSO  Date        Time      Band  Mode  Station  Call              Exchange\n";
    }

    void qso(const QsoValues& v, Bytes, std::string& out) override
    {
        const std::size_t line_start = out.size();
        std::string cell;
        append_decimal(cell, v.qso);
        append_padded(out, cell, 7, true);
        out += "  ";
        append_date_time(out, v.when);
        out += "  ";
        cell.clear();
        append_band(cell, v.band);
        append_padded(out, cell, 4, true);
        out += "  ";
        cell.clear();
        append_mode(cell, v.mode);
        append_padded(out, cell, 4, false);
        out += "  ";
        append_padded(out, station_text(v.other_station), 7, false);
        out += "  ";
        // Each byte of a log text is one character on the screen.
        append_shown(out, v.call, terminal_);
        out.append(v.call.size() < record_v8::call.room ? record_v8::call.room - v.call.size() : 0, ' ');
        out += "  ";
        append_shown(out, v.text16, terminal_);
        while (out.size() > line_start && out.back() == ' ')
            out.pop_back();
        out += "\n";
        counts_[v.band][v.other_station ? 1 : 0] += 1;
    }

    void end(std::string& out) override
    {
        out += "\nBand      Run   Other   Total\n";
        std::uint64_t total[2] = {0, 0};
        auto band_row = [&](std::size_t band) {
            const auto& c = counts_[band];
            std::string label;
            append_band(label, static_cast<std::uint8_t>(band));
            row(out, label, c[0], c[1]);
            total[0] += c[0];
            total[1] += c[1];
        };
        // The six bands always, then any other band number that occurs.
        for (std::size_t band = 1; band <= band_count; ++band)
            band_row(band);
        for (std::size_t band = 0; band < counts_.size(); ++band) {
            if ((band < 1 || band > band_count) && counts_[band][0] + counts_[band][1] != 0)
                band_row(band);
        }
        row(out, "All", total[0], total[1]);
    }

private:
    static void row(std::string& out, std::string_view label, std::uint64_t run, std::uint64_t other)
    {
        append_padded(out, label, 4, true);
        for (std::uint64_t n : {run, other, run + other}) {
            std::string cell;
            append_decimal(cell, n);
            append_padded(out, cell, 8, true);
        }
        out += "\n";
    }

    bool terminal_;
    std::array<std::array<std::uint64_t, 2>, 256> counts_{};
};

// ---- csv ----

void append_csv_field(std::string& out, std::string_view shown)
{
    if (shown.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += shown;
        return;
    }
    out += '"';
    for (char c : shown) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

class CsvFormat : public Format {
public:
    explicit CsvFormat(bool terminal) : terminal_(terminal) {}

    void begin(const LogInfo&, std::string& out) override { out += "qso,date,time,band,mode,station,call,text16\n"; }

    void qso(const QsoValues& v, Bytes, std::string& out) override
    {
        append_decimal(out, v.qso);
        out += ',';
        if (v.when)
            append_date(out, *v.when);
        out += ',';
        if (v.when)
            append_time(out, *v.when);
        out += ',';
        append_band(out, v.band);
        out += ',';
        append_mode(out, v.mode);
        out += ',';
        out += station_text(v.other_station);
        for (std::string_view text : {v.call, v.text16}) {
            out += ',';
            shown_.clear();
            append_shown(shown_, text, terminal_);
            append_csv_field(out, shown_);
        }
        out += '\n';
    }

    void end(std::string&) override {}

private:
    bool terminal_;
    std::string shown_;
};

// ---- json ----

void append_json_string(std::string& out, std::string_view text)
{
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c <= 0x7E) {
            out += ch;
        } else {
            out += "\\u00";
            out += hex_digits[c >> 4];
            out += hex_digits[c & 0x0F];
        }
    }
    out += '"';
}

void append_key(std::string& out, std::string_view key)
{
    append_json_string(out, key);
    out += ": ";
}

// The record's numbers that no other key of a QSO shows.
constexpr auto carried_numbers = [] {
    std::array<NamedField, 6> rows{};
    std::size_t n = 0;
    for (const NamedField& f : record_v8::fields) {
        if (f.kind == FieldKind::number && f.name != "band" && f.name != "mode" && f.name != "time")
            rows[n++] = f;
    }
    return rows;
}();

class JsonFormat : public Format {
public:
    void begin(const LogInfo& log, std::string& out) override
    {
        out += "{";
        append_key(out, "log");
        append_json_string(out, log.name);
        out += ", ";
        append_key(out, "version");
        append_decimal(out, static_cast<unsigned>(log.version));
        out += ", ";
        append_key(out, "header");
        header(log.header, out);
        out += ", ";
        append_key(out, "qsos");
        out += "[";
    }

    void qso(const QsoValues& v, Bytes record, std::string& out) override
    {
        out += first_ ? "\n" : ",\n";
        first_ = false;
        out += "{\"qso\": ";
        append_decimal(out, v.qso);
        out += ", \"date\": ";
        clock_string(out, v.when, append_date);
        out += ", \"time\": ";
        clock_string(out, v.when, append_time);
        // A band or mode that has no name is the number it is, so that
        // every byte of the record reads back.
        out += ", \"band\": ";
        quoted_if(out, band_name(v.band).has_value(), [&] { append_band(out, v.band); });
        out += ", \"mode\": ";
        quoted_if(out, mode_name(v.mode).has_value(), [&] { append_mode(out, v.mode); });
        out += ", \"station\": \"";
        out += station_text(v.other_station);
        out += "\", \"call\": ";
        append_json_string(out, v.call);
        out += ", \"text16\": ";
        append_json_string(out, v.text16);
        // Then every other number of the record as it is stored.
        for (const NamedField& f : carried_numbers) {
            out += ", ";
            append_key(out, f.name);
            append_decimal(out, load_number(record, f.field));
        }
        out += "}";
    }

    void end(std::string& out) override { out += first_ ? "]}\n" : "\n]}\n"; }

private:
    template <class Append>
    static void quoted_if(std::string& out, bool quoted, Append&& append)
    {
        if (quoted)
            out += '"';
        append();
        if (quoted)
            out += '"';
    }

    // The date or the time as a string, or null for a QSO without a time.
    static void clock_string(std::string& out, const std::optional<ClockReading>& when,
                             void (*append)(std::string&, const ClockReading&, bool))
    {
        if (!when) {
            out += "null";
            return;
        }
        out += '"';
        append(out, *when, true);
        out += '"';
    }

    static void numbers(std::string& out, Bytes header, Field field, std::size_t width)
    {
        out += "[";
        for (std::size_t k = 0; k < element_count(field, width); ++k) {
            if (k > 0)
                out += ", ";
            const Field e = element(field, k, width);
            append_decimal(out, width == 1 ? load_u8(header, e) : load_u16le(header, e));
        }
        out += "]";
    }

    // Every field of the header by its name, in the order of the header.
    static void header(Bytes h, std::string& out)
    {
        out += "{";
        bool first = true;
        for (const NamedField& e : header_v8::fields) {
            if (e.kind == FieldKind::reserved)
                continue;
            if (!first)
                out += ", ";
            first = false;
            append_key(out, e.name);
            switch (e.kind) {
            case FieldKind::text: append_json_string(out, get_text(h, e.field)); break;
            case FieldKind::number: append_decimal(out, load_number(h, e.field)); break;
            case FieldKind::words: numbers(out, h, e.field, 2); break;
            case FieldKind::switches: numbers(out, h, e.field, 1); break;
            case FieldKind::code: {
                const std::uint8_t row = load_u8(h, e.field);
                out += "{\"row\": ";
                append_decimal(out, row);
                out += ", \"code\": ";
                if (std::optional<std::string_view> code = code_text(*e.table, row))
                    append_json_string(out, *code);
                else
                    out += "null";
                out += "}";
                break;
            }
            case FieldKind::switch_bits:
            case FieldKind::reserved: break;
            }
        }
        out += "}";
    }

    bool first_ = true;
};

// ---- adif ----

void append_adif_field(std::string& out, std::string_view name, std::string_view value)
{
    out += '<';
    out += name;
    out += ':';
    append_decimal(out, value.size());
    out += '>';
    append_ascii(out, value);
}

// The oldest year that ADIF takes in a date.
constexpr std::int64_t adif_first_year = 1930;

class AdifFormat : public Format {
public:
    // The first line is free text; one that began with "ADIF" would have
    // file(1) take the export for audio.
    void begin(const LogInfo& log, std::string& out) override
    {
        out += "Exported by logdump ";
        out += written_by_version;
        out += " from the log ";
        // A reader takes any tag it meets, in the preamble too.
        const std::size_t name_start = out.size();
        append_ascii(out, log.name);
        std::replace_if(out.begin() + static_cast<std::ptrdiff_t>(name_start), out.end(),
                        [](char c) { return c == '<' || c == '>'; }, '?');
        out += "\n";
        append_adif_field(out, "ADIF_VER", "3.1.6");
        out += "\n";
        append_adif_field(out, "PROGRAMID", "ZQLOG");
        out += "\n";
        append_adif_field(out, "PROGRAMVERSION", written_by_version);
        out += "\n<EOH>\n";
        station_call_ = std::string(get_text(log.header, header_v8::station_call));
        contest_id_ = contest_id(load_u8(log.header, header_v8::contest), load_u8(log.header, header_v8::mode));
    }

    void qso(const QsoValues& v, Bytes, std::string& out) override
    {
        const std::size_t start = out.size();
        bool lacking = false;
        auto field = [&](std::string_view name, std::string_view value) {
            if (out.size() > start)
                out += ' ';
            append_adif_field(out, name, value);
        };
        if (!v.call.empty())
            field("CALL", v.call);
        else
            lacking = true;
        if (v.when && v.when->year >= adif_first_year) {
            scratch_.clear();
            append_date(scratch_, *v.when, false);
            field("QSO_DATE", scratch_);
            scratch_.clear();
            append_time(scratch_, *v.when, false);
            field("TIME_ON", scratch_);
        } else {
            lacking = true;
        }
        if (std::optional<std::string_view> band = band_name(v.band)) {
            scratch_.assign(*band);
            scratch_ += 'm';
            field("BAND", scratch_);
        } else {
            lacking = true;
        }
        if (v.mode >= 1 && v.mode <= mode_table.rows.size()) {
            scratch_.clear();
            append_mode(scratch_, v.mode);
            field("MODE", scratch_);
        } else {
            lacking = true;
        }
        if (!station_call_.empty())
            field("STATION_CALLSIGN", station_call_);
        if (contest_id_)
            field("CONTEST_ID", *contest_id_);
        if (!v.text16.empty())
            field("SRX_STRING", v.text16);
        field("APP_ZQLOG_STATION", v.other_station ? "1" : "0");
        out += " <EOR>\n";
        lacking_ += lacking;
    }

    void end(std::string&) override {}

    std::vector<std::string> closing_notes() const override
    {
        if (lacking_ == 0)
            return {};
        std::string note;
        append_decimal(note, lacking_);
        return {note + " QSOs lack a call, date, band or mode that ADIF needs"};
    }

    bool left_out() const override { return lacking_ != 0; }

private:
    std::string station_call_;
    std::optional<std::string_view> contest_id_;
    std::string scratch_;
    std::uint64_t lacking_ = 0;
};

} // namespace

std::unique_ptr<Format> make_format(FormatKind kind, bool terminal, const CabrilloOptions& cabrillo)
{
    switch (kind) {
    case FormatKind::text: return std::make_unique<TextFormat>(terminal);
    case FormatKind::csv: return std::make_unique<CsvFormat>(terminal);
    case FormatKind::json: return std::make_unique<JsonFormat>();
    case FormatKind::adif: return std::make_unique<AdifFormat>();
    case FormatKind::cabrillo: break;
    }
    return make_cabrillo(cabrillo);
}

} // namespace logdump
