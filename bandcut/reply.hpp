// The reply typed at bandcut's prompt. Internal to bandcut (and its tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bandcut {

// The one item of a reply typed at the prompt: blanks, tabs and line feeds
// before it are skipped; a quoted item runs to the closing quote, any other
// to a comma or the end of the line, less its trailing blanks. Nothing but
// blanks may follow it; otherwise the reply is refused (no value).
std::optional<std::string> parse_reply(std::string_view line);

} // namespace bandcut
