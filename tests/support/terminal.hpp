// Runs a program on a terminal: a pseudo-terminal of our own, or a tmux
// pane whose screen is read back as the user would see it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct TerminalRun {
    std::string output; // every byte the program wrote to the terminal
    int status = -1;
    int signal = 0; // the signal that ended it, or 0
};

// Starts the program with `args` on a new 80x24 pseudo-terminal in `cwd`,
// types `reply` once `prompt` has appeared, and reads until the program ends.
// The program gets TERM=xterm and no NO_COLOR, then `env`: "NAME=value" sets
// a variable, "NAME" unsets it.
TerminalRun run_on_terminal(const std::string& program, const std::string& cwd, const std::string& prompt,
                            const std::string& reply, const std::vector<std::string>& args = {},
                            const std::vector<std::string>& env = {});

// What an 80x24 tmux pane shows after the program ran in it: the rows as
// text with the colour changes as ANSI sequences (capture-pane -e -N).
struct PaneRun {
    std::vector<std::string> rows;
    int status = -1;
};
PaneRun run_in_tmux(const std::string& program, const std::string& cwd, const std::string& prompt,
                    const std::vector<std::string>& replies);

} // namespace testing_support
