#include "tool_main.hpp"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cleanup.hpp"
#include "console.hpp"
#include "log_error.hpp"

namespace logfile {

namespace {

using console::Stream;

constexpr OptionSpec help_option{"help", 'h', nullptr, "show this help and exit"};
constexpr OptionSpec version_option{"version", 0, nullptr, "show the version and exit"};

// getopt_long's return value for option k of the table that has no letter.
constexpr int long_only_base = 0x100;

// The program's options, then --help and --version.
std::vector<OptionSpec> all_options(const ToolInfo& info)
{
    std::vector<OptionSpec> all(info.options.begin(), info.options.end());
    all.push_back(help_option);
    all.push_back(version_option);
    return all;
}

// What getopt_long returns for option k of `all`.
int code_of(const std::vector<OptionSpec>& all, std::size_t k)
{
    return all[k].letter ? all[k].letter : long_only_base + static_cast<int>(k);
}

std::string option_column(const OptionSpec& o)
{
    std::string text = o.letter ? std::string("  -") + o.letter + ", " : std::string("      ");
    text += std::string("--") + o.name;
    if (o.value)
        text += o.value_optional ? std::string("[=") + o.value + "]" : std::string("=") + o.value;
    return text;
}

// Lines of --help hold at most this many characters: within 80 columns.
constexpr std::size_t help_width = 79;
// Where an option's help begins.
constexpr std::size_t help_column = 28;

// The words of `text` in lines of at most help_width characters, the first
// after `start` (which its length counts in), the others indented by
// `indent` blanks.
std::string wrapped(std::string_view text, std::string start = "", std::size_t indent = 0)
{
    std::string out = std::move(start);
    std::size_t line = out.size();
    bool first_word = true;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        if (!first_word && line + 1 + word.size() > help_width) {
            out += "\n" + std::string(indent, ' ');
            line = indent;
        } else if (!first_word) {
            out += " ";
            ++line;
        }
        out += word;
        line += word.size();
        first_word = false;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out + "\n";
}

void show_help(const ToolInfo& info)
{
    std::string text = std::string("Usage: ") + info.name + " [OPTION]... " + info.operand + "\n" +
        wrapped(info.summary) + "\nOptions:\n";
    for (const OptionSpec& o : all_options(info)) {
        std::string left = option_column(o);
        left.resize(std::max<std::size_t>(left.size() + 2, help_column), ' ');
        text += wrapped(o.help, left, help_column);
    }
    if (info.notes)
        text += std::string("\n") + info.notes;
    text += std::string("\nExit status:\n"
                        "  0  the run completed\n") +
        wrapped(info.failure, "  1  ", 5) +
        "  2  the command line was wrong\n";
    if (info.has_manual)
        text += std::string("\nSee ") + info.name + "(1).\n";
    console::write(Stream::out, text);
}

// getopt_long's view of the program's options.
struct OptionTable {
    std::vector<OptionSpec> all;
    std::string letters;
    std::vector<option> table;

    explicit OptionTable(const ToolInfo& info) : all(all_options(info))
    {
        for (std::size_t k = 0; k < all.size(); ++k) {
            int argument = no_argument;
            if (all[k].value)
                argument = all[k].value_optional ? optional_argument : required_argument;
            table.push_back({all[k].name, argument, nullptr, code_of(all, k)});
            // After the letter, one colon for a value, two for an optional
            // one: as many as getopt's codes for them count.
            if (all[k].letter)
                letters += std::string(1, all[k].letter) + std::string(static_cast<std::size_t>(argument), ':');
        }
        table.push_back({nullptr, 0, nullptr, 0});
    }
    std::size_t help() const { return all.size() - 2; }
    std::size_t version() const { return all.size() - 1; }
    std::size_t index_of(int code) const
    {
        std::size_t k = 0;
        while (k < all.size() && code_of(all, k) != code)
            ++k;
        return k;
    }
};

// One pass of getopt_long over a copy of the command line, whose argv[0]
// names the program for getopt's own lines. `take(index, value)` gets each
// option; a false return ends the pass. When `say` is set, a wrong option
// ends it with getopt's line and nothing returned; otherwise it is passed
// over in silence. Returns the operands.
template <class Take>
std::optional<Operands> each_option(int argc, char** argv, const ToolInfo& info, const OptionTable& options, bool say,
                                    Take&& take)
{
    std::vector<char*> args(argv, argv + argc);
    std::string name = info.name;
    args[0] = name.data();
    opterr = say ? 1 : 0;
    optind = 0;
    for (;;) {
        const int code = ::getopt_long(argc, args.data(), options.letters.c_str(), options.table.data(), nullptr);
        if (code == -1)
            break;
        if (code == '?' || code == ':') {
            if (say)
                return std::nullopt;
            continue; // a look for --help and --version passes over the rest
        }
        if (!take(options.index_of(code), optarg))
            break;
    }
    // getopt has moved the operands behind the options, in their order.
    return Operands(args.begin() + optind, args.end());
}

// Parses the command line: the operands, or nothing when the run ends here
// (help, version or a wrong command line) with `outcome`.
std::optional<Operands> parse_command_line(int argc, char** argv, const ToolInfo& info, Tool& tool, Outcome& outcome)
{
    const OptionTable options(info);
    std::optional<std::size_t> asked; // --help or --version, the first of them
    each_option(argc, argv, info, options, false, [&](std::size_t k, const char*) {
        if (k == options.help() || k == options.version())
            asked = k;
        return !asked;
    });
    if (asked == options.help()) {
        show_help(info);
        outcome = Outcome::completed;
        return std::nullopt;
    }
    if (asked) {
        console::print(Stream::out, "%s\n", info.version);
        outcome = Outcome::completed;
        return std::nullopt;
    }

    std::optional<std::string> refused;
    std::optional<Operands> operands = each_option(argc, argv, info, options, true, [&](std::size_t k, const char* value) {
        const OptionSpec& declared = options.all[k];
        if (std::string_view(declared.name) == quiet_option.name)
            console::set_quiet();
        else // an option that takes no value gets an empty one, never a null
            refused = tool.set_option(k, value || declared.value_optional ? value : "");
        return !refused;
    });
    if (!operands || refused) {
        outcome = wrong_command_line(info, refused.value_or(""));
        return std::nullopt;
    }
    if (operands->size() > info.most_operands) {
        outcome = wrong_command_line(info, "extra operand '" + (*operands)[info.most_operands] + "'");
        return std::nullopt;
    }
    return operands;
}

} // namespace

Outcome wrong_command_line(const ToolInfo& info, const std::string& why)
{
    if (!why.empty())
        console::print(Stream::err, "%s: %s\n", info.name, why.c_str());
    console::print(Stream::err, "Try '%s --help' for more information.\n", info.name);
    return Outcome::usage_error;
}

std::optional<std::string> Tool::set_option(std::size_t, const char*)
{
    return std::nullopt;
}

void Tool::report(const std::string& lines, int)
{
    std::fflush(stdout);
    console::write(Stream::err, lines);
}

Outcome Tool::refuse(const Refusal& refusal)
{
    report(refusal.lines);
    return Outcome::failed;
}

int tool_main(int argc, char** argv, const ToolInfo& info, Tool& tool)
{
    console::start(info.name);
    cleanup::install();
    int status = exit_status(Outcome::failed);
    try {
        Outcome outcome = Outcome::completed;
        if (std::optional<Operands> operands = parse_command_line(argc, argv, info, tool, outcome))
            outcome = tool.run(*operands);
        console::check_standard_output();
        status = exit_status(outcome);
    } catch (const LogError& e) {
        tool.report(std::string(e.what()) + "\n", e.error());
    } catch (const std::bad_alloc&) {
        // What was being made has been removed on the way here.
        tool.report(std::string(info.name) + ": out of memory\n", ENOMEM);
    }
    if (console::failure_noted() && status == exit_status(Outcome::completed))
        status = exit_status(Outcome::failed);
    std::fflush(stderr);
    return status;
}

} // namespace logfile
