// Temporary folders and whole-file reads and writes for the tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::string& path);
// Makes the folders on the way that are not there.
void write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> list_dir(const std::string& path);

// Every entry of a folder and of the folders in it by its path there: a
// file as its permission bits and bytes, a link as where it leads, anything
// else by its kind. Two snapshots are equal when the folder is as it was,
// byte for byte.
std::map<std::string, std::string> snapshot(const std::string& dir);

// Compares byte strings; on a mismatch, says where they first differ and
// shows both sides there in hex.
::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual);

} // namespace testing_support

namespace testing_support {

// Makes a folder read-only for the program under test: a read-only bind
// mount when the tests run as root (permission bits do not stop root),
// the permission bits otherwise.
class ReadOnlyDir {
public:
    explicit ReadOnlyDir(std::string path);
    ~ReadOnlyDir();
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

private:
    std::string path_;
    bool mounted_ = false;
};

} // namespace testing_support
