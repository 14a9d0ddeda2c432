// The built programs run as a user runs them.
#include "process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

// Starts built programs in child processes with pipes on their outputs. run_program feeds the
// input and drains both outputs in one poll loop, then reaps the program; Started leaves the
// outputs unread until stop collects them. A child exits with 126 when a checked step before execv
// fails and with 127 when execv does. The folder changes before execv, so a relative program path
// is looked up from the new one. run_program ignores SIGPIPE for the whole test process, which
// later children inherit; Started's child puts the default back.
constexpr uid_t nobody = 65534;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + " failed");
}

} // namespace

// A copy of a program that any user may run: the checkout, and so the
// built program, may lie in a folder that only its owner can enter.
class ReachableCopy {
public:
    explicit ReachableCopy(const std::string& program)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zqprog.XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        dir_ = pattern;
        path_ = (dir_ / std::filesystem::path(program).filename()).string();
        std::filesystem::copy_file(program, path_);
        // mkdtemp makes the folder with mode 0700, which would keep other users out.
        std::filesystem::permissions(dir_, std::filesystem::perms(0755));
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~ReachableCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options)
{
    std::optional<ReachableCopy> copy;
    // Only root can change to another user, so without root the option has no effect and the
    // program runs in place.
    if (options.unprivileged && ::geteuid() == 0)
        copy.emplace(program);
    const std::string& run = copy ? copy->path() : program;
    int in[2], out[2], err[2];
    // O_CLOEXEC closes the child's spare pipe ends at execv. A write end of in left open there
    // would keep the program from ever seeing the end of its input.
    check(::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0, "pipe");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(options.one_stream ? out[1] : err[1], 2);
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0)
            ::_exit(126);
        if (options.file_size_limit) {
            rlimit limit{*options.file_size_limit, *options.file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(126);
        }
        // Done after the dup2 calls. The original write ends close at execv, so the parent then
        // reads end of file from both pipes.
        if (options.closed_output) {
            ::close(1);
            ::close(2);
        }
        ::alarm(20);
        // setuid comes last: once the process is no longer root, it may not change its groups.
        if (options.unprivileged && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(126);
        ::execv(run.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);

    RunResult result;
    std::size_t written = 0;
    int to_child = in[1];
    if (options.input.empty()) {
        ::close(to_child);
        to_child = -1;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // Both outputs are watched while input is written; reading one to its end first would stall as
    // soon as the program filled the other pipe.
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {to_child, POLLOUT, 0}};
    int open_outputs = 2;
    while (open_outputs > 0) {
        if (::poll(fds, to_child >= 0 ? 3 : 2, -1) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[65536];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll skips an entry whose fd is -1, so a finished output can stay in the array.
                fds[i].fd = -1;
                --open_outputs;
            }
        }
        if (to_child >= 0 && fds[2].revents != 0) {
            ssize_t n = ::write(to_child, options.input.data() + written, options.input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            // A write fails with EPIPE when the program has closed its input, and the rest is then
            // dropped. Closing after the last byte gives the program its end of file.
            if (n <= 0 || written == options.input.size()) {
                ::close(to_child);
                to_child = -1;
            }
        }
    }
    // The outputs can end before the input is used up; a program still waiting on standard input
    // needs this close to see its end.
    if (to_child >= 0)
        ::close(to_child);

    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0)
        check(errno == EINTR, "waitpid");
    // exit(3) gives status 3 and signal 0; a hang ended by the alarm gives status -1 and signal
    // SIGALRM.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return result;
}

Started::Started(const std::string& program, const std::vector<std::string>& args, const std::string& cwd)
{
    int out[2], err[2];
    check(::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0, "pipe");
    // Small pipes fill after a few lines.
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    ::fcntl(err[1], F_SETPIPE_SZ, 4096);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::signal(SIGPIPE, SIG_DFL);
        const rlimit no_core{0, 0}; // SIGQUIT and SIGXCPU would leave one in the folder
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::alarm(20);
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

Started::~Started()
{
    // Still positive only when stop has not reaped the program; waitpid after the kill leaves no
    // zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        ::close(out_);
    ::close(err_);
}

bool Started::wait_until_full(int which)
{
    const int fd = which == 1 ? out_ : err_;
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    // 2000 rounds of 5 ms give up after about 10 seconds, half of the child's alarm.
    for (int i = 0; i < 2000; ++i) {
        int queued = 0;
        if (::ioctl(fd, FIONREAD, &queued) == 0 && queued >= capacity)
            return true;
        ::usleep(5000);
    }
    return false;
}

void Started::close_output()
{
    ::close(out_);
    out_ = -1;
}

// Meant for one call per object: it reaps the program and sets pid_ to -1, and kill with -1 would
// signal every process the caller may reach. The pipes stay open until the destructor.
RunResult Started::stop(int sig, int times)
{
    for (int i = 0; i < times; ++i)
        ::kill(pid_, sig);
    // Both pipes at once: a program that goes on writes to either.
    RunResult result;
    std::vector<pollfd> open;
    for (int fd : {out_, err_}) {
        if (fd >= 0)
            open.push_back({fd, POLLIN, 0});
    }
    while (!open.empty()) {
        check(::poll(open.data(), open.size(), -1) >= 0 || errno == EINTR, "poll");
        // Counting down keeps the indices still to come valid when erase removes entry k.
        for (std::size_t k = open.size(); k-- > 0;) {
            if (open[k].revents == 0)
                continue;
            char buf[65536];
            const ssize_t n = ::read(open[k].fd, buf, sizeof buf);
            if (n > 0)
                (open[k].fd == out_ ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            else
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    int wstatus = 0;
    while (::waitpid(pid_, &wstatus, 0) < 0)
        check(errno == EINTR, "waitpid");
    pid_ = -1;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return result;
}

} // namespace testing_support
