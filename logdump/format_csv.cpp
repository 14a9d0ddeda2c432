// logdump's CSV (RFC 4180), a row of the table of formats.
#include "format.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>

#include "clock_text.hpp"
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

// A million QSOs make a million lines: they are put together in a buffer of
// the format's own, handed on some lines at a time, and the common cases
// without a call per character or per field.
class Lines {
public:
    // Room for a line (a call of 16 bytes of two each in UTF-8, quoted, 34;
    // the rest less) and then some.
    static constexpr std::size_t longest_line = 256;
    static constexpr std::size_t handed_on_at = 64 * 1024;

    char* end() { return end_; }
    // The line just written ends at `end`; hands the lines on to `out`
    // once there are enough of them.
    void written(char* end, std::string& out)
    {
        end_ = end;
        if (static_cast<std::size_t>(end_ - buffer_.get()) >= handed_on_at)
            hand_on(out);
    }
    void hand_on(std::string& out)
    {
        out.append(buffer_.get(), static_cast<std::size_t>(end_ - buffer_.get()));
        end_ = buffer_.get();
    }
    // For a text that is no plain cell.
    std::string shown, quoted;

private:
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(handed_on_at + longest_line);
    char* end_ = buffer_.get();
};

// Where the line goes on: a pointer of the function's own, which no store
// of a character can change, and so stays in a register.
struct Cursor {
    char* p;

    void put(char c) { *p++ = c; }
    void two_digits(unsigned v)
    {
        put_two_digits(p, v);
        p += 2;
    }
    void number(std::uint64_t n)
    {
        // Its digits counted from its bits, without a division each.
        static constexpr auto ten_to = [] {
            std::array<std::uint64_t, 20> powers{};
            powers[0] = 1;
            for (std::size_t i = 1; i < powers.size(); ++i)
                powers[i] = powers[i - 1] * 10;
            return powers;
        }();
        const auto t = static_cast<std::size_t>(std::bit_width(n | 1) * 1233 >> 12);
        p += t + ((n | 1) >= ten_to[t] ? 1 : 0);
        digits_before(p, n);
    }
    // One of a few short words, from a table of 8 bytes to each.
    void word(const std::array<char, 8>& w, std::size_t size)
    {
        std::memcpy(p, w.data(), 8);
        p += size;
    }
    // A text of the record's field `f` that needs neither quotes nor
    // another form, as it is (the whole field copied, a size known here,
    // and then the text's own length counted); any other by the rules of
    // the slow road.
    template <const Field& f>
    void cell(Bytes record, std::string_view t, bool terminal, Lines& lines)
    {
        bool odd = false; // a byte without a branch each
        for (const char c : t)
            odd |= (c < 0x20) | (c > 0x7E) | (c == ',') | (c == '"');
        if (!odd) {
            std::memcpy(p, record.data() + f.offset, f.room);
            p += t.size();
            return;
        }
        lines.shown.clear();
        append_shown(lines.shown, t, terminal);
        lines.quoted.clear();
        append_csv_field(lines.quoted, lines.shown);
        std::memcpy(p, lines.quoted.data(), lines.quoted.size());
        p += lines.quoted.size();
    }
};

// The words of a band, a mode and a station, and their lengths.
struct Word {
    std::array<char, 8> text;
    std::size_t size;
};
constexpr Word word_of(std::string_view s)
{
    Word w{{}, s.size()};
    for (std::size_t i = 0; i < s.size(); ++i)
        w.text[i] = s[i];
    return w;
}
constexpr std::array<Word, 7> band_words{word_of(""), word_of("160"), word_of("80"), word_of("40"),
                                         word_of("20"), word_of("15"), word_of("10")};
constexpr std::array<Word, 4> mode_words{word_of(""), word_of("CW"), word_of("SSB"), word_of("RTTY")};
constexpr std::array<Word, 2> station_words{word_of("run"), word_of("other")};

class CsvFormat : public Format {
public:
    explicit CsvFormat(bool terminal) : terminal_(terminal) {}

    void begin(const LogInfo&, std::string& out) override { out += "qso,date,time,band,mode,station,call,text16\n"; }

    void qso(const QsoValues& v, Bytes record, std::string& out) override
    {
        Cursor line{lines_.end()};
        line.number(v.qso);
        line.put(',');
        if (v.when) {
            const unsigned year = static_cast<unsigned>(shown_year(v.when->year));
            line.two_digits(year / 100);
            line.two_digits(year % 100);
            line.put('-');
            line.two_digits(v.when->month);
            line.put('-');
            line.two_digits(v.when->day);
            line.put(',');
            line.two_digits(v.when->hour);
            line.put(':');
            line.two_digits(v.when->minute);
            line.put(':');
            line.two_digits(v.when->second);
        } else {
            line.put(',');
        }
        line.put(',');
        if (v.band >= 1 && v.band < band_words.size())
            line.word(band_words[v.band].text, band_words[v.band].size);
        else
            line.number(v.band);
        line.put(',');
        if (v.mode >= 1 && v.mode < mode_words.size())
            line.word(mode_words[v.mode].text, mode_words[v.mode].size);
        else
            line.number(v.mode);
        line.put(',');
        line.word(station_words[v.other_station].text, station_words[v.other_station].size);
        line.put(',');
        line.cell<record_v8::call>(record, v.call, terminal_, lines_);
        line.put(',');
        line.cell<record_v8::text16>(record, v.text16, terminal_, lines_);
        line.put('\n');
        lines_.written(line.p, out);
    }

    void end(std::string& out) override { lines_.hand_on(out); }

private:
    bool terminal_;
    Lines lines_;
};

} // namespace

std::unique_ptr<Format> make_csv(bool terminal, const OptionValues&)
{
    return std::make_unique<CsvFormat>(terminal);
}

} // namespace logdump
