// Programs run on a pseudo-terminal.
#include "terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "fs.hpp"
#include "process.hpp"

namespace testing_support {

// Runs programs on a terminal of 24 rows by 80 columns in two ways: run_on_terminal gives them a
// bare pseudo-terminal and returns the raw output, while run_in_tmux lets tmux draw the screen and
// returns its rows. Both look for a prompt before they type. run_on_terminal sends the reply
// exactly as given, so the caller adds any line end; run_in_tmux presses Enter itself.
TerminalRun run_on_terminal(const std::string& program, const std::string& cwd, const std::string& prompt,
                            const std::string& reply, const std::vector<std::string>& args,
                            const std::vector<std::string>& env)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string slave_name = ::ptsname(master);
    winsize size{24, 80, 0, 0};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        // setsid has left the child without a controlling terminal, which TIOCSCTTY requires
        // before it can make the slave one.
        int slave = ::open(slave_name.c_str(), O_RDWR);
        if (slave < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0 || ::ioctl(slave, TIOCSWINSZ, &size) != 0)
            ::_exit(126);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::setenv("TERM", "xterm", 1);
        ::unsetenv("NO_COLOR");
        // Applied after the two settings above, so entries can override them. "NO_COLOR=1" splits
        // at 8 into name and value; "TERM" alone removes the variable.
        for (const std::string& e : env) {
            const std::size_t eq = e.find('=');
            if (eq == std::string::npos)
                ::unsetenv(e.c_str());
            else
                ::setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    TerminalRun run;
    bool typed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) < 0 && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() > deadline)
            break;
        if (p.revents == 0)
            continue;
        char buf[4096];
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break; // EIO: the program and its terminal are gone
        run.output.append(buf, static_cast<std::size_t>(n));
        // Searched in all output so far, because a prompt can arrive split over two reads. typed
        // keeps the reply from being sent again.
        if (!typed && run.output.find(prompt) != std::string::npos) {
            typed = true;
            if (::write(master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
                break;
        }
    }
    ::close(master);
    // The close above hangs up the terminal, which sends SIGHUP to a program still running at the
    // deadline; unless it handles the signal, that ends it and waitpid returns.
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return run;
}

namespace {

// Looks tmux up by hand because run_program uses execv, which does not search PATH.
std::string tmux_path()
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::filesystem::path candidate = std::filesystem::path(dir) / "tmux";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    throw std::runtime_error("tmux is not installed; the terminal tests need it");
}

std::string shell_quoted(const std::string& s)
{
    std::string out = "'";
    // A quote cannot stand inside single quotes, so it's becomes 'it'\''s'.
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

PaneRun run_in_tmux(const std::string& program, const std::string& cwd, const std::string& prompt,
                    const std::vector<std::string>& replies)
{
    const std::string tmux = tmux_path();
    TempDir work;
    const std::string socket = work / "tmux.sock";
    const std::string status_file = work / "status";
    auto tmux_run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"-S", socket});
        return run_program(tmux, args);
    };
    // -e keeps colour sequences in the text and -N trailing spaces, so a prompt is found only
    // where no colour changes inside it.
    auto capture = [&] { return tmux_run({"capture-pane", "-t", "zq", "-p", "-e", "-N"}).out; };
    auto wait_for = [&](auto done) {
        // Gives up without an error after 200 waits of 50 ms, about 10 seconds plus the time done
        // takes.
        for (int i = 0; i < 200 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };

    // After the program, a word of the shell's own shows the colours it is left with.
    const std::string command = "cd " + shell_quoted(cwd) + " && " + shell_quoted(program) + "; echo $? > " +
        shell_quoted(status_file) + "; printf shell; sleep 60";
    RunResult started = tmux_run({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "24", "-s", "zq",
                                  "sh", "-c", command});
    if (started.status != 0)
        throw std::runtime_error("tmux did not start: " + started.err);
    auto prompts_shown = [&] {
        std::string screen = capture();
        std::size_t n = 0;
        for (std::size_t at = screen.find(prompt); at != std::string::npos; at = screen.find(prompt, at + 1))
            ++n;
        return n;
    };
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const std::string& reply = replies[i];
        // The count covers prompts still on the screen: reply 0 waits for one, reply 1 for two.
        wait_for([&] { return prompts_shown() > i; });
        // -l types the reply as plain text; without it a reply such as Enter would be taken as a
        // key name.
        tmux_run({"send-keys", "-t", "zq", "-l", reply});
        tmux_run({"send-keys", "-t", "zq", "Enter"});
    }
    // The shell prints its word after writing the status, so waiting for both keeps stoi from
    // meeting a file still empty.
    wait_for([&] { return exists(status_file) && capture().find("shell") != std::string::npos; });

    PaneRun run;
    std::istringstream rows(capture());
    for (std::string row; std::getline(rows, row);)
        run.rows.push_back(row);
    if (exists(status_file))
        run.status = std::stoi(read_file(status_file));
    // Ends the server on the private socket, and the pane with it, before work removes the folder.
    tmux_run({"kill-server"});
    return run;
}

} // namespace testing_support
