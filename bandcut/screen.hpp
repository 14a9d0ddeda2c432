// The text screen: a console of 16 colours, rows and columns counted from
// 1, on standard output. On a terminal it speaks ANSI escape sequences,
// unless NO_COLOR is set or TERM is unset or "dumb"; elsewhere it writes
// the plain text only. It keeps the cursor's column
// itself, so that moving to a column works the same both ways.
// Internal to bandcut (and its tests).
#pragma once

#include <string_view>

namespace bandcut {

class Screen {
public:
    explicit Screen(bool terminal);
    // Leaves the terminal in its own colours, the cursor on a fresh line.
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool terminal() const { return terminal_; }
    // Whether it moves the cursor and sets colours.
    bool escapes() const { return escapes_; }

    // Clears the screen in the colours in force; the cursor goes home.
    void clear();
    // Colours of the DOS text palette for everything printed afterwards.
    void colors(int foreground, int background);
    void text(std::string_view t);
    void new_line();
    // Blanks up to column n, on the next line if the cursor is beyond it.
    void to_column(int n);
    // With escapes only: remember where the cursor stands, and go back there.
    void mark();
    void return_to_mark();
    // The user's Enter has taken the cursor to the next line.
    void line_entered() { column_ = 1; }
    // A line of its own.
    void message(std::string_view t);
    // A line of its own on standard error, after everything the screen has
    // shown: on a terminal it appears where a screen line would.
    void failure(std::string_view t);
    void flush();

private:
    void escape(std::string_view sequence);

    bool terminal_;
    bool escapes_;
    int column_ = 1;
    int marked_column_ = 1;
};

} // namespace bandcut
