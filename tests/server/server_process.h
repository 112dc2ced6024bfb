/*
 * Runs the server executable as a child process and talks to it over loopback, so a test meets the
 * same process, files and sockets as an operator or a game. ServerProcess picks its ports and
 * writes the configuration on construction; Start then launches the process, and the log it
 * appends to is what later waits read. TestGame wraps a network client whose callbacks collect
 * calls and disconnect reasons, and its waits poll that client through Pump(). Fetch does the same
 * for HTTP by running DeliverDownloads. These waits go through WaitFor, which gives up at a time
 * limit.
 */
#pragma once
// A real skirmish-server process in a temporary folder, on free local ports, and games that talk
// to it through the engine's network client.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/http.h"
#include "engine/net/peer.h"
#include "tests/engine/config/temp_dir.h"

extern char** environ;

namespace server_test {

using namespace std::chrono_literals;

// A port that nothing on this machine listens on at the moment (TCP or UDP).
inline std::uint16_t FreePort(int type) {
    int fd = ::socket(AF_INET, type, 0);
    // The port stays zero from the braces, which asks the kernel to pick a free one; getsockname
    // then reads back its choice. TCP and UDP ports are separate spaces, so the answer holds for
    // the given socket type alone.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A file that does not exist gives an empty string. CountReady relies on this, because there is no
// log before the first start.
inline std::string ReadWhole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `until` every few milliseconds, with `step` before each try, until it holds or time is up.
inline bool WaitFor(const std::function<bool()>& until, std::chrono::milliseconds limit = 5s,
                    const std::function<void()>& step = {}) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (step) step();
        if (until()) return true;
        std::this_thread::sleep_for(2ms);
    }
    // One more try after the deadline, so a condition that came true during the last sleep still
    // counts and a zero limit still tests once.
    if (step) step();
    return until();
}

// Returns posix_spawn's result: 0 on success, otherwise an error number, and then `pid` must not
// be used. The first argument is the path of the program; PATH is not searched.
inline int Spawn(const std::vector<std::string>& args, const std::filesystem::path& out, pid_t& pid) {
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, which outlive the call; the list must end with
    // a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending keeps the lines of earlier runs when a server is restarted on the same log.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The actions run in the order they were added, so stream 1 must already be the file when it
    // is copied onto stream 2.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Owns one child process at a time. `pid_` is 0 when there is nothing to reap, and the folder,
// ports and configuration stay the same across Stop or Kill and another Start.
class ServerProcess {
  public:
    // `peerKeys`: further lines of the [peer] table.
    explicit ServerProcess(const std::string& peerKeys = "") : peerKeys_(peerKeys) { ChoosePorts(); }
    ~ServerProcess() {
        // The test matters beyond tidiness: kill with pid 0 would signal the caller's whole
        // process group.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the process and waits for its "ready" line.
    bool Start() {
        // The log may hold ready lines of earlier runs, so a second start has to see the count go
        // from 1 to 2 and not just find a line.
        std::size_t readyBefore = CountReady();
        if (Spawn({SKIRMISH_SERVER_EXE, "--config", configFile_.string()}, LogFile(), pid_) != 0)
            return false;
        // Exited() in the condition ends the wait at once when the server dies during start-up,
        // and the second check turns that into a failure.
        return WaitFor([&] { return CountReady() > readyBefore || Exited(); }, 10s) && !Exited();
    }
    // SIGTERM; the exit status, or -1 when it did not stop within `limit`.
    int Stop(std::chrono::milliseconds limit = 5s) {
        ::kill(pid_, SIGTERM);
        int status = -1;
        bool gone = WaitFor(
            [&] {
                // WNOHANG gives 0 while the process still runs; once it gives the pid, the process
                // is reaped and `status` is filled.
                pid_t r = ::waitpid(pid_, &status, WNOHANG);
                return r == pid_;
            },
            limit);
        // `pid_` is kept here so that the destructor can still kill and reap the process.
        if (!gone) return -1;
        pid_ = 0;
        // An end by signal is reported as a shell does: SIGTERM is 15, so a server that did not
        // handle it gives 143, while a clean stop gives its own exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    bool Exited() {
        int status = 0;
        // The process is reaped by this call, so its pid is dropped at once; the system may give
        // the number to another process. The answer is also true before the first start.
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = 0;
        return pid_ == 0;
    }

    // The operator's command line; its output (both streams) in `out`.
    int Command(const std::vector<std::string>& args, std::string* out = nullptr) const {
        std::vector<std::string> full = {SKIRMISH_SERVER_EXE, "--config", configFile_.string()};
        full.insert(full.end(), args.begin(), args.end());
        std::filesystem::path outFile = dir_ / "command.out";
        // Spawn appends, so without this the output of an earlier command would come back too.
        std::filesystem::remove(outFile);
        pid_t pid = 0;
        if (Spawn(full, outFile, pid) != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (out) *out = ReadWhole(outFile);
        // An end by signal gives -1 here, the same as a failed spawn.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
    }
    std::string FolderUrl(const std::string& name) const { return Url("/RZ服务器文件/" + name); }
    std::uint16_t peerPort() const { return peerPort_; }
    std::uint16_t httpPort() const { return httpPort_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    std::filesystem::path FilesDir() const { return dir_ / "files"; }
    std::string File(const std::string& name) const { return ReadWhole(FilesDir() / name); }
    void SetFile(const std::string& name, const std::string& text) const {
        dir_.Write("files/" + name, text);
    }
    std::filesystem::path LogFile() const { return dir_ / "server.log"; }
    std::string Log() const { return ReadWhole(LogFile()); }
    // Waits until the log holds `fragment`.
    bool LogHas(const std::string& fragment, std::chrono::milliseconds limit = 3s) const {
        return WaitFor([&] { return Log().find(fragment) != std::string::npos; }, limit);
    }

  private:
    void ChoosePorts() {
        httpPort_ = FreePort(SOCK_STREAM);
        peerPort_ = FreePort(SOCK_DGRAM);
        // The extra keys come last because TOML assigns a key to the table header above it, which
        // here is [peer].
        std::string config = "[http]\nport = " + std::to_string(httpPort_) +
                             "\n[peer]\nport = " + std::to_string(peerPort_) + "\n" + peerKeys_;
        configFile_ = dir_.Write("server.toml", config);
    }
    std::size_t CountReady() const {
        std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(" ready: "); at != std::string::npos;
             at = log.find(" ready: ", at + 1))
            ++n;
        return n;
    }

    // Members are destroyed after the destructor's body, so the process is gone before its folder
    // object is.
    testing_support::TempDir dir_;
    std::string peerKeys_;
    std::filesystem::path configFile_;
    std::uint16_t httpPort_ = 0;
    std::uint16_t peerPort_ = 0;
    pid_t pid_ = 0;
};

// A game's end of the session, with everything it received.
class TestGame {
  public:
    // Both callbacks keep `this`, so the object must stay where it was built and not be copied or
    // moved.
    explicit TestGame(engine::net::PeerOptions options = {}) : client(options) {
        client.OnCall([this](const engine::net::RemoteCall& c) { calls.push_back(c); });
        client.OnDisconnected([this](const std::string& why) { lost.push_back(why); });
    }

    bool Connect(std::uint16_t port, const std::string& device) {
        if (!client.Connect("127.0.0.1", port, device)) return false;
        // The wait ends on any state other than Connecting, so a refusal is noticed without using
        // up the 8 seconds; the second check tells it from success.
        return WaitFor([&] { return client.State() != engine::net::PeerState::Connecting; }, 8s, Pump()) &&
               client.State() == engine::net::PeerState::Connected;
    }
    std::function<void()> Pump() {
        return [this] { client.Poll(); };
    }
    // Waits for a call of that name; the first one that came is returned and removed.
    std::optional<engine::net::RemoteCall> Take(const std::string& name,
                                                std::chrono::milliseconds limit = 3s) {
        std::optional<engine::net::RemoteCall> found;
        WaitFor(
            [&] {
                for (auto it = calls.begin(); it != calls.end(); ++it) {
                    if (it->name != name) continue;
                    // Copied before the erase, which invalidates the iterator. Calls with other
                    // names stay in the list in their order for a later Take.
                    found = *it;
                    calls.erase(it);
                    return true;
                }
                return false;
            },
            limit, Pump());
        return found;
    }
    // Polls for a while, keeping what arrives.
    void Settle(std::chrono::milliseconds time = 300ms) {
        // The condition never holds, so the full time is spent polling.
        WaitFor([] { return false; }, time, Pump());
    }

    engine::net::PeerClient client;
    std::vector<engine::net::RemoteCall> calls;
    std::vector<std::string> lost;
};

// Fetches one address, polling the frame loop's delivery step until it is done.
inline engine::net::Download Fetch(const std::string& url, engine::net::HttpOptions options = {}) {
    // After 30 seconds the download is returned even when unfinished, so a caller that cares has
    // to check done().
    engine::net::Download d = engine::net::HttpGet(url, options);
    WaitFor([&] { return d.done(); }, 30s, [] { engine::net::DeliverDownloads(); });
    return d;
}

}  // namespace server_test
