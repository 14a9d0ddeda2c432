#include "screen.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "decimal.hpp"
#include "cleanup.hpp"
#include "console.hpp"

namespace bandcut {

namespace {

using logfile::console::Stream;

// DOS colours are bits blue 1, green 2, red 4 and bright 8; ANSI numbers
// its eight colours red 1, green 2, blue 4.
int ansi_color(int dos)
{
    return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2);
}

// The conventions for colour: NO_COLOR set to anything, or a terminal that
// names itself dumb, or none, wants none.
bool escapes_wanted()
{
    const char* term = std::getenv("TERM");
    return !std::getenv("NO_COLOR") && term && *term && std::string_view(term) != "dumb";
}

} // namespace

Screen::Screen(bool terminal) : terminal_(terminal), escapes_(terminal && escapes_wanted()) {}

Screen::~Screen()
{
    escape("\x1b[0m");
    logfile::cleanup::set_terminal_reset(nullptr);
    if (column_ != 1)
        new_line();
    flush();
}

void Screen::escape(std::string_view sequence)
{
    if (escapes_)
        logfile::console::write(Stream::out, sequence);
}

void Screen::clear()
{
    escape("\x1b[2J\x1b[H");
    column_ = 1;
}

void Screen::colors(int foreground, int background)
{
    const int fg = (foreground & 8 ? 90 : 30) + ansi_color(foreground);
    const int bg = (background & 8 ? 100 : 40) + ansi_color(background);
    escape("\x1b[" + logfile::decimal(static_cast<unsigned>(fg)) + ";" + logfile::decimal(static_cast<unsigned>(bg)) + "m");
    // A signal must not leave the terminal in these colours.
    if (escapes_)
        logfile::cleanup::set_terminal_reset("\x1b[0m\n");
}

void Screen::text(std::string_view t)
{
    logfile::console::write(Stream::out, t);
    for (char c : t)
        column_ = c == '\n' ? 1 : column_ + 1;
}

void Screen::new_line()
{
    text("\n");
}

void Screen::to_column(int n)
{
    if (column_ > n)
        new_line();
    while (column_ < n)
        text(" ");
}

void Screen::mark()
{
    escape("\x1b" "7");
    marked_column_ = column_;
}

void Screen::return_to_mark()
{
    if (!escapes_)
        return;
    escape("\x1b" "8");
    column_ = marked_column_;
}

void Screen::message(std::string_view t)
{
    if (column_ != 1)
        new_line();
    text(t);
    new_line();
}

void Screen::failure(std::string_view t)
{
    if (column_ != 1)
        new_line();
    flush();
    logfile::console::write(Stream::err, std::string(t) + "\n");
    std::fflush(stderr);
}

void Screen::flush()
{
    std::fflush(stdout);
}

} // namespace bandcut
