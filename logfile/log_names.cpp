#include "log_names.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "log_error.hpp"
#include "sys.hpp"

namespace logfile {

namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upper(x) == upper(y); });
}

} // namespace

PathParts split_path(std::string_view name)
{
    std::size_t slash = name.rfind('/');
    std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return {name.substr(0, start), name.substr(start)};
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
    std::size_t dots = file.find_first_not_of('.');
    if (dots != std::string_view::npos) {
        std::size_t cut = file.find('.', dots);
        if (cut != std::string_view::npos)
            file = file.substr(0, cut);
    }
    return std::string(dir) + (upper_case ? upper_ascii(file) : std::string(file));
}

std::string log_file_name(const std::string& base_name, std::string_view extension)
{
    return match_letter_case(base_name + std::string(extension));
}

std::string typed_log_name(std::string_view typed)
{
    auto [dir, file] = split_path(typed);
    std::string name = upper_ascii(file);
    if (name.find(".BIN") == std::string::npos)
        name += ".BIN";
    return std::string(dir) + name;
}

std::string directory_of(const std::string& name)
{
    std::string_view dir = split_path(name).directory;
    return dir.empty() ? std::string(".") : std::string(dir);
}

std::string match_letter_case(const std::string& formed)
{
    auto [dir_part, file] = split_path(formed);
    struct stat st {};
    if (file.empty() || sys::lstat(formed.c_str(), &st) == 0)
        return formed;

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory_of(formed).c_str()), ::closedir);
    if (!dir)
        return formed;
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (same_ignoring_case(entry->d_name, file))
            matches.emplace_back(entry->d_name);
    }
    if (matches.empty())
        return formed;
    if (matches.size() > 1)
        throw LogError("cannot choose among several files named " + formed + " in other letter case");
    return std::string(dir_part) + matches.front();
}

} // namespace logfile
