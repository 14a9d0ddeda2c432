// Temporary folders, whole files and snapshots of folders for the tests.
#include "fs.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

// Gives the tests folders that clean up after themselves, whole-file reads and writes, and
// comparisons that fail with readable output. snapshot builds on read_file to turn a tree into a
// map, and same_bytes uses hex_around for its message. A ReadOnlyDir placed on a TempDir's folder
// has to be destroyed first, so declare it after the TempDir: while the read-only mount is in
// force, remove_all cannot empty the folder.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zqtest.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // A test may have taken the owner's write bit off the folder, without which remove_all could
    // not empty it. Errors go to ignored because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    // An empty file makes this insertion set failbit on s, but str() still gives the empty string.
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a write error, such as a full disk, that the destructor would
    // swallow.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; a failed lookup
    // counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> snapshot(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        // Links are tested first because is_regular_file and is_directory follow them.
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            char mode[16];
            // A file with mode 0644 holding "hi" becomes "0644 hi".
            std::snprintf(mode, sizeof mode, "%04o ", static_cast<unsigned>(entry.status().permissions()));
            files[name] = mode + read_file(entry.path().string());
        } else {
            files[name] = entry.is_directory() ? "(directory)" : "(other)";
        }
    }
    return files;
}

namespace {

std::string hex_around(const std::string& bytes, std::size_t at)
{
    std::size_t from = at < 8 ? 0 : at - 8;
    std::string line;
    char cell[4];
    // At most 16 bytes: for at = 20 they are 12 to 27. When at equals the size, this side ended
    // early and nothing is bracketed.
    for (std::size_t i = from; i < std::min(bytes.size(), at + 8); ++i) {
        std::snprintf(cell, sizeof cell, "%02x", static_cast<unsigned char>(bytes[i]));
        line += (i == at ? "[" : " ") + std::string(cell) + (i == at ? "]" : "");
    }
    return line;
}

} // namespace

::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    // The four-iterator form stops at the shorter end: "abc" against "abcd" gives 3.
    std::size_t at = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first - expected.begin());
    return ::testing::AssertionFailure()
        << "sizes " << expected.size() << " (expected) and " << actual.size() << " (actual); first difference at byte "
        << at << "\n  expected:" << hex_around(expected, at) << "\n  actual:  " << hex_around(actual, at);
}

} // namespace testing_support

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {

ReadOnlyDir::ReadOnlyDir(std::string path) : path_(std::move(path))
{
    if (::geteuid() == 0) {
        if (::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0)
            throw std::runtime_error(std::string("bind mount failed: ") + std::strerror(errno));
        // Linux ignores MS_RDONLY on the first bind call, so a remount has to add it.
        if (::mount(nullptr, path_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            // Taken before umount2 can overwrite errno.
            std::string reason = std::strerror(errno);
            ::umount2(path_.c_str(), MNT_DETACH);
            throw std::runtime_error("read-only remount failed: " + reason);
        }
        mounted_ = true;
    } else if (::chmod(path_.c_str(), 0555) != 0) {
        throw std::runtime_error("chmod failed");
    }
}

ReadOnlyDir::~ReadOnlyDir()
{
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
    else
        ::chmod(path_.c_str(), 0755);
}

} // namespace testing_support
