// logdump's Cabrillo 3.0 file, the one a contest sponsor asks for, a row of
// the table of formats with options of its own: the exchange sent, the
// operator's file of header lines, the transmitter column, the country file
// that the claimed score is counted with.
#include "format.hpp"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <string_view>

#include "cabrillo_categories.hpp"
#include "clock_text.hpp"
#include "code_tables.hpp"
#include "console.hpp"
#include "contest_ids.hpp"
#include "country_file.hpp"
#include "decimal.hpp"
#include "exchange.hpp"
#include "files.hpp"
#include "folder.hpp"
#include "log_error.hpp"
#include "log_v8.hpp"
#include "score.hpp"
#include "text.hpp"
#include "text_input.hpp"

namespace logdump {

using namespace logfile;

namespace {

using console::Stream;

struct CabrilloOptions {
    std::string sent; // the exchange sent, "#" for the QSO's serial number
    enum class Transmitter { automatic, always, never } transmitter = Transmitter::automatic;
    // What "#" counts: the log's QSOs, each station's, or each band's; by
    // default each band's where the log holds both stations (CQ WPX's rule
    // for multi-two entries), else the log's.
    enum class Serials { automatic, log, station, band } serials = Serials::automatic;
    std::vector<std::pair<std::string, std::string>> header_lines; // tag and whole line
    // The country file named, read before anything is written; else the
    // default one is read where a score is counted.
    std::shared_ptr<CountryFile> countries;

    bool has_line(std::string_view tag) const
    {
        return std::ranges::any_of(header_lines, [&](const auto& line) { return line.first == tag; });
    }
};

// The tags of Cabrillo 3.0's header.
constexpr std::array<std::string_view, 30> known_tags{
    "START-OF-LOG", "END-OF-LOG", "CALLSIGN", "CONTEST", "CATEGORY-ASSISTED", "CATEGORY-BAND",
    "CATEGORY-MODE", "CATEGORY-OPERATOR", "CATEGORY-POWER", "CATEGORY-STATION", "CATEGORY-TIME",
    "CATEGORY-TRANSMITTER", "CATEGORY-OVERLAY", "CERTIFICATE", "CLAIMED-SCORE", "CLUB", "CREATED-BY", "EMAIL",
    "GRID-LOCATOR", "LOCATION", "NAME", "ADDRESS", "ADDRESS-CITY", "ADDRESS-STATE-PROVINCE", "ADDRESS-POSTALCODE",
    "ADDRESS-COUNTRY", "OPERATORS", "OFFTIME", "SOAPBOX", "X-QSO",
};

// The tags that the program writes itself, and no header file may.
constexpr std::array<std::string_view, 3> own_tags{"START-OF-LOG", "END-OF-LOG", "QSO"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view tag)
{
    return std::ranges::find(list, tag) != list.end();
}

// A tag of capital letters, digits and "-".
bool is_tag(std::string_view tag)
{
    if (tag.empty())
        return false;
    for (char c : tag) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

// The QSO line's fields are padded to the widths of Cabrillo 3.0's
// templates, with one blank between them.
constexpr std::size_t freq_width = 5;
constexpr std::size_t call_width = 13;
constexpr std::size_t report_width = 3;
constexpr std::size_t exchange_width = 6;
constexpr std::uint8_t phone = 2; // the QSO's mode byte
constexpr std::uint8_t multi_two_row = 3; // of the category table

void padded(std::string& out, std::string_view text, std::size_t width)
{
    const std::size_t start = out.size();
    append_ascii(out, text);
    const std::size_t n = out.size() - start;
    out.append(n < width ? width - n : 0, ' ');
    out += ' ';
}

// An exchange in the template's columns: the report, 3 wide, then the rest,
// 6 wide; one without a report as a whole in both.
void exchange_columns(std::string& out, std::string_view exchange, std::uint8_t mode)
{
    const std::string_view report = leading_report(exchange, mode);
    if (report.empty()) {
        padded(out, exchange, report_width + 1 + exchange_width);
        return;
    }
    padded(out, report, report_width);
    padded(out, after_report(exchange, mode), exchange_width);
}

// The report that a station gives where the log keeps none: 599, or 59 on
// phone.
std::string_view usual_report(std::uint8_t mode)
{
    return mode == phone ? "59" : "599";
}

// True when every byte of `text` is printable ASCII from `lowest` on.
bool holds_only(std::string_view text, char lowest)
{
    return std::ranges::all_of(text, [&](char c) { return c >= lowest && c <= '~'; });
}

std::optional<std::string_view> category_mode(std::uint8_t row)
{
    if (row >= cabrillo_modes.size())
        return std::nullopt;
    return cabrillo_modes[row].category;
}

class CabrilloFormat : public Format {
public:
    explicit CabrilloFormat(CabrilloOptions options) : options_(std::move(options)) {}

    // The modes and stations of the QSOs decide header lines, and the
    // claimed score is counted, before the first line is written.
    bool reads_ahead() const override { return true; }

    void read_ahead(const LogInfo& log, Bytes record) override
    {
        if (!read_ahead_) {
            read_ahead_ = true;
            start_score(log.header);
        }
        if (record.empty()) {
            if (scorer_)
                claimed_score_ = scorer_->sheet().score;
            return;
        }
        modes_.set(load_u8(record, record_v8::mode));
        bands_.set(load_u8(record, record_v8::band));
        (is_other_station(record) ? other_station_ : run_station_) = true;
        if (scorer_)
            scorer_->qso(++position_, record);
    }

    void begin(const LogInfo& log, std::string& out) override
    {
        const std::uint8_t contest = load_u8(log.header, header_v8::contest);
        const std::uint8_t mode = load_u8(log.header, header_v8::mode);
        station_call_ = std::string(get_text(log.header, header_v8::station_call));
        std::size_t modes = 0;
        for (std::size_t m = 1; m <= mode_table.rows.size(); ++m)
            modes += modes_[m];
        // A stream is read once: what a look ahead would tell, it cannot.
        transmitter_ = options_.transmitter == CabrilloOptions::Transmitter::always ||
            (options_.transmitter == CabrilloOptions::Transmitter::automatic && (!read_ahead_ || other_station_));
        // A stream tells nothing ahead: its category row decides.
        const bool two_stations = read_ahead_ ? other_station_ && run_station_
                                              : load_u8(log.header, header_v8::category) == multi_two_row;
        serials_by_ = options_.serials != CabrilloOptions::Serials::automatic ? options_.serials
            : two_stations                                                   ? CabrilloOptions::Serials::band
                                                                             : CabrilloOptions::Serials::log;
        if (!read_ahead_ && !options_.has_line("CLAIMED-SCORE"))
            no_claimed_score_ = "the log is read once from a stream; name the log file to have it counted";

        out += "START-OF-LOG: 3.0\n";
        std::vector<std::pair<std::string_view, std::string>> own;
        if (std::optional<std::string_view> id = contest_id(contest, mode))
            own.emplace_back("CONTEST", *id);
        std::string call;
        append_ascii(call, station_call_);
        own.emplace_back("CALLSIGN", call);
        LogBands log_bands{std::nullopt, other_station_ && run_station_};
        for (std::size_t b = 0; b < bands_.size() && bands_.count() == 1; ++b) {
            if (bands_[b])
                log_bands.only_band = band_name(static_cast<std::uint8_t>(b));
        }
        std::vector<std::pair<std::string_view, std::string>> categories =
            category_lines(load_u8(log.header, header_v8::category), log_bands);
        // CATEGORY-MODE before the transmitter, which the score follows.
        const bool transmitter_line = !categories.empty() && categories.back().first == "CATEGORY-TRANSMITTER";
        own.insert(own.end(), categories.begin(), categories.end() - (transmitter_line ? 1 : 0));
        if (modes > 1)
            own.emplace_back("CATEGORY-MODE", "MIXED");
        else if (std::optional<std::string_view> m = category_mode(mode))
            own.emplace_back("CATEGORY-MODE", *m);
        if (transmitter_line)
            own.push_back(categories.back());
        if (claimed_score_)
            own.emplace_back("CLAIMED-SCORE", decimal(*claimed_score_));
        own.emplace_back("CREATED-BY", "logdump " + std::string(written_by_version) + " (zqlog-tools)");
        // A tag of the operator's file takes the place of the program's own.
        for (const auto& [tag, value] : own) {
            if (!options_.has_line(tag))
                out += std::string(tag) + ": " + value + "\n";
        }
        for (const auto& line : options_.header_lines)
            out += line.second + "\n";
    }

    void qso(const QsoValues& v, Bytes, std::string& out) override
    {
        // Serial numbers count the QSOs left out too, as the logger did.
        std::size_t sequence = 0;
        if (serials_by_ == CabrilloOptions::Serials::station)
            sequence = v.other_station ? 1 : 0;
        else if (serials_by_ == CabrilloOptions::Serials::band)
            sequence = v.band <= band_count ? v.band : 0;
        const std::uint64_t serial = ++serials_[sequence];
        const std::optional<std::string_view> band = band_name(v.band);
        // A call with a blank, or a byte that is not printable ASCII in the
        // call or the exchange, would read back as other fields.
        if (!band || v.mode < 1 || v.mode > cabrillo_modes.size() || !v.when || v.call.empty() ||
            !holds_only(v.call, '!') || !holds_only(v.text16, ' ')) {
            if (left_out_.size() < 20)
                left_out_.push_back(v.qso);
            ++left_out_count_;
            return;
        }
        const std::size_t start = out.size();
        out += "QSO: ";
        std::string freq;
        append_decimal(freq, band_edges_khz[v.band - 1].low, freq_width);
        out += freq + " ";
        out += cabrillo_modes[v.mode - 1].qso;
        out += ' ';
        append_date(out, *v.when);
        out += ' ';
        char hhmm[8];
        put_time_of_day(hhmm, v.when->hour * 3600 + v.when->minute * 60, false);
        out.append(hhmm, 4);
        out += ' ';
        padded(out, station_call_, call_width);
        exchange_columns(out, sent(serial, v.mode), v.mode);
        padded(out, v.call, call_width);
        // Every line with a report and an exchange, so that every line has
        // the same fields.
        const std::string_view report = leading_report(v.text16, v.mode);
        const std::string_view rest = after_report(v.text16, v.mode);
        no_exchange_ += rest.empty();
        received_.assign(report.empty() ? usual_report(v.mode) : report);
        received_ += ' ';
        received_ += rest.empty() ? "-" : rest;
        exchange_columns(out, received_, v.mode);
        if (transmitter_)
            out += v.other_station ? "1" : "0";
        while (out.size() > start && out.back() == ' ')
            out.pop_back();
        out += '\n';
    }

    void end(std::string& out) override { out += "END-OF-LOG:\n"; }

    std::vector<std::string> closing_notes() const override
    {
        std::vector<std::string> notes;
        if (!no_claimed_score_.empty())
            notes.push_back("no CLAIMED-SCORE written: " + no_claimed_score_);
        if (left_out_count_ != 0) {
            std::string note;
            append_decimal(note, left_out_count_);
            note += " QSOs left out, without a band of the six, a mode of the three, a date or a call, or with a call "
                    "or exchange that Cabrillo cannot hold: QSO ";
            for (std::size_t i = 0; i < left_out_.size(); ++i) {
                if (i > 0)
                    note += ", ";
                append_decimal(note, left_out_[i]);
            }
            if (left_out_count_ > left_out_.size())
                note += ", …";
            notes.push_back(note);
        }
        if (no_exchange_ != 0) {
            std::string note;
            append_decimal(note, no_exchange_);
            notes.push_back(note + " QSOs have no exchange received beyond a report; written as -");
        }
        return notes;
    }

    bool left_out() const override { return left_out_count_ != 0; }

private:
    // The score is counted where the header file gives none, the contest
    // has rules, and a country file can be read; else the reason is kept.
    void start_score(Bytes header)
    {
        if (options_.has_line("CLAIMED-SCORE"))
            return;
        const std::uint8_t contest = load_u8(header, header_v8::contest);
        const std::uint8_t mode = load_u8(header, header_v8::mode);
        rules_ = rules_for(contest, mode);
        if (!rules_) {
            no_claimed_score_ = no_rules_for(contest, mode);
            return;
        }
        // A country file that is not installed leaves the score out; one
        // that is there but cannot be read ends the run, as any other file.
        if (!options_.countries) {
            auto countries = std::make_shared<CountryFile>();
            if (std::optional<UnreadCountryFile> unread = countries->read(std::string(default_country_file))) {
                if (!unread->absent)
                    fail(unread->why);
                no_claimed_score_ = unread->why;
                return;
            }
            options_.countries = std::move(countries);
        }
        scorer_.emplace(*rules_, *options_.countries, get_text(header, header_v8::station_call), std::nullopt);
    }

    // The sent exchange, "#" as the serial number of three digits at least,
    // a leading 599 or 5NN as 59 on phone.
    std::string sent(std::uint64_t serial, std::uint8_t mode) const
    {
        std::string text;
        std::string_view given = options_.sent;
        if (mode == phone && (given.starts_with("599") || given.starts_with("5NN")) &&
            (given.size() == 3 || given[3] == ' ')) {
            text = "59";
            given.remove_prefix(3);
        }
        for (char c : given) {
            if (c != '#') {
                text += c;
                continue;
            }
            std::string digits;
            append_decimal(digits, serial);
            text += std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
        }
        return text;
    }

    CabrilloOptions options_;
    bool read_ahead_ = false;
    std::bitset<256> modes_; // the QSOs' mode bytes
    std::bitset<256> bands_; // and band bytes
    bool other_station_ = false; // a QSO of the other station
    bool run_station_ = false; // and of the run station
    const ContestRules* rules_ = nullptr;
    std::optional<Scorer> scorer_;
    std::uint64_t position_ = 0;
    std::optional<std::uint64_t> claimed_score_;
    std::string no_claimed_score_; // why none is written, where none is
    std::string station_call_;
    std::string received_; // the QSO's received exchange as written
    bool transmitter_ = false;
    CabrilloOptions::Serials serials_by_ = CabrilloOptions::Serials::log;
    std::array<std::uint64_t, band_count + 1> serials_{}; // by station, or band (0: none of the six)
    std::vector<std::uint64_t> left_out_; // the first twenty
    std::uint64_t left_out_count_ = 0;
    std::uint64_t no_exchange_ = 0;
};

// Reads the operator's header lines ("TAG: value") into `options`. Each line
// that is not one, or whose tag the program writes itself (START-OF-LOG,
// END-OF-LOG, QSO), is said with its line number, and the result is false;
// a tag that Cabrillo 3.0 does not list is said in a warning, and kept.
bool read_cabrillo_header(const std::string& file, CabrilloOptions& options)
{
    InputFile in;
    if (OpenError e = open_input(file, in, file)) {
        console::say_reason(Stream::err, file, e);
        return false;
    }
    TextInput text(in);
    bool good = true;
    std::string line;
    for (std::uint64_t number = text.line(); text.next_line(line); number = text.line()) {
        const auto say = [&](const std::string& what) {
            console::print(Stream::err, "%s: %s:%llu: %s\n", program_name(), file.c_str(),
                           static_cast<unsigned long long>(number), what.c_str());
        };
        // What is no header file ends here, however much more of it there is.
        if (text.line_cut()) {
            say("a line longer than " + decimal(longest_text_line) + " bytes: not a header file");
            return false;
        }
        const std::size_t colon = line.find(':');
        const std::string tag = line.substr(0, colon);
        if (colon == std::string::npos || !is_tag(tag) || (colon + 1 < line.size() && line[colon + 1] != ' ')) {
            say("not a header line of the form TAG: value");
            good = false;
        } else if (listed(own_tags, tag)) {
            say(tag + " is the program's own to write");
            good = false;
        } else {
            if (!listed(known_tags, tag))
                say("warning: " + tag + " is no tag of Cabrillo 3.0; written as given");
            options.header_lines.emplace_back(tag, line);
        }
    }
    in.close();
    return good;
}

constexpr OptionSpec options[] = {
    {"sent", 0, "EXCHANGE", "Cabrillo: the exchange sent (#: serial number)"},
    {"cabrillo-header", 0, "FILE", "Cabrillo: the operator's header lines"},
    {"transmitter-id", 0, "WHEN", "Cabrillo: auto (default), always or never"},
    {"serials", 0, "BY", "Cabrillo: # counts the log's QSOs, each station's or each band's"},
    {"cty", 0, "FILE", "Cabrillo: the country file the claimed score is counted with"},
};

constexpr std::array<std::pair<std::string_view, CabrilloOptions::Transmitter>, 3> transmitter_words{{
    {"auto", CabrilloOptions::Transmitter::automatic},
    {"always", CabrilloOptions::Transmitter::always},
    {"never", CabrilloOptions::Transmitter::never},
}};

constexpr std::array<std::pair<std::string_view, CabrilloOptions::Serials>, 3> serial_words{{
    {"log", CabrilloOptions::Serials::log},
    {"station", CabrilloOptions::Serials::station},
    {"band", CabrilloOptions::Serials::band},
}};

std::optional<std::string> check(std::string_view option, std::string_view value)
{
    if (option == "serials" && std::ranges::none_of(serial_words, [&](const auto& w) { return w.first == value; }))
        return "invalid value '" + std::string(value) + "' for --serials: log, station or band";
    if (option == "transmitter-id" && std::ranges::none_of(transmitter_words, [&](const auto& w) { return w.first == value; }))
        return "invalid value '" + std::string(value) + "' for --transmitter-id: auto, always or never";
    return std::nullopt;
}

std::optional<std::string> lacking(const OptionValues& values)
{
    if (!values.contains("sent"))
        return "--format=cabrillo needs --sent=EXCHANGE, the exchange the station sent, e.g. --sent='599 05'";
    return std::nullopt;
}

std::unique_ptr<Format> make(bool, const OptionValues& values)
{
    CabrilloOptions cabrillo;
    cabrillo.sent = values.at("sent");
    if (const auto w = values.find("transmitter-id"); w != values.end()) {
        for (const auto& [word, transmitter] : transmitter_words) {
            if (word == w->second)
                cabrillo.transmitter = transmitter;
        }
    }
    if (const auto w = values.find("serials"); w != values.end()) {
        for (const auto& [word, serials] : serial_words) {
            if (word == w->second)
                cabrillo.serials = serials;
        }
    }
    // The operator's header lines are checked before anything is written.
    if (const auto file = values.find("cabrillo-header"); file != values.end() && !read_cabrillo_header(file->second, cabrillo))
        return nullptr;
    if (const auto file = values.find("cty"); file != values.end()) {
        auto countries = std::make_shared<CountryFile>();
        if (std::optional<UnreadCountryFile> unread = countries->read(file->second)) {
            console::print(Stream::err, "%s: %s\n", program_name(), unread->why.c_str());
            return nullptr;
        }
        cabrillo.countries = std::move(countries);
    }
    return std::make_unique<CabrilloFormat>(std::move(cabrillo));
}

} // namespace

extern constinit const FormatRow cabrillo_format{"cabrillo", make, options, check, lacking};

} // namespace logdump
