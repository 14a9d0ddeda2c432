// The shell of every program: the command line, --help and --version, the
// run, and the one place where a failure becomes its message and exit status.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "outcome.hpp"

namespace logfile {

// One option of a program, as getopt_long takes it and --help shows it.
struct OptionSpec {
    const char* name; // the long option, without "--"
    char letter; // the short option, or 0
    const char* value; // what its value is called in --help, or nullptr when it takes none
    const char* help; // one line
    bool value_optional = false; // "--name" alone too, the value then nullptr
};

// The options that several programs take, declared once. tool_main itself
// takes --quiet: progress lines are the console's.
inline constexpr OptionSpec quiet_option{"quiet", 'q', nullptr, "show no progress lines"};
inline constexpr OptionSpec backup_option{"backup", 0, "CONTROL", "simple (default), numbered or existing backups",
                                          true};

struct ToolInfo {
    const char* name; // the program's name, the prefix of its error lines
    const char* version; // the version line, without its line end
    const char* summary; // what the program does, one sentence
    const char* operand; // what follows the options, as the usage line shows it
    std::span<const OptionSpec> options; // besides --help and --version
    const char* notes = nullptr; // further lines of --help (examples), or nullptr
    std::size_t most_operands = 1; // more on the line is a wrong command line
    // What exit status 1 tells, in --help.
    const char* failure = "a file could not be read, written or replaced, or the log was refused";
    bool has_manual = true; // --help ends with "See NAME(1)."
};

using Operands = std::vector<std::string>;

class Tool {
public:
    virtual ~Tool() = default;
    // Takes option `index` of the program's table, with its value: "" for
    // an option that takes none, nullptr for one whose value may be left
    // out and was. Returns why a value is refused, or nothing.
    virtual std::optional<std::string> set_option(std::size_t index, const char* value);
    // The run on the operands, the arguments that are not options, in
    // their order; no more of them than the program takes.
    virtual Outcome run(const Operands& operands) = 0;
    // Says the lines of a refusal, or of a failure that ends the run (the
    // one line of a LogError, and the errno behind it): on standard error,
    // or where a program with a screen of its own puts them.
    virtual void report(const std::string& lines, int error = 0);

protected:
    // The end of a run that is refused: its lines said, exit status 1.
    Outcome refuse(const Refusal& refusal);
};

// The first operand, or nothing when there is none.
inline std::optional<std::string> first_operand(const Operands& operands)
{
    if (operands.empty())
        return std::nullopt;
    return operands.front();
}

// A command line that the program refuses: "NAME: why" (when `why` is not
// empty) and "Try 'NAME --help' for more information." on standard error.
Outcome wrong_command_line(const ToolInfo& info, const std::string& why);

// Options may come before and after the operands, the GNU way, up to "--";
// --help and --version anywhere win over everything else. A wrong command
// line gives getopt's line or the tool's own, then the line that points to
// --help, exit status 2, and nothing is opened.
int tool_main(int argc, char** argv, const ToolInfo& info, Tool& tool);

} // namespace logfile
