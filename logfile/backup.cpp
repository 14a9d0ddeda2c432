/*
 * Chooses how a replaced log is kept and what its backup is called. take_backup_control turns a
 * word or the environment into a control, and backup_name applies that control to the names in the
 * folder. Backup numbers stay strings of digits throughout, so they cannot overflow.
 */
#include "backup.hpp"

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace logfile {

namespace {

// The refused words stay in the table so that they get a reason of their own instead of "invalid".
struct ControlWord {
    std::string_view word;
    std::optional<BackupControl> control; // none for the refused ones
};

// GNU's words, in GNU's order.
constexpr std::array<ControlWord, 8> control_words{{
    {"none", std::nullopt},
    {"off", std::nullopt},
    {"simple", BackupControl::simple},
    {"never", BackupControl::simple},
    {"existing", BackupControl::existing},
    {"nil", BackupControl::existing},
    {"numbered", BackupControl::numbered},
    {"t", BackupControl::numbered},
}};

constexpr const char* valid = "simple, numbered or existing";

// The control a word names; `source` names where it came from in the lines.
std::optional<std::string> control_named(std::string_view value, const std::string& source, BackupControl& control)
{
    const ControlWord* found = nullptr;
    bool ambiguous = false;
    for (const ControlWord& w : control_words) {
        // A whole word wins over any ambiguity found among earlier rows.
        if (w.word == value) {
            found = &w;
            ambiguous = false;
            break;
        }
        // The empty text starts every word, so it is kept out here and ends as invalid.
        if (!value.empty() && w.word.starts_with(value)) {
            // Only differing controls make a start ambiguous: "n" fits none, never, nil and
            // numbered, but "ne" fits never alone.
            ambiguous = ambiguous || (found && found->control != w.control);
            found = found ? found : &w;
        }
    }
    const std::string quoted = "'" + std::string(value) + "'";
    if (!found)
        return "invalid backup type " + quoted + source + " (" + valid + ")";
    if (ambiguous)
        return "ambiguous backup type " + quoted + source + " (" + valid + ")";
    if (!found->control)
        return "backup type " + quoted + source + " refused: a log is never replaced without a backup";
    control = *found->control;
    return std::nullopt;
}

// The number N of a name "start.~N~", the digits without leading zeros.
std::optional<std::string_view> backup_number(std::string_view name, std::size_t start)
{
    std::string_view rest = name.substr(start);
    if (rest.size() < 4 || !rest.starts_with(".~") || !rest.ends_with("~"))
        return std::nullopt;
    // For ".~12~", 5 bytes, this keeps 2 from position 2: "12".
    rest = rest.substr(2, rest.size() - 3);
    // Without leading zeros a longer number is a larger one, which less() relies on.
    if (rest.front() < '1' || rest.front() > '9')
        return std::nullopt;
    for (char c : rest) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return rest;
}

// Decimal digits, as long as they need to be: no number is too large.
bool less(std::string_view a, std::string_view b)
{
    // "9" is below "10" by length, "19" below "20" by text. The empty text is below every number.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string plus_one(std::string_view number)
{
    std::string next(number);
    // Carries from the right: "199" becomes "200". When all digits were 9, as in "99", the loop
    // leaves "00" and a 1 goes in front.
    for (std::size_t i = next.size(); i-- > 0;) {
        if (next[i] != '9') {
            ++next[i];
            return next;
        }
        next[i] = '0';
    }
    return "1" + next;
}

} // namespace

std::optional<std::string> take_backup_control(const char* value, BackupControl& control)
{
    if (value)
        return control_named(value, "", control);
    const char* chosen = std::getenv("VERSION_CONTROL");
    // A variable that is set but empty counts as unset.
    if (!chosen || *chosen == '\0') {
        control = BackupControl::existing;
        return std::nullopt;
    }
    return control_named(chosen, " in VERSION_CONTROL", control);
}

std::string backup_name(const Folder& folder, const std::string& simple, BackupControl control)
{
    if (control == BackupControl::simple)
        return simple;
    std::string highest_name;
    // A view into a string of `names`, which must stay unchanged while this is used.
    std::string_view highest;
    const std::vector<std::string> names = folder.names_starting(simple + ".~");
    for (const std::string& name : names) {
        const std::optional<std::string_view> n = backup_number(name, simple.size());
        if (n && less(highest, *n)) {
            highest = *n;
            highest_name = name;
        }
    }
    if (highest.empty())
        return control == BackupControl::existing ? simple : simple + ".~1~";
    // With "LOG.OLD" asked for and "log.old.~9~" the highest, the result is "log.old.~10~".
    return highest_name.substr(0, simple.size()) + ".~" + plus_one(highest) + "~";
}

} // namespace logfile
