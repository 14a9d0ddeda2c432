/*
 * Reads a Cabrillo file line by line, choosing by the tag before the colon. A QSO line becomes a
 * record at once, while the contest and category values are only kept: the header's codes depend
 * on several of them, and their lines may come in any order, so they are settled after the last
 * line. A problem stops the writing but not the reading, so one run can report the problems of
 * many lines.
 */
#include "cabrillo_reader.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "cabrillo_categories.hpp"
#include "contest_ids.hpp"
#include "decimal.hpp"
#include "exchange.hpp"
#include "qso_fields.hpp"
#include "text.hpp"

namespace logload {

using namespace logfile;

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// The fields of a line, split at blanks, into `fields` (whose room is kept
// from one line to the next). A loop of its own: a search for any of a set
// of characters calls the library once for each character of the line.
void split_fields(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && blank(line[at]))
            ++at;
        // Blanks at the end of a line add no empty field, so a field in the list has at least one
        // character.
        if (at == line.size())
            return;
        const std::size_t start = at;
        while (at < line.size() && !blank(line[at]))
            ++at;
        fields.push_back(line.substr(start, at - start));
    }
}

// The mode byte of a QSO line's mode, and the header's mode row of a
// CATEGORY-MODE (a mode of the three, else the first: MIXED as CW).
std::optional<std::uint8_t> mode_of(std::string_view mo)
{
    for (std::size_t i = 0; i < cabrillo_modes.size(); ++i) {
        // A record's mode byte counts from 1 and the header's mode row from 0: the table's second
        // mode is 2 in a record but 1 in the header. A record's 0 is thus left for no mode.
        if (cabrillo_modes[i].qso == mo)
            return static_cast<std::uint8_t>(i + 1);
    }
    return std::nullopt;
}

std::uint8_t mode_row_of(std::string_view category)
{
    for (std::size_t i = 0; i < cabrillo_modes.size(); ++i) {
        if (cabrillo_modes[i].category == category)
            return static_cast<std::uint8_t>(i);
    }
    return 0;
}

class Cabrillo {
public:
    Cabrillo(TextInput& in, Problems& problems, LogBuilder& log, LogHeaderV8& header, const CabrilloReading& options)
        : in_(in), problems_(problems), log_(log), header_(header), options_(options)
    {
    }

    void read()
    {
        std::string line;
        for (;;) {
            const std::uint64_t number = in_.line();
            if (!in_.next_line(line))
                break;
            if (in_.line_cut()) {
                problem(number, "a line longer than " + decimal(longest_text_line) + " bytes");
                // Without this the rest of the long line would be read as a line of its own, with
                // a tag made of whatever stands there.
                in_.skip_line();
                continue;
            }
            // Refused here because put ends a text at its first NUL and would drop what follows
            // without a word.
            if (line.find('\0') != std::string::npos) {
                problem(number, "a NUL byte in the line");
                continue;
            }
            // In a line without a colon the whole line is the tag and the value is empty, so a
            // bare END-OF-LOG ends the reading too.
            const std::size_t colon = line.find(':');
            const std::string_view tag = std::string_view(line).substr(0, colon);
            const std::string_view value = colon == std::string::npos ? std::string_view() : trimmed(std::string_view(line).substr(colon + 1));
            if (tag == "QSO")
                qso(number, value);
            else if (tag == "X-QSO")
                ++left_out_;
            else if (tag == "END-OF-LOG")
                break;
            else
                header_line(tag, value);
        }
        finish_header();
        if (left_out_ != 0) {
            std::string warning;
            append_decimal(warning, left_out_);
            log_.warn(warning + " X-QSO lines were left out, as the sponsor leaves them out of the score\n");
        }
    }

private:
    void header_line(std::string_view tag, std::string_view value)
    {
        if (tag == "CALLSIGN")
            log_.put(header_, *field_named(header_v8::fields, "station_call"), value);
        else if (tag == "CONTEST")
            contest_ = value;
        else if (tag == "CATEGORY-MODE")
            category_mode_ = value;
        // Runs for every tag, also one already taken above, so a value can serve both places. A
        // tag that comes twice keeps its last value, and one that matches nothing is passed over.
        for (std::size_t t = 0; t < category_tags; ++t) {
            if (tag == category_tag_names[t])
                categories_[t] = value;
        }
    }

    void qso(std::uint64_t line, std::string_view value)
    {
        split_fields(value, fields_);
        const std::vector<std::string_view>& f = fields_;
        QsoRecordV8 r{};
        // freq mo date time mycall, then the sent exchange, the call, the
        // received exchange and the transmitter.
        if (f.size() < 6) {
            problem(line, "a QSO line of " + decimal(f.size()) + " fields, not the 6 or more of frequency, mode, date, time, the calls and the exchanges");
            // Added though faulty, so that the count and the QSO numbers in the cut warning keep
            // step with the input. The problem has already stopped the writing, so this record
            // does not reach the log.
            log_.add(r);
            return;
        }
        unsigned khz = 0;
        auto [end, error] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), khz);
        // The number must take up the whole field: for "14025.5" the conversion stops at the point
        // without an error, and only the comparison of the ends refuses it.
        const std::optional<std::uint8_t> band =
            error == std::errc() && end == f[0].data() + f[0].size() ? band_of_khz(khz) : std::nullopt;
        // A bad frequency, mode or time does not end the method, so one line can report several
        // problems.
        if (band)
            store_u8(r, record_v8::band, *band);
        else
            problem(line, "frequency " + std::string(f[0]) + " kHz is in none of the log's six bands");
        if (std::optional<std::uint8_t> mode = mode_of(f[1]))
            store_u8(r, record_v8::mode, *mode);
        else
            problem(line, "mode " + std::string(f[1]) + " is none of CW, PH and RY");
        if (std::optional<std::int32_t> t = time_of_minutes(f[2], f[3]))
            store_i32le(r, record_v8::time, *t);
        else
            problem(line, "date " + std::string(f[2]) + " and time " + std::string(f[3]) +
                              " are no date (YYYY-MM-DD) and time (HHMM) that a log holds");

        const std::size_t rest = f.size() - 5;
        // Without the option an odd rest has no transmitter and an even one does. Ten fields leave
        // a rest of 5: 2 sent, the call, 2 received. Eleven leave 6, again 2 sent, with a
        // transmitter at the end.
        const std::size_t sent = options_.sent_fields ? *options_.sent_fields : (rest % 2 == 0 ? rest - 2 : rest - 1) / 2;
        const bool transmitter = rest == 2 * sent + 2;
        // Fails only when the option sets the count, as the even split fits by its making. With 2
        // sent fields a rest of 5 or 6 passes and 7 is refused. The indexes below rely on this
        // check.
        if (rest != 2 * sent + 1 && !transmitter) {
            problem(line, "a QSO line whose " + decimal(rest) + " fields after the sent call are not " +
                              decimal(sent) + " sent, the call, " + decimal(sent) +
                              " received and a transmitter");
            log_.add(r);
            return;
        }
        // With 2 sent fields the call is f[7], the received exchange f[8] and f[9], and a
        // transmitter f[10].
        log_.put(r, call_field, f[5 + sent]);
        // "-" is a field that holds nothing.
        received_.clear();
        for (std::size_t k = 0; k < sent; ++k) {
            if (f[6 + sent + k] == "-")
                continue;
            if (!received_.empty())
                received_ += ' ';
            received_ += f[6 + sent + k];
        }
        log_.put(r, exchange_field, fitted_exchange(received_, exchange_field.field.room));
        if (transmitter) {
            const std::string_view t = f.back();
            // "0" needs no store, since the record began as zeros.
            if (t == "1")
                store_u8(r, record_v8::flags, record_v8::other_station_flag);
            else if (t != "0")
                problem(line, "transmitter " + std::string(t) + ": a log holds two stations, 0 the run station and 1 the other");
        }
        log_.add(r);
    }

    void finish_header()
    {
        put_text(header_, header_v8::version_text, version8_mark);
        std::optional<std::uint8_t> mode;
        if (!contest_.empty()) {
            if (const std::optional<ContestRows> rows = contest_rows(contest_)) {
                store_u8(header_, header_v8::contest, rows->contest);
                mode = rows->mode;
            } else {
                // Only a warning: the log is still written, and the mode then comes from the
                // category as it does without a CONTEST line.
                log_.warn("WARNING: CONTEST " + contest_ + " is none of the log's contests; its contest row is 0\n");
            }
        }
        // A contest of every mode: the category's mode.
        if (!mode)
            mode = mode_row_of(category_mode_);
        store_u8(header_, header_v8::mode, *mode);
        // When the category lines give no row, the byte stays as the caller's header had it.
        if (const std::optional<std::uint8_t> category = category_row_of(categories_))
            store_u8(header_, header_v8::category, *category);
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
    const CabrilloReading& options_;
    std::string contest_, category_mode_;
    CategoryValues categories_; // the CATEGORY- lines that tell the category row
    // These are views into the line that read holds, good only until the next line is read into
    // it; what must last longer is copied into the record or a string.
    std::vector<std::string_view> fields_; // of the QSO line being read
    std::string received_; // its received exchange
    std::uint64_t left_out_ = 0;
};

} // namespace

void read_cabrillo(logfile::TextInput& in, Problems& problems, LogBuilder& log, LogHeaderV8& header,
                   const CabrilloReading& options)
{
    // The reader keeps references to all its arguments, the options too, so it is made and used up
    // within this one statement.
    Cabrillo(in, problems, log, header, options).read();
}

} // namespace logload
