// The run shared by the programs that rewrite a log in place: read the log,
// write a new one beside it through the program's steps, then replace the
// log and keep the old one as a backup.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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
    const char* log_extension;
    const char* new_extension;
    const char* old_extension;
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
class NewRecords {
public:
    // `out` nullptr: a dry run, whose records go nowhere.
    explicit NewRecords(OutputFile* out) : out_(out) {}

    // A record handed to the step, unchanged.
    void keep(Bytes record)
    {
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
        if (!out_)
            return;
        if (!run_.empty() || !runs_.empty()) [[unlikely]]
            write_runs(); // they come before it
        out_->write(record);
    }

    // For the frame: whether the next records lie in the read buffer (or in
    // a copy of one that crossed its end); and the end of that buffer.
    void records_from(bool read_buffer) { in_read_buffer_ = read_buffer; }
    void write_runs();

private:
    void end_run();

    OutputFile* out_;
    bool in_read_buffer_ = false;
    Bytes run_;
    std::vector<Bytes> runs_;
};

// What a program does to the header and the records.
class RewriteSteps {
public:
    virtual ~RewriteSteps() = default;
    // The output header, or nothing when the step refuses the log; the step
    // has then printed why.
    virtual std::optional<Bytes> header_step(Bytes header, const LogFileNames& names) = 0;
    // Whole records of the log, in file order (the block lasts for the
    // call): each one goes to `out`, kept or built anew, or is dropped. A
    // large log comes in runs of up to a hundred records, so that a step
    // loops over them in code of its own.
    virtual void records_step(Bytes records, NewRecords& out) = 0;
    // Lines of the program's own after the final count.
    virtual void report_step(const LogFileNames&) {}
};

// What the command line chose for a run.
struct RewriteChoices {
    BackupControl backup = BackupControl::simple;
    // The log is read and the steps run on it, and nothing is made.
    bool dry_run = false;
};

// One whole run on the first command-line argument (none: the usage line).
// A log that a step refuses, or that another run or program has in hand,
// leaves every file as it was; so do I/O failures, which throw LogError.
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
