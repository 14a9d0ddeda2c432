// What is wrong in a loader's input, each at the line where its value
// starts: told all together at the end, the first twenty of them in full.
// Internal to logload (and its tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace logload {

class Problems {
public:
    explicit Problems(std::string input) : input_(std::move(input)) {}

    void add(std::uint64_t line, const std::string& reason);
    bool any() const { return !shown_.empty(); }
    // "logload: INPUT:LINE: reason" for each of the first twenty, then how
    // many more there are, on standard error.
    void say() const;

private:
    static constexpr std::size_t most_shown = 20;
    std::string input_;
    std::vector<std::string> shown_;
    std::uint64_t more_ = 0;
};

} // namespace logload
