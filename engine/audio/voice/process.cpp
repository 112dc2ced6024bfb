/*
 * Finds programs and runs one of them many times in parallel, capturing what each run writes to
 * standard output. RunCaptured keeps up to a set number of children alive: Spawn starts one with
 * its output on a pipe, a poll loop drains the pipes, and Finish closes the pipe, reaps the child
 * and records the outcome. Results keep the order of the requests, whatever order the children end
 * in. A Child holds a process and a descriptor with no destructor to release them, so each must go
 * through Finish exactly once.
 */
#include "engine/audio/voice/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace engine::audio {
namespace {

// index is the run's place in the results, needed because active shrinks and shifts. tooBig lets
// Finish name the real reason for a kill.
struct Child {
    size_t index;
    pid_t pid;
    int fd;
    bool tooBig = false;
};

bool IsExecutableFile(const std::filesystem::path& p) {
    struct stat st {};
    // Directories usually pass the execute check as well, hence the test for a regular file.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Everything the child needs is prepared before fork: after it only async-signal-safe
// calls are made.
struct Argv {
    std::vector<std::string> storage;
    std::vector<char*> pointers;
    Argv(const std::filesystem::path& program, const std::vector<std::string>& args) {
        storage.push_back(program.string());
        storage.insert(storage.end(), args.begin(), args.end());
        // Pointers are taken once storage is complete; growing it later could move the strings and
        // leave them dangling.
        for (std::string& s : storage) pointers.push_back(s.data());
        // execv finds the end of the arguments by this null.
        pointers.push_back(nullptr);
    }
};

// Returns the child with the read end of its pipe, or nothing with the reason in error. The parent
// closes its copy of the write end, since end of file arrives only when no writer remains.
std::optional<Child> Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                           size_t index, std::string* error) {
    Argv argv(program, args);
    int pipeFds[2];
    // Close-on-exec keeps these descriptors out of other programs started meanwhile; a leaked
    // write end would hold back end of file. The copy made by dup2 doesn't inherit the flag, so
    // standard output survives exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (devNull >= 0) ::close(devNull);
        return std::nullopt;
    }
    // Reaching _exit means exec failed, and the run then reports "exit status 127". _exit skips
    // the exit handlers and stream flushing that belong to the parent.
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::execv(argv.pointers[0], argv.pointers.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (devNull >= 0) ::close(devNull);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    // The read end is non-blocking, so draining one child can't stall the others.
    return Child{index, pid, pipeFds[0]};
}

void Finish(Child& child, CapturedRun& run, bool killed) {
    ::close(child.fd);
    // The kill must precede the wait, which would otherwise last as long as the child does.
    if (killed) ::kill(child.pid, SIGKILL);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Our own reasons are tested before the status, which would merely say "killed by signal 9".
    if (killed) {
        run.error = "timed out";
    } else if (child.tooBig) {
        run.error = "output too large";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.ok = true;
    } else if (WIFEXITED(status)) {
        run.error = "exit status " + std::to_string(WEXITSTATUS(status));
    } else {
        run.error = "killed by signal " + std::to_string(WTERMSIG(status));
    }
}

}  // namespace

std::optional<std::filesystem::path> FindExecutable(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // A name with a slash is taken as a path and PATH is not searched, as in a shell.
    if (name.find('/') != std::string_view::npos) {
        std::filesystem::path p{std::string(name)};
        return IsExecutableFile(p) ? std::optional(p) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        // Empty entries are skipped, so "/a::/b" searches /a and /b and not the current directory.
        if (dir.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(std::string(dir)) / std::string(name);
        if (IsExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::vector<CapturedRun> RunCaptured(const std::filesystem::path& program,
                                     const std::vector<std::vector<std::string>>& runs, int parallel,
                                     double timeoutSeconds, size_t maxOutputBytes) {
    std::vector<CapturedRun> results(runs.size());
    std::vector<Child> active;
    const size_t width = static_cast<size_t>(std::max(parallel, 1));
    // One deadline covers the whole batch, including runs that have yet to start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    size_t next = 0;

    while (next < runs.size() || !active.empty()) {
        while (next < runs.size() && active.size() < width) {
            std::string error;
            if (auto child = Spawn(program, runs[next], next, &error))
                active.push_back(*child);
            else
                results[next].error = error;
            ++next;
        }
        // Reached when the last starts failed and nothing is running; polling an empty set would
        // just sleep until the deadline.
        if (active.empty()) continue;

        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            for (Child& c : active) Finish(c, results[c.index], true);
            active.clear();
            for (; next < runs.size(); ++next) results[next].error = "timed out";
            break;
        }
        // Conversion to milliseconds truncates, so 0.4 ms left would give 0 and spin; adding one
        // makes it 1.
        const int waitMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1);

        std::vector<pollfd> fds;
        // Built in the order of active, so fds[i] belongs to active[i].
        for (const Child& c : active) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) break;

        // Backwards, so erasing a finished child shifts only entries already visited.
        for (size_t i = fds.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = active[i];
            CapturedRun& run = results[c.index];
            uint8_t buffer[16384];
            bool closed = false;
            for (;;) {
                const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
                if (n > 0) {
                    // Tested before appending, so the stored output can't pass the limit, though
                    // it may equal it. With a limit of 20000, two full reads keep the first 16384
                    // bytes and stop the child at the second.
                    if (run.output.size() + static_cast<size_t>(n) > maxOutputBytes) {
                        c.tooBig = true;
                        closed = true;
                        ::kill(c.pid, SIGKILL);
                        break;
                    }
                    run.output.insert(run.output.end(), buffer, buffer + n);
                    continue;
                }
                if (n == 0) closed = true;
                if (n < 0 && errno == EINTR) continue;
                break;  // EAGAIN: wait for more
            }
            if (closed) {
                Finish(c, run, false);
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    // poll failed hard: do not leave children behind
    for (Child& c : active) Finish(c, results[c.index], true);
    // After a timeout next is already at the end, so this marks runs left over when poll fails.
    for (; next < runs.size(); ++next) results[next].error = "not run";
    return results;
}

}  // namespace engine::audio
