// The run shared by the programs that rewrite a log in place: read the log,
// write a new one beside it through the program's steps, then replace the
// log and keep the old one as a backup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup.hpp"
#include "bytes.hpp"
#include "console.hpp"
#include "files.hpp"
#include "log_names.hpp"
#include "outcome.hpp"
#include "tool_main.hpp"

namespace logfile {

// A message made of a fixed text before and after one value.
struct Wording {
    const char* before;
    const char* after;
};

enum class BannerPlace {
    none,
    before_argument_test, // the version line
    after_argument_test, // the version line and `banner_text`
};

enum class ProgressCount {
    records_before_this_one, // shown before the step: 0, 100, 200 ...
    records_including_this_one, // shown after counting: 100, 200 ...
};

// What tells the rewriting programs apart: one row each, kept beside the
// program's steps.
struct RewriteVariant {
    const ToolInfo* tool; // its name and version line
    BannerPlace banner;
    const char* banner_text; // after the version line, or nullptr
    bool upper_case_base_name;
    std::string_view log_extension;
    std::string_view new_extension;
    std::string_view old_extension;
    std::size_t input_header_size;
    std::size_t input_record_size;
    Wording input_open_failure; // around log_name, standard error
    Wording output_open_failure; // around new_name, standard error
    Wording progress; // around the count, standard error
    ProgressCount progress_count;
    Wording final_count; // around the count
    console::Stream final_count_stream;
    bool report_replacement; // "Modified file in" and "Original file in"
};

// Where a step puts the records of the new log, in order. A record kept as
// it was read goes out from where it lies: the runs of them between two
// dropped records are written many in one call, before the read buffer
// moves on. A record the step builds is copied into the write buffer.
//
// While every record is kept, in order, the new log is the log itself and
// nothing is written: it is made (by `start`, which writes its header and
// the records kept so far) once it turns out to differ.
class NewRecords {
public:
    // `start` nullptr: a dry run, whose records go nowhere.
    using Start = std::function<OutputFile&(std::uint64_t kept)>;
    explicit NewRecords(Start start) : start_(std::move(start)), same_(start_ != nullptr) {}

    // A record handed to the step, unchanged.
    void keep(Bytes record)
    {
        if (same_) {
            if (record.data() == expected_) {
                expected_ += record.size();
                ++kept_;
                return;
            }
            differ();
        }
        if (!out_) {
            return;
        } else if (!in_read_buffer_) {
            put(record);
        } else if (!run_.empty() && run_.data() + run_.size() == record.data()) {
            run_ = Bytes(run_.data(), run_.size() + record.size());
        } else {
            end_run();
            run_ = record;
        }
    }
    // A record of the step's own, which may change once this returns.
    void put(Bytes record)
    {
        if (same_)
            differ();
        if (!out_)
            return;
        if (!run_.empty() || !runs_.empty()) [[unlikely]]
            write_runs(); // they come before it
        out_->write(record);
    }

    // For the frame: the next records, `before` of the log's records before
    // them, lie from `first` in the read buffer (or in a copy of one that
    // crossed its end).
    void records_from(const std::uint8_t* first, std::uint64_t before, bool read_buffer)
    {
        in_read_buffer_ = read_buffer;
        expected_ = same_ && before == kept_ ? first : nullptr;
    }
    void write_runs();
    // The new log differs from the log from here on.
    void differ();
    // At the end of the log, `records` whole ones read: whether the new log
    // differs from the log (a record dropped or built, a piece cut off at
    // the end); if so, it is made now where it has not been.
    bool finish(std::uint64_t records, bool fragment);

private:
    void end_run();

    Start start_;
    bool same_;
    std::uint64_t kept_ = 0; // while the same: the records so far
    const std::uint8_t* expected_ = nullptr; // where the next one kept must lie
    OutputFile* out_ = nullptr;
    bool in_read_buffer_ = false;
    Bytes run_;
    std::vector<Bytes> runs_;
};

// What a program does to the header and the records.
class RewriteSteps {
public:
    virtual ~RewriteSteps() = default;
    // The output header, or nothing when the step refuses the log; the step
    // has then printed why. `read` bytes of the header were in the file.
    virtual std::optional<Bytes> header_step(Bytes header, std::size_t read, const LogFileNames& names) = 0;
    // Whole records of the log, in file order (the block lasts for the
    // call): each one goes to `out`, kept or built anew, or is dropped. A
    // large log comes in runs of up to a hundred records, so that a step
    // loops over them in code of its own.
    virtual void records_step(Bytes records, NewRecords& out) = 0;
    // Lines of the program's own after the final count.
    virtual void report_step(const LogFileNames&) {}
    // Lines of the program's own at the end of a run that is not a dry run:
    // once the log was replaced, or when the new log would have been the
    // log byte for byte, so that nothing was changed (`replaced` false).
    virtual void end_step(const LogFileNames&, bool /*replaced*/) {}
};

// What the command line chose for a run.
struct RewriteChoices {
    BackupControl backup = BackupControl::simple;
    // The log is read and the steps run on it, and nothing is made.
    bool dry_run = false;
};

// One whole run on the first command-line argument (none: the usage line).
// A log that a step refuses, or that another run or program has in hand,
// leaves every file as it was; so do I/O failures, which throw LogError;
// and so does a run whose new log would be the log byte for byte.
Outcome run_log_rewrite(const std::optional<std::string>& argument, const RewriteVariant& variant,
                        RewriteSteps& steps, const RewriteChoices& choices);

// The options of a rewriting program that has none of its own.
inline constexpr OptionSpec rewrite_options[] = {backup_option, quiet_option};

// The tool of a rewriting program: the options they all take (--backup),
// into `choices_`; the program takes the rest of its table.
class RewriteTool : public Tool {
public:
    explicit RewriteTool(const ToolInfo& info) : info_(info) {}
    std::optional<std::string> set_option(std::size_t index, const char* value) override;

protected:
    const ToolInfo& info_;
    RewriteChoices choices_;
};

} // namespace logfile
