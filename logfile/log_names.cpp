/*
 * Cuts a typed name after its last slash and builds log names from the file part alone, so that a
 * folder such as Data.d/ keeps its dots and its letter case. Both builders split with split_path
 * and put the directory back unchanged.
 */
#include "log_names.hpp"

#include "console.hpp"

#include <algorithm>

namespace logfile {

namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upper(x) == upper(y); });
}

PathParts split_path(std::string_view name)
{
    std::size_t slash = name.rfind('/');
    std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return {name.substr(0, start), name.substr(start)};
}

std::string LogFileNames::shown(const std::string& file) const
{
    return console::shown_name(directory, file);
}


std::string upper_ascii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

std::string log_base_name(std::string_view argument, bool upper_case)
{
    auto [dir, file] = split_path(argument);
    // Leading dots are passed over so that a hidden name keeps its base: for .log.bin, dots is 1
    // and the cut falls at 4, leaving .log.
    std::size_t dots = file.find_first_not_of('.');
    if (dots != std::string_view::npos) {
        std::size_t cut = file.find('.', dots);
        if (cut != std::string_view::npos)
            file = file.substr(0, cut);
    }
    return std::string(dir) + (upper_case ? upper_ascii(file) : std::string(file));
}

std::string typed_log_name(std::string_view typed)
{
    auto [dir, file] = split_path(typed);
    std::string name = upper_ascii(file);
    // Looked for anywhere, not only at the end: a.bin.old becomes A.BIN.OLD and gets no second
    // extension.
    if (name.find(log_extension) == std::string::npos)
        name += log_extension;
    return std::string(dir) + name;
}

} // namespace logfile
