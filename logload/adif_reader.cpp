#include "adif_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "decimal.hpp"
#include "console.hpp"
#include "contest_ids.hpp"
#include "exchange.hpp"
#include "log_names.hpp"
#include "qso_fields.hpp"
#include "text.hpp"

namespace logload {

using namespace logfile;

namespace {

// The fields that a QSO is made of; every other field is passed over.
enum Slot : std::size_t {
    // The slots before station_slot index slot_names, so both lists must keep the same order.
    // station_slot has no fixed name, since its field is named by the options.
    call_slot, date_slot, time_slot, band_slot, freq_slot, mode_slot, srx_string_slot, rst_rcvd_slot, srx_slot,
    own_call_slot, contest_slot, station_slot, slot_count,
};
constexpr std::array<std::string_view, station_slot> slot_names{
    "CALL", "QSO_DATE", "TIME_ON", "BAND", "FREQ", "MODE", "SRX_STRING", "RST_RCVD", "SRX", "STATION_CALLSIGN",
    "CONTEST_ID",
};

// ADIF's bands beyond the log's six, by their edges in kHz, to name the
// band of a QSO's FREQ.
struct AdifBand {
    std::string_view name;
    double low, high;
};
constexpr AdifBand adif_bands[] = {
    {"2190m", 135.7, 137.8},   {"630m", 472, 479},         {"560m", 501, 504},         {"160m", 1800, 2000},
    {"80m", 3500, 4000},       {"60m", 5060, 5450},        {"40m", 7000, 7300},        {"30m", 10100, 10150},
    {"20m", 14000, 14350},     {"17m", 18068, 18168},      {"15m", 21000, 21450},      {"12m", 24890, 24990},
    {"10m", 28000, 29700},     {"8m", 40000, 45000},       {"6m", 50000, 54000},       {"5m", 54000.001, 69900},
    {"4m", 70000, 71000},      {"2m", 144000, 148000},     {"1.25m", 222000, 225000},  {"70cm", 420000, 450000},
    {"33cm", 902000, 928000},  {"23cm", 1240000, 1300000}, {"13cm", 2300000, 2450000}, {"9cm", 3300000, 3500000},
    {"6cm", 5650000, 5925000}, {"3cm", 10000000, 10500000},
};

std::optional<std::string_view> adif_band_of_khz(double khz)
{
    for (const AdifBand& b : adif_bands) {
        if (khz >= b.low && khz <= b.high)
            return b.name;
    }
    return std::nullopt;
}

// ADIF's modes as the log's; USB and LSB as some loggers write SSB.
std::optional<std::uint8_t> log_mode(std::string name)
{
    if (name == "PHONE" || name == "USB" || name == "LSB")
        name = "SSB";
    return mode_named(name);
}

constexpr std::string_view skip_others_hint = " (--skip-others leaves such QSOs out)";

// A field of a record: its data and the line its tag is on.
struct Data {
    std::string text; // kept from one record to the next, so as not to be made anew
    std::uint64_t line = 0;
    bool given = false;
    bool refused = false; // given, but with a problem told already
};

// Where the header and the records come from, field by field.
class Adif {
public:
    Adif(TextInput& in, Problems& problems, LogBuilder& log, LogHeaderV8& header, const AdifOptions& options)
        : in_(in), problems_(problems), log_(log), header_(header), options_(options),
          station_field_(upper_ascii(options.station_field))
    {
    }

    void read()
    {
        // A file that begins with a tag, after any blank lines, has no
        // header.
        const std::string_view start = in_.peek();
        const std::size_t first = start.find_first_not_of(" \t\r\n");
        bool in_header = first != std::string_view::npos && start[first] != '<';
        bool in_record = false;
        for (Tag tag; next_tag(tag);) {
            if (same_ignoring_case(tag.name, "EOH")) {
                in_header = false;
                in_record = false; // what came before was the header's
                for (Data& d : record_)
                    d.given = false;
            } else if (in_header) {
                skip(tag.length);
            } else if (same_ignoring_case(tag.name, "EOR")) {
                qso(tag.line);
                for (Data& d : record_)
                    d.given = false;
                in_record = false;
            } else if (std::optional<std::size_t> slot = slot_of(tag.name)) {
                take(tag.length, record_[*slot], tag);
                record_[*slot].line = tag.line;
                in_record = true;
                last_line_ = tag.line;
            } else {
                skip(tag.length);
                // An application's field after the last record (LoTW's
                // <APP_LoTW_EOF>) is no QSO's.
                if (!(tag.name.size() >= 4 && same_ignoring_case(std::string_view(tag.name).substr(0, 4), "APP_"))) {
                    in_record = true;
                    last_line_ = tag.line;
                }
            }
            if (failed_)
                break;
        }
        if (in_record && !failed_)
            problem(last_line_, "the last record has no <EOR>");
        finish_header();
        if (!others_.empty()) {
            std::uint64_t all = 0;
            std::string which;
            for (const auto& [kind, count] : others_) {
                all += count;
                which += (which.empty() ? "" : ", ") + decimal(count) + " " + kind;
            }
            log_.warn(decimal(all) + " QSOs of other bands or modes were left out: " + console::escaped_controls(which) +
                      "\n");
        }
    }

private:
    struct Tag {
        std::string name;
        std::size_t length = 0; // of its data
        std::uint64_t line = 0;
    };

    std::optional<std::size_t> slot_of(std::string_view name) const
    {
        // The fixed names are tried first, so a station field named like one of them lands in that
        // slot and not in station_slot.
        for (std::size_t k = 0; k < slot_names.size(); ++k) {
            if (name.size() == slot_names[k].size() && same_ignoring_case(name, slot_names[k]))
                return k;
        }
        if (same_ignoring_case(name, station_field_))
            return station_slot;
        return std::nullopt;
    }

    // Reads to the next tag and through it: its name, the length of its
    // data and the line it is on. False at the end of the input or of what
    // can be read.
    bool next_tag(Tag& tag)
    {
        // Text between tags is dropped piece by piece, as the input hands it out. Consuming only
        // up to the "<" makes the line number taken next that of the tag itself.
        for (std::string_view rest = in_.peek();; rest = in_.peek()) {
            if (rest.empty())
                return false;
            const std::size_t open = rest.find('<');
            in_.consume(open == std::string_view::npos ? rest.size() : open);
            if (open != std::string_view::npos)
                break;
        }
        tag.line = in_.line();
        in_.get(); // the "<"
        std::string text;
        // A tag may be spread over several pieces of input. The limit of 200 characters keeps a
        // stray "<" from swallowing the rest of the file in search of a ">".
        for (std::string_view rest = in_.peek(); !rest.empty() && text.size() <= 200; rest = in_.peek()) {
            const std::size_t close = rest.find('>');
            // When there is no ">", find gives npos, the largest value, and the whole piece is
            // taken.
            const std::size_t part = std::min(close, rest.size());
            text.append(rest.substr(0, part));
            in_.consume(close == std::string_view::npos ? part : part + 1);
            if (close != std::string_view::npos && text.size() <= 200)
                return parse(text, tag);
        }
        stop(tag.line, "a tag without its closing >");
        return false;
    }

    // NAME, NAME:LENGTH or NAME:LENGTH:TYPE.
    bool parse(const std::string& text, Tag& tag)
    {
        const std::size_t colon = text.find(':');
        tag.name.assign(text, 0, colon);
        tag.length = 0;
        if (colon == std::string::npos)
            return true;
        // For "CALL:5:S" the colons are at 4 and 6, which leaves "5". Without a second colon the
        // count is huge and substr stops at the end of the text.
        const std::string_view length = std::string_view(text).substr(colon + 1, text.find(':', colon + 1) - colon - 1);
        // The whole text must be digits: "5x" stops early and is refused. Without a length the
        // start of the next tag is unknown, so reading ends here.
        auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), tag.length);
        if (length.empty() || error != std::errc() || end != length.data() + length.size()) {
            stop(tag.line, "the tag <" + text + "> has no length in bytes");
            return false;
        }
        return true;
    }

    // The field's data, `n` bytes of it, into `into`; or passed over.
    void take(std::size_t n, Data& into, const Tag& tag)
    {
        into.text.clear();
        into.given = true;
        into.refused = false;
        if (n > longest_text_line) {
            problem(tag.line, "<" + tag.name + "> of " + decimal(n) + " bytes: no field of a log is longer than " +
                                  decimal(longest_text_line));
            read_data(n, nullptr);
            into.refused = true;
            return;
        }
        read_data(n, &into.text);
        if (into.text.find('\0') != std::string::npos) {
            problem(tag.line, "<" + tag.name + "> holds a NUL byte");
            into.refused = true;
        }
    }
    void skip(std::size_t n) { read_data(n, nullptr); }
    void read_data(std::size_t n, std::string* into)
    {
        const std::uint64_t line = in_.line();
        while (n > 0) {
            const std::string_view rest = in_.peek();
            if (rest.empty()) {
                stop(line, "the data of a field ends before its length");
                return;
            }
            const std::size_t part = std::min(n, rest.size());
            if (into)
                into->append(rest.substr(0, part));
            in_.consume(part);
            n -= part;
        }
    }

    const Data* field(std::size_t slot) const
    {
        const Data& d = record_[slot];
        return d.given && !d.refused && !d.text.empty() ? &d : nullptr;
    }

    // The band and mode of a QSO that the log cannot hold, as "12m FT8",
    // where it has an ADIF band and a mode, and one of them is not the log's.
    std::optional<std::string> other_band_or_mode() const
    {
        std::optional<std::string_view> band;
        if (const Data* b = field(band_slot)) {
            for (const AdifBand& a : adif_bands) {
                if (same_ignoring_case(a.name, b->text))
                    band = a.name;
            }
        } else if (const Data* f = field(freq_slot)) {
            double mhz = 0;
            auto [end, error] = std::from_chars(f->text.data(), f->text.data() + f->text.size(), mhz);
            if (error == std::errc() && end == f->text.data() + f->text.size())
                band = adif_band_of_khz(mhz * 1000);
        }
        const Data* m = field(mode_slot);
        if (!band || !m)
            return std::nullopt;
        const std::string mode = upper_ascii(m->text);
        const bool log_band = band->ends_with('m') && !band->ends_with("cm") &&
            band_named(band->substr(0, band->size() - 1)).has_value();
        if (log_band && log_mode(mode))
            return std::nullopt;
        return std::string(*band) + " " + mode;
    }

    void qso(std::uint64_t eor_line)
    {
        if (options_.skip_others) {
            if (std::optional<std::string> kind = other_band_or_mode()) {
                auto it = std::ranges::find(others_, *kind, &std::pair<std::string, std::uint64_t>::first);
                if (it == others_.end())
                    others_.emplace_back(*kind, 1);
                else
                    ++it->second;
                return;
            }
        }
        QsoRecordV8 r{};
        // A field refused already is not missing as well.
        const bool any_refused = std::ranges::any_of(record_, [](const Data& d) { return d.given && d.refused; });
        auto missing = [&](const char* what) {
            if (!any_refused)
                problem(eor_line, std::string("a record without ") + what);
        };
        if (const Data* call = field(call_slot))
            log_.put(r, call_field, call->text);
        else
            missing("CALL");

        const Data* date = field(date_slot);
        const Data* time = field(time_slot);
        if (!date || !time) {
            missing("QSO_DATE and TIME_ON");
        } else if (std::optional<std::int32_t> t = time_of_compact(date->text, time->text)) {
            store_i32le(r, record_v8::time, *t);
        } else {
            problem(date->line, "QSO_DATE " + date->text + " and TIME_ON " + time->text +
                                    " are no date (YYYYMMDD) and time (HHMM or HHMMSS) that a log holds");
        }

        if (const Data* band = field(band_slot)) {
            std::string metres = upper_ascii(band->text);
            std::optional<std::uint8_t> b;
            if (metres.ends_with('M'))
                b = band_named(std::string_view(metres).substr(0, metres.size() - 1));
            if (b)
                store_u8(r, record_v8::band, *b);
            else
                problem(band->line, "BAND " + band->text + " is none of the log's six, 160m to 10m" +
                                        std::string(skip_others_hint));
        } else if (const Data* freq = field(freq_slot)) {
            double mhz = 0;
            auto [end, error] = std::from_chars(freq->text.data(), freq->text.data() + freq->text.size(), mhz);
            const std::optional<std::uint8_t> b =
                error == std::errc() && end == freq->text.data() + freq->text.size() ? band_of_khz(mhz * 1000) : std::nullopt;
            if (b)
                store_u8(r, record_v8::band, *b);
            else
                problem(freq->line, "FREQ " + freq->text + " MHz is in none of the log's six bands" +
                                        std::string(skip_others_hint));
        } else {
            missing("BAND or FREQ");
        }

        if (const Data* mode = field(mode_slot)) {
            if (std::optional<std::uint8_t> m = log_mode(upper_ascii(mode->text))) {
                store_u8(r, record_v8::mode, *m);
                modes_.insert(*m);
            } else {
                problem(mode->line, "MODE " + mode->text + " is none of the log's three, CW, SSB and RTTY" +
                                        std::string(skip_others_hint));
            }
        } else {
            missing("MODE");
        }

        // The report and the exchange (SRX_STRING, else SRX), joined; a
        // logger that keeps the report in SRX_STRING as well gives it once.
        std::string exchange;
        const Data* rest = field(srx_string_slot) ? field(srx_string_slot) : field(srx_slot);
        if (const Data* rst = field(rst_rcvd_slot); rst && !(rest && rest->text.starts_with(rst->text + " ")))
            exchange = rst->text;
        if (rest)
            exchange += (exchange.empty() ? "" : " ") + rest->text;
        log_.put(r, exchange_field, fitted_exchange(exchange, exchange_field.field.room));

        if (const Data* station = field(station_slot)) {
            if (station->text == "1")
                store_u8(r, record_v8::flags, record_v8::other_station_flag);
            else if (station->text != "0")
                problem(station->line, station_field_ + " " + station->text + " is neither 0 (the run station) nor 1");
        }

        // The header's fields come from the first QSO that has them.
        if (const Data* own = field(own_call_slot); own && !station_call_) {
            station_call_ = own->text;
            log_.put(header_, *field_named(header_v8::fields, "station_call"), own->text);
        }
        if (const Data* id = field(contest_slot); id && !contest_id_)
            contest_id_ = *id;
        log_.add(r);
    }

    void finish_header()
    {
        put_text(header_, header_v8::version_text, version8_mark);
        if (!contest_id_)
            return;
        const std::optional<ContestRows> rows = contest_rows(upper_ascii(contest_id_->text));
        if (!rows) {
            log_.warn("WARNING: CONTEST_ID " + console::escaped_controls(contest_id_->text) +
                      " is none of the log's contests; its contest row is 0\n");
            return;
        }
        store_u8(header_, header_v8::contest, rows->contest);
        // An ID that names no mode: the QSOs' own, when they all share one.
        const std::uint8_t mode = rows->mode ? *rows->mode : modes_.size() == 1 ? static_cast<std::uint8_t>(*modes_.begin() - 1) : 0;
        store_u8(header_, header_v8::mode, mode);
    }

    // The log is no longer written after the first problem, but reading goes on to find the
    // others.
    void problem(std::uint64_t line, const std::string& reason)
    {
        problems_.add(line, reason);
        log_.stop_writing();
    }

    // A problem after which the input cannot be read on.
    void stop(std::uint64_t line, const std::string& reason)
    {
        problem(line, reason);
        // Ends the loop in read(), since the place of the next tag can no longer be told.
        failed_ = true;
    }

    TextInput& in_;
    Problems& problems_;
    LogBuilder& log_;
    LogHeaderV8& header_;
    const AdifOptions& options_;
    const std::string station_field_;
    std::array<Data, slot_count> record_;
    bool failed_ = false; // the input can be read no further
    std::uint64_t last_line_ = 0; // of the last field
    std::optional<std::string> station_call_;
    std::optional<Data> contest_id_;
    std::set<std::uint8_t> modes_;
    // The QSOs left out by --skip-others, by band and mode, in the order met.
    std::vector<std::pair<std::string, std::uint64_t>> others_;
};

} // namespace

void read_adif(logfile::TextInput& in, Problems& problems, LogBuilder& log, LogHeaderV8& header, const AdifOptions& options)
{
    Adif(in, problems, log, header, options).read();
}

} // namespace logload
