// The Cabrillo 3.0 file that a contest sponsor asks for, made from a log;
// and the operator's file of header lines that goes into it. Internal to
// logdump (and its tests).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "formats.hpp"

namespace logdump {

std::unique_ptr<Format> make_cabrillo(const CabrilloOptions& options);

// Reads the operator's header lines ("TAG: value") into `options`. Each line
// that is not one, or whose tag the program writes itself (START-OF-LOG,
// END-OF-LOG, QSO), is said with its line number, and the result is false;
// a tag that Cabrillo 3.0 does not list is said in a warning, and kept.
bool read_cabrillo_header(const std::string& file, CabrilloOptions& options);

} // namespace logdump
