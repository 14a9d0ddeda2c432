// The run shared by the programs that rewrite a log in place: read the log,
// write a new one beside it through the program's steps, then replace the
// log and keep the old one as a backup.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "bytes.hpp"
#include "console.hpp"
#include "log_names.hpp"
#include "outcome.hpp"

namespace logfile {

struct ToolInfo;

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
    bool refused_log_leaves_new_file; // an empty NAME.NEW when the header step refuses the log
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

// What a program does to the header and the records. A step gets a block
// for the duration of the call and returns the block to be written.
class RewriteSteps {
public:
    virtual ~RewriteSteps() = default;
    // The output header, or nothing when the step refuses the log; the step
    // has then printed why.
    virtual std::optional<Bytes> header_step(Bytes header, const LogFileNames& names) = 0;
    // The output record, or nothing when the record is dropped.
    virtual std::optional<Bytes> record_step(Bytes record) = 0;
    // Lines of the program's own after the final count.
    virtual void report_step(const LogFileNames&) {}
};

// One whole run on the first command-line argument (none: the usage line).
// I/O failures throw LogError; the log and its backup are then untouched.
Outcome run_log_rewrite(const std::optional<std::string>& argument, const RewriteVariant& variant,
                        RewriteSteps& steps);

} // namespace logfile
