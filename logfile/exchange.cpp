/*
 * Splits a QSO's exchange into the signal report at its front and the words behind it.
 * leading_report() decides what counts as a report for the mode, after_report() cuts it off, and
 * exchange_words() splits what is left. The results are views into the caller's text, which must
 * outlive them.
 */
#include "exchange.hpp"

#include <algorithm>

namespace logfile {

namespace {

bool in(char c, char low, char high)
{
    return c >= low && c <= high;
}

// The first word, or where there is none an empty one at the end: within
// the text either way, as rest_after() needs.
std::string_view first_word(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return text.substr(0, text.find(' '));
}

// `word` must be a view into `text`, since its end is found by subtracting pointers; an equal text
// from elsewhere would not do.
std::string_view rest_after(std::string_view text, std::string_view word)
{
    text.remove_prefix(static_cast<std::size_t>(word.data() + word.size() - text.data()));
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

} // namespace

bool is_signal_report(std::string_view w, bool two_digits)
{
    if (w.size() == 3)
        return in(w[0], '1', '5') && (in(w[1], '1', '9') || w[1] == 'N') && (in(w[2], '1', '9') || w[2] == 'N');
    return two_digits && w.size() == 2 && in(w[0], '1', '5') && in(w[1], '1', '9');
}

std::string_view leading_report(std::string_view exchange, std::uint8_t mode)
{
    constexpr std::uint8_t phone = 2;
    const std::string_view word = first_word(exchange);
    const bool more = !rest_after(exchange, word).empty();
    // In phone, "59 14" has the report 59, but "14" alone is not taken for one, as nothing follows
    // it.
    return !word.empty() && is_signal_report(word, mode == phone && more) ? word : std::string_view();
}

std::string_view after_report(std::string_view exchange, std::uint8_t mode)
{
    const std::string_view report = leading_report(exchange, mode);
    // An empty report is a view of nothing, not a place in the exchange, so rest_after() must not
    // get it.
    if (report.empty()) {
        const std::size_t start = exchange.find_first_not_of(' ');
        return start == std::string_view::npos ? std::string_view() : exchange.substr(start);
    }
    return rest_after(exchange, report);
}

std::vector<std::string_view> exchange_words(std::string_view exchange, std::uint8_t mode)
{
    std::vector<std::string_view> words;
    for (std::string_view rest = after_report(exchange, mode); !rest.empty();) {
        const std::string_view word = first_word(rest);
        if (word.empty())
            break;
        words.push_back(word);
        rest = rest_after(rest, word);
    }
    return words;
}

// With room 6, "599 KW 14" becomes "KW 14"; the result can still be longer than `room`. A text
// that is a report alone stays whole.
std::string_view fitted_exchange(std::string_view exchange, std::size_t room)
{
    if (exchange.size() <= room)
        return exchange;
    const std::string_view word = first_word(exchange);
    if (!word.empty() && is_signal_report(word, true)) {
        const std::string_view rest = rest_after(exchange, word);
        if (!rest.empty())
            return rest;
    }
    return exchange;
}

} // namespace logfile
