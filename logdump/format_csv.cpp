// logdump's CSV (RFC 4180), a row of the table of formats.
#include "format.hpp"

#include <string_view>

#include "decimal.hpp"
#include "log_v8.hpp"
#include "qso_values.hpp"
#include "shown_text.hpp"

namespace logdump {

using namespace logfile;

namespace {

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

} // namespace

std::unique_ptr<Format> make_csv(bool terminal, const OptionValues&)
{
    return std::make_unique<CsvFormat>(terminal);
}

} // namespace logdump
