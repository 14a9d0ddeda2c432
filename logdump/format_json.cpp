// logdump's JSON, every field, a row of the table of formats.
#include "format.hpp"

#include <array>
#include <string_view>

#include "code_tables.hpp"
#include "decimal.hpp"
#include "json_text.hpp"
#include "log_v8.hpp"
#include "qso_values.hpp"
#include "text.hpp"
#include "version_map.hpp"

namespace logdump {

using namespace logfile;

namespace {

// The record's numbers that no other key of a QSO shows.
constexpr auto carried_numbers = [] {
    // The table is built while compiling: a seventh matching field would write past the array and
    // stop the build. With fewer than six, value-initialised rows would stay at the end and qso
    // would print them too, so the size must equal the number of matches.
    std::array<NamedField, 6> rows{};
    std::size_t n = 0;
    for (const NamedField& f : record_v8::fields) {
        if (f.kind == FieldKind::number && f.name != "band" && f.name != "mode" && f.name != "time")
            rows[n++] = f;
    }
    return rows;
}();

// Writes one JSON object bit by bit: begin opens it and its array of QSOs, each qso appends an
// element, and end closes both. The text parses only after all three steps, in that order.
class JsonFormat : public Format {
public:
    void begin(const LogInfo& log, std::string& out) override
    {
        out += "{";
        append_json_key(out, "log");
        append_json_string(out, log.name);
        out += ", ";
        append_json_key(out, "version");
        append_decimal(out, static_cast<unsigned>(log.version));
        out += ", ";
        append_json_key(out, "header");
        header(log.header, out);
        out += ", ";
        append_json_key(out, "qsos");
        // The bracket stays open for the elements that qso adds; end closes it together with the
        // outer object.
        out += "[";
    }

    void qso(const QsoValues& v, Bytes record, std::string& out) override
    {
        // The separator goes before an element, since whether another follows is not known here
        // and JSON allows no comma after the last. Two QSOs give a line break, the first object, a
        // comma and line break, then the second object.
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
        // The quotes and the text must be decided by the same byte: a name without quotes would
        // not be valid JSON.
        quoted_if(out, band_name(v.band).has_value(), [&] { append_band(out, v.band); });
        out += ", \"mode\": ";
        quoted_if(out, mode_name(v.mode).has_value(), [&] { append_mode(out, v.mode); });
        out += ", \"station\": \"";
        // Appended without escaping, so the station words must hold no quote, backslash or control
        // character.
        out += station_text(v.other_station);
        out += "\", \"call\": ";
        append_json_string(out, v.call);
        out += ", \"text16\": ";
        append_json_string(out, v.text16);
        // Then every other number of the record as it is stored.
        for (const NamedField& f : carried_numbers) {
            // Needs no test for a first item, because the keys above are written for every QSO.
            out += ", ";
            append_json_key(out, f.name);
            // Read from the raw record, as QsoValues is not asked for these.
            append_decimal(out, load_number(record, f.field));
        }
        out += "}";
    }

    // With no QSO the array closes on the line that opened it, as []; otherwise the bracket gets a
    // line of its own.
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
        // Date and time are both made from the same optional reading, so they are null together
        // and both keys stay in every element.
        if (!when) {
            out += "null";
            return;
        }
        out += '"';
        append(out, *when, true);
        out += '"';
    }

    // Writes a header field as an array of numbers. Width is the bytes of one element: 1 reads
    // single bytes, and any other value takes the 16-bit little-endian load, so callers pass 1 or
    // 2.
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
        // A flag of its own, apart from first_, which belongs to the QSOs. Reserved fields are
        // skipped before it is looked at, so one at the front leaves no stray comma.
        bool first = true;
        for (const NamedField& e : header_v8::fields) {
            if (e.kind == FieldKind::reserved)
                continue;
            if (!first)
                out += ", ";
            first = false;
            append_json_key(out, e.name);
            switch (e.kind) {
            case FieldKind::text: append_json_string(out, get_text(h, e.field)); break;
            case FieldKind::number: append_decimal(out, load_number(h, e.field)); break;
            case FieldKind::words: numbers(out, h, e.field, 2); break;
            case FieldKind::switches: numbers(out, h, e.field, 1); break;
            // The stored row number is written beside its code, so a row without a code still
            // shows its value: the code is then null.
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

    // True until the first QSO is written. Nothing sets it back, so an object serves for one log.
    bool first_ = true;
};

} // namespace

// Neither argument is used: the JSON is the same on a terminal as in a file.
std::unique_ptr<Format> make_json(bool, const OptionValues&)
{
    return std::make_unique<JsonFormat>();
}

} // namespace logdump
