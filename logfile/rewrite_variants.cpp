/*
 * Constant rows that let one shared rewrite loop serve three programs. The input sizes set how
 * many bytes are taken as the header and where each record ends; the output layout comes from the
 * program's steps, so no size for it stands here. Progress texts end in a carriage return, so the
 * next line overwrites them, while final counts end in a newline and stay.
 */
#include "rewrite_variants.hpp"

#include "log_v7.hpp"
#include "log_v8.hpp"

namespace logfile {

// The count shown is of the records before the one at hand, so the first progress line comes
// before record 1 and shows 0.
const RewriteVariant lift_variant{
    .banner_before_argument = nullptr,
    .banner_after_argument = nullptr,
    .upper_case_base_name = false,
    .log_extension = ".bin",
    .new_extension = ".new",
    .old_extension = ".old",
    .input_header_size = header_v7_size,
    .input_record_size = record_v7_size,
    .input_open_failure = {"Unable to open ", ""},
    .output_open_failure = {"Unable to open ", ""},
    .progress = {"", " calls read\r"},
    .progress_count = ProgressCount::records_before_this_one,
    .final_count = {"", " calls read\n"},
    .final_count_stream = Stream::standard_error,
    .report_replacement = true,
};

// Takes version 8 sizes as input, where lift_variant takes version 7.
const RewriteVariant sink_variant{
    .banner_before_argument = "SINK Version 1.01\n",
    .banner_after_argument = nullptr,
    .upper_case_base_name = false,
    .log_extension = ".bin",
    .new_extension = ".new",
    .old_extension = ".old",
    .input_header_size = header_v8_size,
    .input_record_size = record_v8_size,
    .input_open_failure = {"Unable to open ", ""},
    .output_open_failure = {"Unable to open ", ""},
    .progress = {"", " calls read\r"},
    .progress_count = ProgressCount::records_before_this_one,
    .final_count = {"", " calls read\n"},
    .final_count_stream = Stream::standard_error,
    .report_replacement = true,
};

// The count includes the record at hand, so the first progress line comes before record 100 and
// shows 100; a log of 99 records shows only its final count.
const RewriteVariant ownpurge_variant{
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

} // namespace logfile
