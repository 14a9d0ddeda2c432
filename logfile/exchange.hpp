// A QSO's received exchange as the log keeps it (text16): its words, and
// the signal report that leads them where one does. The report carries no
// information in a contest; the words after it do (a zone, a state, a
// serial, a society).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logfile {

// A signal report: three characters [1-5][1-9N][1-9N] (599, 579, 5NN), or
// where `two_digits`, two [1-5][1-9] (59).
bool is_signal_report(std::string_view word, bool two_digits);

// The words of an exchange, a leading signal report passed over: three
// characters, or on a phone QSO (`mode` 2) two digits when another word
// follows (59 14).
std::vector<std::string_view> exchange_words(std::string_view exchange, std::uint8_t mode);

// The leading signal report of an exchange as the rule above tells it, or
// an empty view; and what follows it.
std::string_view leading_report(std::string_view exchange, std::uint8_t mode);
std::string_view after_report(std::string_view exchange, std::uint8_t mode);

// An exchange that must fit `room` bytes: as it is when it fits; else
// without a leading signal report of either kind (599 05 PA is 05 PA); the
// rest, if it still does not fit, cut by the caller.
std::string_view fitted_exchange(std::string_view exchange, std::size_t room);

} // namespace logfile
