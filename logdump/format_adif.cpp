// logdump's ADIF for logbook software, a row of the table of formats.
#include "format.hpp"

#include <algorithm>
#include <string_view>

#include "code_tables.hpp"
#include "contest_ids.hpp"
#include "decimal.hpp"
#include "exchange.hpp"
#include "log_v8.hpp"
#include "qso_values.hpp"
#include "text.hpp"

namespace logdump {

using namespace logfile;

namespace {

// Writes one field as name, length and value: CALL with K1ABC gives <CALL:5>K1ABC. The length is
// that of the value before append_ascii, so a reader finds the next tag only if as many bytes are
// written.
void append_adif_field(std::string& out, std::string_view name, std::string_view value)
{
    out += '<';
    out += name;
    out += ':';
    append_decimal(out, value.size());
    out += '>';
    append_ascii(out, value);
}

// ADIF's SRX is a number: digits alone.
bool is_serial(std::string_view text)
{
    // The test for empty is needed because all_of is true of an empty range. "05" passes, "5A"
    // does not.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The oldest year that ADIF takes in a date.
constexpr std::int64_t adif_first_year = 1930;

// begin() keeps the station call and contest id that qso() repeats in each record, so it must run
// first. A QSO that lacks a needed field is still written with the fields it has, and is counted
// for closing_notes() and left_out().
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
        // `out` may already hold earlier text, so the separating blank is decided by growth since
        // this point, not by whether `out` is empty.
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
        // Date and time stand or fall together: a QSO of 1930 gets both, one of 1929 or without a
        // time gets neither.
        if (v.when && v.when->year >= adif_first_year) {
            // The append functions add to what is there, so the shared buffer is emptied before
            // each value; field() has copied the last one into `out` by then.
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
        // Modes count from 1, so 0 is refused as well as a number beyond the table.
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
        // The report apart, for readers that show it; only where the
        // exchange reads back the same from the two fields.
        const std::string_view report = leading_report(v.text16, v.mode);
        const std::string_view rest = after_report(v.text16, v.mode);
        // The sizes must add up with a single blank between the parts: report 599 and rest 05 give
        // 3 + 1 + 2 = 6, which fits "599 05". A text with a second blank there is longer than the
        // sum, and goes whole into SRX_STRING.
        if (!report.empty() && v.text16.size() == report.size() + (rest.empty() ? 0 : 1 + rest.size()) &&
            v.text16.starts_with(report)) {
            field("RST_RCVD", report);
            if (!rest.empty())
                field("SRX_STRING", rest);
            // SRX comes in addition to SRX_STRING, which keeps the leading zeros as text.
            if (is_serial(rest))
                field("SRX", rest);
        } else if (!v.text16.empty()) {
            field("SRX_STRING", v.text16);
        }
        field("APP_ZQLOG_STATION", v.other_station ? "1" : "0");
        out += " <EOR>\n";
        // The bool adds 0 or 1, so a QSO without both band and mode counts once.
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

    // True even though those QSOs were written in part, as the export does not hold all that ADIF
    // needs.
    bool left_out() const override { return lacking_ != 0; }

private:
    std::string station_call_;
    std::optional<std::string_view> contest_id_;
    std::string scratch_;
    std::uint64_t lacking_ = 0;
};

} // namespace

// Each call makes a new object, because the count of lacking QSOs is never set back to 0.
std::unique_ptr<Format> make_adif(bool, const OptionValues&)
{
    return std::make_unique<AdifFormat>();
}

} // namespace logdump
