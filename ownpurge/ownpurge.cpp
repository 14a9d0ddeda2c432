#include "ownpurge.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "log_v8.hpp"
#include "rewrite_frame.hpp"
#include "text.hpp"

namespace ownpurge {

namespace {

using namespace logfile;

constexpr RewriteVariant variant{
    .banner_before_argument = nullptr,
    .banner_after_argument =
        "OWNPURGE Version 1.0\n"
        "OWNPURGE removes all instances of your own call from a log.\n"
        "An untouched copy of your NAME.BIN file will be left in NAME.OLD.\n"
        "Use your own call as a filler in any QSO you wish to delete.\n"
        "Run OWNPURGE after the contest to remove your own call.\n\n",
    .upper_case_base_name = true,
    .log_extension = ".BIN",
    .new_extension = ".NEW",
    .old_extension = ".OLD",
    .input_header_size = header_v8_size,
    .input_record_size = record_v8_size,
    .input_open_failure = {"MERGE: cannot open ", "...aborting\n"},
    .output_open_failure = {"MERGE: cannot open output ", "...aborting\n"},
    .progress = {"", " calls processed\r"},
    .progress_count = ProgressCount::records_including_this_one,
    .final_count = {"", " calls processed\n"},
    .final_count_stream = Stream::standard_output,
    .report_replacement = false,
};

class OwnCallSteps : public RewriteSteps {
public:
    std::optional<Bytes> header_step(Bytes header, const LogFileNames&) override
    {
        std::copy(header.begin(), header.end(), header_.begin());
        own_call_ = get_text(header_, header_v8::station_call);
        return Bytes(header_);
    }

    std::optional<Bytes> record_step(Bytes record) override
    {
        if (text_equals(record, record_v8::call, own_call_)) {
            ++removed_;
            return std::nullopt;
        }
        return record;
    }

    void report_step(const LogFileNames& names) override
    {
        std::printf("%" PRIu64 " instances of %.*s removed\n", removed_, static_cast<int>(own_call_.size()),
                    own_call_.data());
        std::printf("The new modified file is named %s.\n", names.log_name.c_str());
        std::printf("The original %s has been saved in %s.\n", names.log_name.c_str(), names.old_name.c_str());
        std::fputs("WARNING: Always keep an untouched original on a floppy for safekeeping!\n", stdout);
    }

private:
    LogHeaderV8 header_{};
    std::string_view own_call_; // inside header_
    std::uint64_t removed_ = 0;
};

} // namespace

logfile::Outcome run(const std::optional<std::string>& argument)
{
    OwnCallSteps steps;
    return run_log_rewrite(argument, variant, steps);
}

} // namespace ownpurge
