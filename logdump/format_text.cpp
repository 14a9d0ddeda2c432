// logdump's text, for a person, a row of the table of formats.
#include "format.hpp"

#include <array>
#include <string_view>

#include "code_tables.hpp"
#include "decimal.hpp"
#include "log_v8.hpp"
#include "qso_values.hpp"
#include "shown_text.hpp"
#include "text.hpp"

namespace logdump {

using namespace logfile;

namespace {

// The coded header fields, in the order a person reads them, each shown by
// its name with code and description.
constexpr std::array<std::string_view, 6> coded_shown{"contest", "mode", "category", "network", "radio", "port"};

// "contest" as a label: "Contest:".
std::string label_of(std::string_view name)
{
    // The name must not be empty and must begin with a lowercase ASCII letter, as those in
    // coded_shown do: 'c' - 'a' + 'A' is 'C'. Another first character would be shifted to
    // something unrelated.
    std::string label(name);
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label + ":";
}

// Shows the header, then a line for each QSO, and counts the QSOs as it prints them. The closing
// table comes from those counts alone, so end has to follow the last qso.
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
        // The count is absent when it is not known before the QSOs are read; the line is then left
        // out.
        if (log.qsos) {
            out += "QSOs:          ";
            append_decimal(out, *log.qsos);
            out += "\n";
        }
        out += "Station:       ";
        append_shown(out, get_text(log.header, header_v8::station_call), terminal_);
        out += "\n";
        for (std::string_view name : coded_shown) {
            // The lookup is dereferenced without a test, so each name in coded_shown must be a
            // field of header_v8::fields, and one with a code table, which is used below.
            const NamedField& c = *field_named(header_v8::fields, name);
            const std::uint8_t row = load_u8(log.header, c.field);
            append_padded(out, label_of(name), 15, false);
            if (std::optional<std::string_view> code = code_text(*c.table, row)) {
                std::string_view description = c.table->rows[row].description;
                if (description.empty()) {
                    out += *code;
                } else {
                    // The code is padded only when a description follows, so that a code alone
                    // leaves no spaces at the end of the line.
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
            // The station's call is recognised by its offset in the header, not by its name. Empty
            // texts get no line.
            if (t.kind != FieldKind::text || t.field.offset == header_v8::station_call.offset || text.empty())
                continue;
            append_padded(out, std::string(t.name) + ":", 15, false);
            append_shown(out, text, terminal_);
            out += "\n";
        }
        // The headings stand over the columns that qso pads, with two spaces between them; a width
        // changed in one place must be changed in the other.
        out += "\nDates and times are the log's clock readings.\n\n"
               "    QSO  Date        Time      Band  Mode  Station  Call              Exchange\n";
    }

    void qso(const QsoValues& v, Bytes, std::string& out) override
    {
        // The text may still hold earlier lines that the caller has not written out, so the
        // trimming below needs to know where this one starts.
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
        // The padding counts the bytes of the log text, not of what was appended: a byte from 0x80
        // can become two in UTF-8 yet takes one column, so append_padded would pad too little. In
        // a room of 16, a call of 5 bytes gets 11 spaces. The comparison comes first because the
        // unsigned subtraction would wrap.
        out.append(v.call.size() < record_v8::call.room ? record_v8::call.room - v.call.size() : 0, ' ');
        out += "  ";
        append_shown(out, v.text16, terminal_);
        // An empty exchange would otherwise leave the call's padding at the end of the line.
        // Spaces that end the exchange itself go too.
        while (out.size() > line_start && out.back() == ' ')
            out.pop_back();
        out += "\n";
        // Slot 0 counts the run station and slot 1 the other, the order in which end reads them.
        counts_[v.band][v.other_station ? 1 : 0] += 1;
    }

    void end(std::string& out) override
    {
        out += "\nBand      Run   Other   Total\n";
        // Summed by band_row as each row is printed, so the loops below must print every band that
        // has QSOs exactly once, and before the "All" row.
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
        // Starts at 0, which is a possible band byte without a row above. The range test keeps
        // bands 1 to band_count from being printed and added twice; a band 0 with 3 QSOs gets its
        // row here.
        for (std::size_t band = 0; band < counts_.size(); ++band) {
            if ((band < 1 || band > band_count) && counts_[band][0] + counts_[band][1] != 0)
                band_row(band);
        }
        row(out, "All", total[0], total[1]);
    }

private:
    // The total of a row is worked out here from its two counts. A number wider than its 8 columns
    // is not cut but pushes the rest to the right.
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
    // One row for each value a byte can hold, so an unknown band number is counted like any other
    // without a bounds test.
    std::array<std::array<std::uint64_t, 2>, 256> counts_{};
};

} // namespace

std::unique_ptr<Format> make_text(bool terminal, const OptionValues&)
{
    return std::make_unique<TextFormat>(terminal);
}

} // namespace logdump
