// A program's shell run in this process, its streams on files.
#include "in_process.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>


namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Runs a tool's main function inside the test process with descriptors 0 to 2 and the current
// folder switched for the call, then puts them back and returns the status and what was written.
// These are process-wide, so no other thread may print or use relative paths meanwhile. The output
// files lie beside dir, not in it, and contents reads them back.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

InProcess run_in(const std::string& dir, logfile::Tool& tool, const logfile::ToolInfo& info,
                 std::vector<std::string> args, const std::string& input)
{
    const std::string out_name = dir + ".out", err_name = dir + ".err";
    // Text the test itself has buffered must leave before the switch, or it would land in the
    // tool's output file.
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved[3] = {::dup(0), ::dup(1), ::dup(2)};
    const int in = ::open(input.empty() ? "/dev/null" : (dir + "/" + input).c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(in);
    ::close(out);
    ::close(err);
    const fs::path here = fs::current_path();
    fs::current_path(dir);

    // Inserted before pointers are taken, since argv points into these strings and an insert can
    // move them.
    args.insert(args.begin(), info.name);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = logfile::tool_main(static_cast<int>(args.size()), argv.data(), info, tool);

    std::fflush(stdout);
    std::fflush(stderr);
    fs::current_path(here);
    for (int fd = 0; fd < 3; ++fd) {
        ::dup2(saved[fd], fd);
        ::close(saved[fd]);
    }
    // Read after the return to here, so a relative dir still leads to the same files.
    InProcess r{status, contents(out_name), contents(err_name)};
    fs::remove(out_name);
    fs::remove(err_name);
    return r;
}

} // namespace testing_support
