#include "adif_reader.hpp"

#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "contest_ids.hpp"
#include "log_names.hpp"
#include "qso_fields.hpp"
#include "text.hpp"

namespace logload {

using namespace logfile;

namespace {

// A field of a record: its data and the line its tag is on.
struct Data {
    std::string text;
    std::uint64_t line;
};

// Where the header and the records come from, field by field.
class Adif {
public:
    Adif(TextInput& in, Problems& problems, LogBuilder& log, LogHeaderV8& header, const AdifOptions& options)
        : in_(in), problems_(problems), log_(log), header_(header), station_field_(upper_ascii(options.station_field))
    {
    }

    void read()
    {
        // A file that begins with a tag has no header.
        const std::string_view start = in_.peek();
        bool in_header = !start.empty() && start.front() != '<';
        std::string name, data;
        std::uint64_t line = 0;
        while (next_tag(name, data, line)) {
            if (in_header) {
                in_header = name != "EOH";
                continue;
            }
            if (name == "EOR") {
                qso(line);
                record_.clear();
            } else if (name != "EOH") {
                record_[name] = {data, line};
            }
        }
        if (!record_.empty())
            problem(in_.line(), "the last record has no <EOR>");
        finish_header();
    }

private:
    // Reads to the next tag: its name (upper-cased), its data and the line
    // it is on. False at the end of the input or of what can be read.
    bool next_tag(std::string& name, std::string& data, std::uint64_t& line)
    {
        int c;
        while ((c = in_.get()) >= 0 && c != '<') {
        }
        if (c < 0)
            return false;
        line = in_.line();
        std::string tag;
        while ((c = in_.get()) >= 0 && c != '>' && tag.size() < 200)
            tag += static_cast<char>(c);
        if (c != '>') {
            problem(line, "a tag without its closing >");
            return false;
        }
        const std::size_t colon = tag.find(':');
        name = upper_ascii(tag.substr(0, colon));
        data.clear();
        if (colon == std::string::npos)
            return true;
        const std::string_view length = std::string_view(tag).substr(colon + 1, tag.find(':', colon + 1) - colon - 1);
        std::size_t n = 0;
        auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), n);
        if (length.empty() || error != std::errc() || end != length.data() + length.size()) {
            problem(line, "the tag <" + tag + "> has no length in bytes");
            return false;
        }
        for (; n > 0 && (c = in_.get()) >= 0; --n)
            data += static_cast<char>(c);
        if (n > 0) {
            problem(line, "the data of <" + tag + "> ends before its length");
            return false;
        }
        return true;
    }

    const Data* field(const std::string& name) const
    {
        auto it = record_.find(name);
        return it == record_.end() || it->second.text.empty() ? nullptr : &it->second;
    }

    void qso(std::uint64_t eor_line)
    {
        QsoRecordV8 r{};
        auto missing = [&](const char* what) { problem(eor_line, std::string("a record without ") + what); };
        if (const Data* call = field("CALL"))
            log_.put(r, *field_named(record_v8::fields, "call"), call->text);
        else
            missing("CALL");

        const Data* date = field("QSO_DATE");
        const Data* time = field("TIME_ON");
        if (!date || !time) {
            missing("QSO_DATE and TIME_ON");
        } else if (std::optional<std::int32_t> t = time_of_compact(date->text, time->text)) {
            store_i32le(r, record_v8::time, *t);
        } else {
            problem(date->line, "QSO_DATE " + date->text + " and TIME_ON " + time->text +
                                    " are no date (YYYYMMDD) and time (HHMM or HHMMSS) that a log holds");
        }

        if (const Data* band = field("BAND")) {
            std::string metres = upper_ascii(band->text);
            std::optional<std::uint8_t> b;
            if (metres.ends_with('M'))
                b = band_named(std::string_view(metres).substr(0, metres.size() - 1));
            if (b)
                store_u8(r, record_v8::band, *b);
            else
                problem(band->line, "BAND " + band->text + " is none of the log's six, 160m to 10m");
        } else if (const Data* freq = field("FREQ")) {
            double mhz = 0;
            auto [end, error] = std::from_chars(freq->text.data(), freq->text.data() + freq->text.size(), mhz);
            const std::optional<std::uint8_t> b =
                error == std::errc() && end == freq->text.data() + freq->text.size() ? band_of_khz(mhz * 1000) : std::nullopt;
            if (b)
                store_u8(r, record_v8::band, *b);
            else
                problem(freq->line, "FREQ " + freq->text + " MHz is in none of the log's six bands");
        } else {
            missing("BAND or FREQ");
        }

        if (const Data* mode = field("MODE")) {
            const std::string name = upper_ascii(mode->text);
            if (std::optional<std::uint8_t> m = mode_named(name == "PHONE" ? "SSB" : name)) {
                store_u8(r, record_v8::mode, *m);
                modes_.insert(*m);
            } else {
                problem(mode->line, "MODE " + mode->text + " is none of the log's three, CW, SSB and RTTY");
            }
        } else {
            missing("MODE");
        }

        std::string exchange;
        if (const Data* srx = field("SRX_STRING")) {
            exchange = srx->text;
        } else {
            for (const char* part : {"RST_RCVD", "SRX"}) {
                if (const Data* d = field(part))
                    exchange += (exchange.empty() ? "" : " ") + d->text;
            }
        }
        log_.put(r, *field_named(record_v8::fields, "text16"), exchange);

        if (const Data* station = field(station_field_)) {
            if (station->text == "1")
                store_u8(r, record_v8::flags, record_v8::other_station_flag);
            else if (station->text != "0")
                problem(station->line, station_field_ + " " + station->text + " is neither 0 (the run station) nor 1");
        }

        // The header's fields come from the first QSO that has them.
        if (const Data* own = field("STATION_CALLSIGN"); own && !station_call_) {
            station_call_ = own->text;
            log_.put(header_, *field_named(header_v8::fields, "station_call"), own->text);
        }
        if (const Data* id = field("CONTEST_ID"); id && !contest_id_)
            contest_id_ = *id;
        log_.add(r);
    }

    void finish_header()
    {
        put_text(header_, header_v8::version_text, "ZQ 8");
        if (!contest_id_)
            return;
        const std::optional<ContestRows> rows = contest_rows(upper_ascii(contest_id_->text));
        if (!rows) {
            log_.warn("WARNING: CONTEST_ID " + contest_id_->text + " is none of the log's contests; its contest row is 0\n");
            return;
        }
        store_u8(header_, header_v8::contest, rows->contest);
        // An ID that names no mode: the QSOs' own, when they all share one.
        const std::uint8_t mode = rows->mode ? *rows->mode : modes_.size() == 1 ? static_cast<std::uint8_t>(*modes_.begin() - 1) : 0;
        store_u8(header_, header_v8::mode, mode);
    }

    void problem(std::uint64_t line, const std::string& reason)
    {
        problems_.add(line, reason);
        log_.stop_writing();
    }

    TextInput& in_;
    Problems& problems_;
    LogBuilder& log_;
    LogHeaderV8& header_;
    const std::string station_field_;
    std::map<std::string, Data> record_;
    std::optional<std::string> station_call_;
    std::optional<Data> contest_id_;
    std::set<std::uint8_t> modes_;
};

} // namespace

void read_adif(TextInput& in, Problems& problems, LogBuilder& log, LogHeaderV8& header, const AdifOptions& options)
{
    Adif(in, problems, log, header, options).read();
}

} // namespace logload
