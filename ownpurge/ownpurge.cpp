#include "ownpurge.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "log_v8.hpp"
#include "rewrite_variants.hpp"
#include "text.hpp"

namespace ownpurge {

namespace {

using namespace logfile;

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
    return run_log_rewrite(argument, ownpurge_variant, steps);
}

} // namespace ownpurge
