// skirmish-server holding 1,000 connected games, with one score announcement a second passed on to
// all of them (and, for comparison, none). The server runs as its own process; its CPU time and
// resident memory are read from /proc. Each iteration is one second of wall time.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/wire.h"

extern char** environ;

namespace fs = std::filesystem;
namespace net = engine::net;

namespace {

constexpr int kGames = 1000;

// Binding with port 0 makes the kernel pick an unused port, and getsockname reads back which one
// it was. The socket is closed again so that the server can bind that number itself. TCP and UDP
// ports are separate spaces, so `type` has to match the use: SOCK_DGRAM for the ENet port,
// SOCK_STREAM for the HTTP one.
std::uint16_t FreePort(int type) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The server process in a temporary folder.
class Server {
  public:
    Server() {
        // mkdtemp replaces the X's in place, so it needs a writable buffer and not a literal.
        std::string pattern = (fs::temp_directory_path() / "skirmish-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        port = FreePort(SOCK_DGRAM);
        std::ofstream(dir_ / "server.toml") << "[http]\nport = " << FreePort(SOCK_STREAM)
                                            << "\n[peer]\nport = " << port << "\nmax_peers = 2000\n";
        std::string config = (dir_ / "server.toml").string();
        std::string log = (dir_ / "server.log").string();
        // posix_spawn takes non-const pointers and a null-terminated list. `config` is a named
        // string so that its buffer outlives the spawn call.
        char* argv[] = {const_cast<char*>(SKIRMISH_SERVER_EXE), const_cast<char*>("--config"), config.data(),
                        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2, the server's standard error, goes to the log file that Ready() polls.
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // Waits at most 500 sleeps of 10 ms, about 5 seconds, and stops as soon as the log shows
        // the ready line.
        for (int i = 0; i < 500 && !Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Server() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        // waitpid has returned by now, so the server no longer uses its config and log here.
        fs::remove_all(dir_);
    }
    bool Ready() const {
        std::ifstream in(dir_ / "server.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str().find(" ready: ") != std::string::npos;
    }
    // User plus system CPU seconds so far.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(in, line);
        // The second field of the stat line is the command name in parentheses, which may itself
        // hold spaces. Parsing therefore starts after the last ')' and the space behind it, where
        // field 3 begins; this is why the loop counts from 3.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        // Both fields are in clock ticks: at 100 ticks a second, 200 user and 50 system ticks give
        // 2.5 seconds.
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    double ResidentMiB() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        // The VmRSS line gives kB. stod skips the blanks before the number and stops at the unit,
        // so 20480 kB returns 20.0. Without such a line the result is 0.
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }

    pid_t pid = 0;
    std::uint16_t port = 0;

  private:
    fs::path dir_;
};

// 1,000 games on one ENet host, each through the handshake.
class Games {
  public:
    explicit Games(std::uint16_t port) {
        enet_initialize();
        // The null address makes a host that only connects out. It has one peer slot per game and
        // one channel, and the two zeros leave bandwidth unlimited.
        host_ = enet_host_create(nullptr, kGames, 1, 0, 0);
        ENetAddress a{};
        enet_address_set_host(&a, "127.0.0.1");
        a.port = port;
        // enet_host_connect only starts a connection. The handshakes advance inside Service(), so
        // the loop below keeps calling it until every game is welcomed or 60 seconds have passed.
        for (int i = 0; i < kGames; ++i) peers_.push_back(enet_host_connect(host_, &a, 1, 0));
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (welcomed < kGames && std::chrono::steady_clock::now() < end) Service(10);
    }
    ~Games() {
        // The immediate form notifies the server and resets the peer without waiting for an event,
        // so no further Service() call is needed. It must come before the host is destroyed,
        // because the peers live inside the host.
        for (ENetPeer* p : peers_) enet_peer_disconnect_now(p, 0);
        enet_host_destroy(host_);
    }

    void Service(int ms) {
        ENetEvent ev;
        // Only this call may wait, for up to `ms`; the loop then drains the events already queued
        // without waiting.
        int got = enet_host_service(host_, &ev, static_cast<enet_uint32>(ms));
        while (got > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                // The peer's slot number makes each device string distinct: slot 7 gives
                // "861000000000007".
                std::string device = "86" + std::to_string(1000000000000 + (ev.peer - host_->peers));
                Send(ev.peer, net::Hello{net::kProtocolVersion, device});
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                Count(ev.packet);
                // A received packet belongs to the receiver, so it is freed here once Count() has
                // read it.
                enet_packet_destroy(ev.packet);
            }
            got = enet_host_check_events(host_, &ev);
        }
    }
    // Keeps every game's connection serviced for `seconds` of wall time.
    void RunFor(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) Service(1);
    }
    // Senders take turns by `n`, wrapping at the number of peers, and `n` also makes each text
    // different.
    void Announce(int n) {
        std::string text = "公告：恭喜玩家 玩家" + std::to_string(n) + " 杀敌 12 获得排行榜第 1 名！";
        Send(peers_[static_cast<std::size_t>(n) % peers_.size()],
             net::Call{net::Target::All, "ShowRedHelp", {text, 6.66f}});
    }

    int welcomed = 0;
    long long announcements = 0;

  private:
    void Send(ENetPeer* p, const net::Message& m) {
        std::vector<std::uint8_t> bytes = net::Encode(m);
        // Without the no-allocate flag ENet copies the bytes, so the vector may go at the end of
        // this call. Reliable delivery keeps packet loss from lowering the counts.
        enet_peer_send(p, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    void Count(ENetPacket* packet) {
        auto r = net::Decode({packet->data, packet->dataLength});
        if (!r.message) return;
        if (std::holds_alternative<net::Welcome>(*r.message)) ++welcomed;
        if (std::holds_alternative<net::Delivery>(*r.message)) ++announcements;
    }

    ENetHost* host_ = nullptr;
    std::vector<ENetPeer*> peers_;
};

void BM_ServerHoldingGames(benchmark::State& state) {
    const bool announce = state.range(0) != 0;
    Server server;
    double rssEmpty = server.ResidentMiB();
    // Declared after the server, so it is destroyed first and disconnects while the server is
    // still running.
    Games games(server.port);
    if (games.welcomed < kGames) {
        state.SkipWithError("not every game was welcomed");
        return;
    }
    games.RunFor(1.0);  // let the handshakes settle
    // Both baselines are taken after the settling second, which keeps the handshakes out of the
    // CPU and delivery figures.
    double cpuStart = server.CpuSeconds();
    long long deliveredStart = games.announcements;
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (announce) games.Announce(n++);
        games.RunFor(1.0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Each iteration lasts about one second, so the iteration count serves as the elapsed seconds.
    // Over 10 iterations, 0.25 s of CPU time reads as 2.5 %, where 100 % is one core fully busy.
    double seconds = static_cast<double>(state.iterations());
    state.counters["games"] = games.welcomed;
    state.counters["server_cpu_%"] = 100.0 * (server.CpuSeconds() - cpuStart) / seconds;
    state.counters["server_rss_MiB"] = server.ResidentMiB();
    state.counters["server_rss_empty_MiB"] = rssEmpty;
    state.counters["delivered_per_s"] = static_cast<double>(games.announcements - deliveredStart) / seconds;
}
// Argument 1 runs with announcements and 0 without. The fixed count keeps each measured run to
// about ten seconds.
BENCHMARK(BM_ServerHoldingGames)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
