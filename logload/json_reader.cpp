#include "json_reader.hpp"

#include <boost/json/basic_parser_impl.hpp>

#include <array>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code_tables.hpp"
#include "decimal.hpp"
#include "log_clock.hpp"
#include "qso_fields.hpp"
#include "text.hpp"

namespace logload {

using namespace logfile;

namespace {

// A JSON value as the handler hands it on: its kind, and its text or
// number.
struct Value {
    // Whole and negative numbers are kept apart so that the range check in number() works on an
    // unsigned magnitude. A fraction carries no value, as no field takes one.
    enum class Kind { string, whole, negative, fraction, boolean, null, object, array } kind;
    // It points into the parser's input or into text_ and holds only during the call, so code_ and
    // the clock texts take copies.
    std::string_view text = {}; // a string's bytes (UTF-8, as decoded)
    std::uint64_t number = 0; // a whole number's value (a negative one's magnitude)
};

const char* kind_word(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::string: return "a string";
    case Value::Kind::whole:
    case Value::Kind::negative:
    case Value::Kind::fraction: return "a number";
    case Value::Kind::boolean: return "true or false";
    case Value::Kind::null: return "null";
    case Value::Kind::object: return "an object";
    case Value::Kind::array: return "an array";
    }
    return "";
}

// The keys of a QSO besides the record's texts and numbers.
enum QsoKey : std::size_t { qso_key, date_key, time_key, band_key, mode_key, station_key, first_field_key };

// In the order of QsoKey: a name's place here is its case in qso_value. The record's own fields
// are numbered on from first_field_key.
constexpr std::array<std::string_view, first_field_key> qso_keys{"qso", "date", "time", "band", "mode", "station"};

// The record's fields that a QSO object names as they are: its texts and its
// numbers, but for the band and mode (by name or number, above) and the time
// (as a date and a time).
constexpr auto record_keys = [] {
    // The size must match the fields picked below. One more would write past the array, and one
    // fewer would leave a null pointer for qso_key_name to follow; either stops the compilation,
    // since key_slots is worked out at compile time.
    std::array<const NamedField*, 8> rows{};
    std::size_t n = 0;
    for (const NamedField& f : record_v8::fields) {
        if ((f.kind == FieldKind::text || f.kind == FieldKind::number) && f.name != "band" && f.name != "mode" &&
            f.name != "time")
            rows[n++] = &f;
    }
    return rows;
}();

constexpr std::string_view qso_key_name(std::size_t k)
{
    // Key 5 is "station", and key 6 is the first of record_keys.
    return k < first_field_key ? qso_keys[k] : record_keys[k - first_field_key]->name;
}

// A million QSOs have ten keys each: a hash of a name's length and its
// first and last letters picks the one key it can be, which one
// comparison confirms; any other name is looked for in turn.
constexpr std::size_t key_count = first_field_key + record_keys.size();
// The key must have two letters or more, because of key[size - 2]. The sum is cut to one byte:
// "date" gives 4 + 100 + 5 * 116 + 101 = 785, and 785 - 3 * 256 = 17, its slot.
constexpr unsigned char key_hash(std::string_view key)
{
    return static_cast<unsigned char>(key.size() + static_cast<unsigned char>(key.front()) +
                                      5u * static_cast<unsigned char>(key[key.size() - 2]) +
                                      static_cast<unsigned char>(key.back()));
}
constexpr auto key_slots = [] {
    std::array<std::int8_t, 256> table{};
    // Free slots hold -1, because 0 is already the number of "qso".
    for (std::int8_t& slot : table)
        slot = -1;
    // Should two keys share a slot, the later one takes it; the earlier is still found by the loop
    // in qso_index, only more slowly.
    for (std::size_t k = 0; k < key_count; ++k)
        table[key_hash(qso_key_name(k))] = static_cast<std::int8_t>(k);
    return table;
}();

// The names by number, without the table's indirection.
constexpr auto key_names = [] {
    std::array<std::string_view, key_count> names{};
    for (std::size_t k = 0; k < key_count; ++k)
        names[k] = qso_key_name(k);
    return names;
}();

enum TopKey : std::size_t { log_key, version_key, header_key, qsos_key };
// In the order of TopKey, since index_of returns a place in this array and top_value takes it as
// the enum's number.
constexpr std::array<std::string_view, 4> top_keys{"log", "version", "header", "qsos"};

// The places count: "row" is bit 0 and "code" bit 1 of Level::seen, which end_code tests.
constexpr std::array<std::string_view, 2> code_keys{"row", "code"};

// The handler of the streaming parser: a stack of the objects and arrays
// it stands in, each with the key whose value comes next.
class Handler {
public:
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    // No text of a log is longer than a header's room: a longer one is
    // refused before it is held whole.
    static constexpr std::size_t max_key_size = longest_text_line;
    static constexpr std::size_t max_string_size = longest_text_line;

    using error_code = boost::json::error_code;
    using string_view = boost::json::string_view;

    // `line` is kept as a reference on purpose: read_json changes it before each piece of input,
    // and the handler reads it to place a problem or the start of an object.
    Handler(Problems& problems, LogBuilder& log, LogHeaderV8& header, const std::uint64_t& line)
        : problems_(problems), log_(log), header_(header), line_(line)
    {
    }

    // After the document: a missing version text is the version's mark.
    void finish()
    {
        if (!version_text_seen_)
            put_text(header_, header_v8::version_text, version8_mark);
    }
    bool qsos_given() const { return qsos_given_; }

    // The callbacks all return true, since false would stop the parser. A fault of content goes
    // through problem() instead, so that the rest of the document is still checked.
    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return container(Value::Kind::object); }
    bool on_array_begin(error_code&) { return container(Value::Kind::array); }
    bool on_object_end(std::size_t, error_code&) { return end(); }
    bool on_array_end(std::size_t, error_code&) { return end(); }
    // A key that runs over the end of a piece of input, or that holds an escape, comes in parts.
    // They gather in text_, and on_key adds the last one. Strings share the same buffer, as a key
    // is done before its value begins.
    bool on_key_part(string_view s, std::size_t, error_code&)
    {
        text_.append(s.data(), s.size());
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&)
    {
        // Most keys come whole: only one in parts is put together.
        if (text_.empty()) {
            key({s.data(), s.size()});
            return true;
        }
        text_.append(s.data(), s.size());
        key(text_);
        // An empty text_ is what tells the next key or string that no part came before it, so it
        // must be cleared after each use.
        text_.clear();
        return true;
    }
    bool on_string_part(string_view s, std::size_t, error_code&)
    {
        text_.append(s.data(), s.size());
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code&)
    {
        if (text_.empty()) {
            scalar({Value::Kind::string, {s.data(), s.size()}});
            return true;
        }
        text_.append(s.data(), s.size());
        scalar({Value::Kind::string, text_});
        text_.clear();
        return true;
    }
    // The digits need no gathering: the parser keeps its own state between pieces and hands over
    // the finished number.
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t i, string_view, error_code&)
    {
        // Negated in two steps, since the lowest int64 has no positive counterpart: -5 gives -(-4)
        // = 4 and then 5, and the last 1 is added in unsigned arithmetic, where 2^63 fits.
        if (i < 0)
            scalar({Value::Kind::negative, {}, static_cast<std::uint64_t>(-(i + 1)) + 1});
        else
            scalar({Value::Kind::whole, {}, static_cast<std::uint64_t>(i)});
        return true;
    }
    bool on_uint64(std::uint64_t u, string_view, error_code&)
    {
        scalar({Value::Kind::whole, {}, u});
        return true;
    }
    // A number written with a point comes here even when its value is whole, so 7.0 is refused
    // where a whole number is wanted.
    bool on_double(double, string_view, error_code&)
    {
        scalar({Value::Kind::fraction});
        return true;
    }
    bool on_bool(bool, error_code&)
    {
        scalar({Value::Kind::boolean});
        return true;
    }
    bool on_null(error_code&)
    {
        scalar({Value::Kind::null});
        return true;
    }
    // The parser requires both comment callbacks, but comments are off in its default options, so
    // one in the input is a fault of syntax.
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    // none: a value that opens no frame. (A std::optional would be returned
    // through memory, and read back wider than it was written: a stall on
    // every value of a million QSOs.)
    enum class Frame { none, top, header, code, numbers, qsos, qso, skipped };
    static constexpr std::size_t no_key = static_cast<std::size_t>(-1);
    struct Level {
        Frame frame;
        const NamedField* field = nullptr; // of a code or an array of numbers
        std::size_t elements = 0; // of an array so far
        std::uint64_t seen = 0; // a bit for each key that came
        std::size_t key = no_key; // the key whose value comes next, where it is one of the frame's
        std::uint64_t line = 0; // where it begins
    };

    // ---- the stack ----

    bool container(Value::Kind kind)
    {
        if (stack_.empty()) {
            if (kind == Value::Kind::object) {
                stack_.push_back({Frame::top});
            } else {
                problem("the document is not an object, as logdump writes it");
                stack_.push_back({Frame::skipped});
            }
            return true;
        }
        const Frame into = value({kind});
        stack_.push_back({into == Frame::none ? Frame::skipped : into, pending_field_, 0, 0, no_key, line_});
        if (into == Frame::qso)
            begin_qso();
        if (into == Frame::code)
            code_.reset();
        return true;
    }

    bool end()
    {
        const Level level = stack_.back();
        stack_.pop_back();
        if (level.frame == Frame::qso)
            end_qso();
        if (level.frame == Frame::code)
            end_code(level);
        if (!stack_.empty())
            stack_.back().key = no_key;
        return true;
    }

    void key(std::string_view name)
    {
        Level& level = stack_.back();
        level.key = no_key;
        std::optional<std::size_t> k;
        switch (level.frame) {
        case Frame::top: k = index_of(top_keys, name); break;
        case Frame::header: k = header_index(name); break;
        case Frame::code: k = index_of(code_keys, name); break;
        case Frame::qso: k = qso_index(name); break;
        default: return; // skipped
        }
        if (!k) {
            problem("unknown key \"" + std::string(name) + "\"");
            return;
        }
        if (level.seen & (std::uint64_t{1} << *k)) {
            problem("duplicate key \"" + std::string(name) + "\"");
            return;
        }
        level.seen |= std::uint64_t{1} << *k;
        level.key = *k;
    }

    void scalar(const Value& v)
    {
        if (!stack_.empty()) {
            value(v);
            if (stack_.back().frame != Frame::numbers && stack_.back().frame != Frame::qsos)
                stack_.back().key = no_key;
        } else {
            problem("the document is not an object, as logdump writes it");
        }
    }

    // A value in the frame on top; for an object or an array, the frame it
    // opens (none: its content is passed over).
    Frame value(const Value& v)
    {
        Level& level = stack_.back();
        pending_field_ = nullptr;
        switch (level.frame) {
        case Frame::top: return level.key != no_key ? top_value(level.key, v) : Frame::none;
        case Frame::header: return level.key != no_key ? header_value(level.key, v) : Frame::none;
        case Frame::code: return level.key != no_key ? code_value(level, level.key, v) : Frame::none;
        case Frame::numbers: return element_value(level, v);
        case Frame::qsos:
            if (v.kind == Value::Kind::object)
                return Frame::qso;
            problem("each QSO is an object, not " + std::string(kind_word(v.kind)));
            return Frame::none;
        case Frame::qso: return level.key != no_key ? qso_value(level.key, v) : Frame::none;
        case Frame::none:
        case Frame::skipped: return Frame::none;
        }
        return Frame::none;
    }

    // ---- the document ----

    Frame top_value(std::size_t k, const Value& v)
    {
        switch (k) {
        case log_key:
            if (v.kind != Value::Kind::string)
                wrong_type("log", "a string", v);
            return Frame::none;
        case version_key:
            if (v.kind != Value::Kind::whole || (v.number != 7 && v.number != 8))
                problem("version takes 7 or 8");
            return Frame::none;
        case header_key:
            if (v.kind == Value::Kind::object)
                return Frame::header;
            wrong_type("header", "an object", v);
            return Frame::none;
        default:
            if (v.kind == Value::Kind::array) {
                qsos_given_ = true;
                return Frame::qsos;
            }
            wrong_type("qsos", "an array", v);
            return Frame::none;
        }
    }

    // ---- the header ----

    static std::optional<std::size_t> header_index(std::string_view name)
    {
        // Reserved fields are left out, so a document that names one gets the unknown key problem.
        for (std::size_t k = 0; k < header_v8::fields.size(); ++k) {
            if (header_v8::fields[k].kind != FieldKind::reserved && header_v8::fields[k].name == name)
                return k;
        }
        return std::nullopt;
    }

    Frame header_value(std::size_t k, const Value& v)
    {
        const NamedField& f = header_v8::fields[k];
        pending_field_ = &f;
        switch (f.kind) {
        case FieldKind::text:
            if (v.kind != Value::Kind::string) {
                wrong_type(f.name, "a string", v);
            } else if (std::optional<std::string> bytes = text_bytes(f, v.text)) {
                if (f.field.offset == header_v8::version_text.offset) {
                    version_text_seen_ = true;
                    if (!bytes->starts_with(version8_mark))
                        problem("version_text begins with \"ZQ 8\" in every version 8 log");
                }
                put_text(header_, f.field, *bytes);
            }
            return Frame::none;
        case FieldKind::number:
            if (const std::uint64_t n = number(f.name, v, f.field.room); n != refused)
                store_number(header_, f.field, static_cast<std::uint32_t>(n));
            return Frame::none;
        case FieldKind::words:
        case FieldKind::switches:
            if (v.kind == Value::Kind::array)
                return Frame::numbers;
            wrong_type(f.name, "an array of numbers", v);
            return Frame::none;
        case FieldKind::code:
            if (v.kind == Value::Kind::object)
                return Frame::code;
            wrong_type(f.name, "an object with its row", v);
            return Frame::none;
        default: return Frame::none;
        }
    }

    Frame element_value(Level& level, const Value& v)
    {
        const NamedField& f = *level.field;
        const std::size_t width = f.kind == FieldKind::words ? 2 : 1;
        const std::size_t k = level.elements++;
        if (k == element_count(f.field, width)) {
            problem(std::string(f.name) + " takes " + decimal(element_count(f.field, width)) +
                    " numbers at most");
            return Frame::none;
        }
        if (k > element_count(f.field, width))
            return Frame::none;
        if (const std::uint64_t n = number(f.name, v, width); n != refused)
            store_number(header_, element(f.field, k, width), static_cast<std::uint32_t>(n));
        return Frame::none;
    }

    Frame code_value(Level& level, std::size_t k, const Value& v)
    {
        const NamedField& f = *level.field;
        if (k == 0) {
            if (const std::uint64_t row = number(std::string(f.name) + " row", v, 1); row != refused)
                store_u8(header_, f.field, static_cast<std::uint8_t>(row));
            return Frame::none;
        }
        // The code, when given, must be the row's (checked once the object
        // ends, since the keys come in any order): the row is what is kept.
        if (v.kind == Value::Kind::string)
            code_ = std::string(v.text);
        else if (v.kind == Value::Kind::null)
            code_ = std::nullopt;
        else
            wrong_type(std::string(f.name) + " code", "a string or null", v);
        return Frame::none;
    }

    void end_code(const Level& level)
    {
        const NamedField& f = *level.field;
        const bool code_given = level.seen & 2;
        if (!code_given)
            return;
        const std::uint8_t row = load_u8(header_, f.field);
        const std::optional<std::string_view> code = code_text(*f.table, row);
        if (code != code_) {
            const std::string given = code_ ? "\"" + *code_ + "\"" : "null";
            problems_.add(level.line, std::string(f.name) + " row " + decimal(row) +
                                          (code ? " has the code \"" + std::string(*code) + "\"" : " has no code") +
                                          ", not " + given);
            log_.stop_writing();
        }
    }

    // ---- the QSOs ----

    // A key is a few bytes: two loads that overlap cover 2 to 8 of them,
    // where a call to memcmp or a loop would cost more than the rest of it.
    static bool same_key(std::string_view a, std::string_view b)
    {
        const std::size_t n = a.size();
        if (n != b.size())
            return false;
        const auto same_at = [&](std::size_t at, auto width) {
            decltype(width) x, y;
            std::memcpy(&x, a.data() + at, sizeof x);
            std::memcpy(&y, b.data() + at, sizeof y);
            return x == y;
        };
        if (n >= 4 && n <= 8)
            return same_at(0, std::uint32_t{}) && same_at(n - 4, std::uint32_t{});
        if (n >= 2 && n < 4)
            return same_at(0, std::uint16_t{}) && same_at(n - 2, std::uint16_t{});
        return a == b;
    }

    static std::optional<std::size_t> qso_index(std::string_view name)
    {
        if (name.size() >= 2) {
            const std::int8_t k = key_slots[key_hash(name)];
            if (k >= 0 && same_key(key_names[static_cast<std::size_t>(k)], name))
                return static_cast<std::size_t>(k);
        }
        for (std::size_t k = 0; k < key_count; ++k) {
            if (qso_key_name(k) == name)
                return k;
        }
        return std::nullopt;
    }

    void begin_qso()
    {
        // All that one QSO could leave to the next is reset here. The clocks' texts may stay, as
        // they are read only once `given` is set again.
        record_ = {};
        date_.given = time_.given = false;
        date_.null = time_.null = false;
        other_station_.reset();
        qso_line_ = line_;
    }

    Frame qso_value(std::size_t k, const Value& v)
    {
        switch (k) {
        case qso_key:
            // Not read back: the QSOs are the array's, in its order.
            if (v.kind != Value::Kind::whole)
                wrong_type("qso", "a number", v);
            break;
        case date_key: clock_value("date", v, date_); break;
        case time_key: clock_value("time", v, time_); break;
        case band_key:
            coded_number("band", v, record_v8::band, [](std::string_view s) { return band_named(s); },
                         "160, 80, 40, 20, 15 or 10");
            break;
        case mode_key:
            coded_number("mode", v, record_v8::mode, [](std::string_view s) { return mode_named(s); },
                         "CW, SSB or RTTY");
            break;
        case station_key:
            if (v.kind == Value::Kind::string && (v.text == "run" || v.text == "other"))
                other_station_ = v.text == "other";
            else
                problem("station takes \"run\" or \"other\"" + given(v));
            break;
        default: {
            const NamedField& f = *record_keys[k - first_field_key];
            if (f.kind == FieldKind::text) {
                if (v.kind != Value::Kind::string)
                    wrong_type(f.name, "a string", v);
                else if (plain(v.text) && v.text.size() <= f.field.room)
                    put_text(record_, f.field, v.text); // the common case: nothing to decode
                else if (std::optional<std::string> bytes = text_bytes(f, v.text))
                    put_text(record_, f.field, *bytes);
            } else if (const std::uint64_t n = number(f.name, v, f.field.room); n != refused) {
                store_number(record_, f.field, static_cast<std::uint32_t>(n));
            }
        }
        }
        return Frame::none;
    }

    // A date or time: a string, or null for a QSO without a time.
    struct Clock {
        std::string text; // kept from one QSO to the next, so as not to be made anew
        bool given = false;
        bool null = false;
    };
    void clock_value(const char* name, const Value& v, Clock& into)
    {
        if (v.kind == Value::Kind::null) {
            into.null = true;
        } else if (v.kind == Value::Kind::string) {
            into.text.assign(v.text);
            into.given = true;
        } else {
            wrong_type(name, "a string or null", v);
        }
    }

    template <class Named>
    void coded_number(const char* name, const Value& v, Field field, Named named, const char* names)
    {
        if (v.kind == Value::Kind::string) {
            if (std::optional<std::uint8_t> n = named(v.text))
                store_u8(record_, field, *n);
            else
                problem(std::string(name) + " \"" + std::string(v.text) + "\" is none of " + names);
        } else if (const std::uint64_t n = number(name, v, 1); n != refused) {
            store_u8(record_, field, static_cast<std::uint8_t>(n));
        }
    }

    void end_qso()
    {
        // Problems with the date and time are placed on the line where the QSO begins, since the
        // parser may be lines further on by now.
        const std::uint64_t line = qso_line_;
        // Both given must make a time; one given alone, or one null alone, is a problem. Both null
        // and both left out pass, and the time stays as it is in a new record.
        if (date_.given && time_.given) {
            if (std::optional<std::int32_t> t = time_of(date_.text, time_.text))
                store_i32le(record_, record_v8::time, *t);
            else
                problems_.add(line, "date " + date_.text + " and time " + time_.text + " are no time a log holds");
        } else if (date_.given || time_.given || date_.null != time_.null) {
            problems_.add(line, "date and time are both given or both null");
        }
        // The station is what a person edits: it wins over the flags' bit.
        if (other_station_) {
            // Done at the end because "flags" may come after "station". The bit is taken out
            // first, so "run" clears it even when the flags had it set; the other bits stay.
            const auto flags = static_cast<std::uint8_t>(load_u8(record_, record_v8::flags) & ~record_v8::other_station_flag);
            store_u8(record_, record_v8::flags, *other_station_ ? flags | record_v8::other_station_flag : flags);
        }
        // The problems added directly above do not stop the writing themselves, so it is done here
        // before the record is handed over. The add still counts the QSO.
        if (problems_.any())
            log_.stop_writing();
        log_.add(record_);
    }

    // ---- values ----

    // A whole number that fits `width` bytes, or `refused` once the problem
    // is told. (Not a std::optional: see Frame.)
    static constexpr std::uint64_t refused = static_cast<std::uint64_t>(-1);
    std::uint64_t number(std::string_view name, const Value& v, std::size_t width)
    {
        const std::uint64_t most = width >= 4 ? 0xFFFFFFFFu : (std::uint64_t{1} << (8 * width)) - 1;
        if (v.kind == Value::Kind::whole && v.number <= most)
            return v.number;
        if (v.kind == Value::Kind::whole || v.kind == Value::Kind::negative) {
            std::string shown = v.kind == Value::Kind::negative ? "-" : "";
            append_decimal(shown, v.number);
            problem(std::string(name) + " takes a number from 0 to " + decimal(most) + ", not " + shown);
        } else {
            wrong_type(name, "a whole number", v);
        }
        return refused;
    }

    // Printable ASCII, its bytes the text's own.
    static bool plain(std::string_view text)
    {
        // Control characters take the slow way too, which is where the byte 0 is refused.
        for (char c : text) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        return true;
    }

    // The bytes of a text: each character one byte of Latin-1, as logdump
    // writes them (\u00XX for all but printable ASCII).
    std::optional<std::string> text_bytes(const NamedField& f, std::string_view utf8)
    {
        std::string bytes;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            unsigned code = c;
            if (c >= 0x80) {
                // A character of two bytes, U+0080 to U+00FF; anything else
                // is no byte of a log, or no UTF-8 at all.
                const bool follows = i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80;
                if ((c != 0xC2 && c != 0xC3) || !follows) {
                    problem(std::string(f.name) + " holds a character beyond U+00FF, or no UTF-8; each of a log's is one byte");
                    return std::nullopt;
                }
                code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            }
            if (code == 0) {
                problem(std::string(f.name) + " holds the byte 0, which ends a log's text");
                return std::nullopt;
            }
            bytes += static_cast<char>(code);
        }
        if (bytes.size() > f.field.room) {
            problem("a text of " + decimal(bytes.size()) + " bytes does not fit " + std::string(f.name) + "'s " +
                    decimal(f.field.room));
            return std::nullopt;
        }
        return bytes;
    }

    void wrong_type(std::string_view name, const char* wanted, const Value& v)
    {
        problem(std::string(name) + " takes " + wanted + ", not " + kind_word(v.kind));
    }

    static std::string given(const Value& v)
    {
        if (v.kind == Value::Kind::string)
            return ", not \"" + std::string(v.text) + "\"";
        return std::string(", not ") + kind_word(v.kind);
    }

    // Uses the line of the piece being parsed, which suits faults seen at the value itself. Faults
    // found only at the end of an object are added with that object's own line instead.
    void problem(const std::string& reason)
    {
        problems_.add(line_, reason);
        log_.stop_writing();
    }

    template <std::size_t N>
    static std::optional<std::size_t> index_of(const std::array<std::string_view, N>& names, std::string_view name)
    {
        for (std::size_t k = 0; k < N; ++k) {
            if (names[k] == name)
                return k;
        }
        return std::nullopt;
    }

    Problems& problems_;
    LogBuilder& log_;
    LogHeaderV8& header_;
    const std::uint64_t& line_; // of the value being read
    std::vector<Level> stack_;
    std::string text_; // a key or string, as its parts come
    const NamedField* pending_field_ = nullptr; // of the container a value opens
    bool version_text_seen_ = false;
    bool qsos_given_ = false;
    std::optional<std::string> code_; // of the coded field being read: a string, or null

    QsoRecordV8 record_{};
    std::uint64_t qso_line_ = 0;
    Clock date_, time_;
    std::optional<bool> other_station_;
};

} // namespace

bool read_json(logfile::TextInput& in, Problems& problems, LogBuilder& log, LogHeaderV8& header)
{
    std::uint64_t line = in.line();
    // The texts' bytes are checked as they are taken (text_bytes), so the
    // parser need not check them as UTF-8 first.
    boost::json::parse_options options;
    options.allow_invalid_utf8 = true;
    boost::json::basic_parser<Handler> parser(options, problems, log, header, line);
    boost::json::error_code ec;
    // A line at a time, so that each value is read on the line it stands on.
    for (std::string_view rest = in.peek(); !rest.empty() && !parser.done(); rest = in.peek()) {
        const std::size_t end = rest.find('\n');
        const std::size_t piece = end == std::string_view::npos ? rest.size() : end + 1;
        line = in.line();
        const std::size_t used = parser.write_some(true, rest.data(), piece, ec);
        if (ec) {
            problems.add(in.line() + static_cast<std::uint64_t>(std::count(rest.data(), rest.data() + used, '\n')),
                         "not JSON as logdump writes it: " + ec.message());
            log.stop_writing();
            return false;
        }
        in.consume(used, used == piece && end != std::string_view::npos ? 1 : -1);
    }
    if (!parser.done()) {
        line = in.line();
        parser.write_some(false, nullptr, 0, ec);
        if (ec) {
            problems.add(line, "not JSON as logdump writes it: " + ec.message());
            log.stop_writing();
            return false;
        }
    }
    // Only blanks may follow the document.
    for (std::string_view rest = in.peek(); !rest.empty(); rest = in.peek()) {
        const std::size_t text = rest.find_first_not_of(" \t\r\n");
        if (text != std::string_view::npos) {
            in.consume(text);
            problems.add(in.line(), "text after the end of the document");
            log.stop_writing();
            return false;
        }
        in.consume(rest.size());
    }
    parser.handler().finish();
    return parser.handler().qsos_given();
}

} // namespace logload
