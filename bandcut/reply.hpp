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

// The log's file name for a reply: the directory part as typed, the file
// part upper-cased, with ".BIN" appended unless it holds ".BIN" already.
std::string log_file_name(std::string_view item);

} // namespace bandcut
