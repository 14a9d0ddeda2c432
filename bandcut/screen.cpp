#include "screen.hpp"

namespace bandcut {

namespace {

// DOS colours are bits blue 1, green 2, red 4 and bright 8; ANSI numbers
// its eight colours red 1, green 2, blue 4.
int ansi_color(int dos)
{
    return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2);
}

} // namespace

Screen::~Screen()
{
    if (terminal_)
        std::fputs("\x1b[0m", out_);
    if (column_ != 1)
        std::fputc('\n', out_);
    std::fflush(out_);
}

void Screen::clear()
{
    if (terminal_)
        std::fputs("\x1b[2J\x1b[H", out_);
    column_ = 1;
}

void Screen::colors(int foreground, int background)
{
    if (!terminal_)
        return;
    const int fg = (foreground & 8 ? 90 : 30) + ansi_color(foreground);
    const int bg = (background & 8 ? 100 : 40) + ansi_color(background);
    std::fprintf(out_, "\x1b[%d;%dm", fg, bg);
}

void Screen::text(std::string_view t)
{
    for (char c : t) {
        std::fputc(c, out_);
        column_ = c == '\n' ? 1 : column_ + 1;
    }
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
    if (!terminal_)
        return;
    std::fputs("\x1b" "7", out_);
    marked_column_ = column_;
}

void Screen::return_to_mark()
{
    if (!terminal_)
        return;
    std::fputs("\x1b" "8", out_);
    column_ = marked_column_;
}

void Screen::message(std::string_view t)
{
    if (column_ != 1)
        new_line();
    text(t);
    new_line();
}

} // namespace bandcut
