/*
 * Builds the server's parts, connects them, opens the three listeners and then runs one loop until
 * a signal sets the stop flag. Each round serves game events first and then the waiting operator
 * requests, so calls and commands run in turn on the same thread and never overlap. A part that
 * cannot start ends the run with exit code 1.
 */
#include "server/server.h"

#include <csignal>
#include <ctime>

#include "server/codes.h"
#include "server/control.h"
#include "server/files.h"
#include "server/game_calls.h"
#include "server/http_host.h"
#include "server/operator_commands.h"
#include "server/peer_host.h"
#include "server/server_log.h"

namespace server {

namespace {

// A signal handler may write this type, and volatile makes the loop read it again each round.
volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) {
    gStop = 1;
}

void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Without this, writing to a connection the other side has closed would end the process; now
    // the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
}

// With no slash, npos + 1 wraps to 0 and the whole string is returned.
std::string LastPiece(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

int Fail(const std::string& what) {
    LogLine("cannot start: " + what);
    return 1;
}

// The values are matched by position, so their order must follow the fields of PeerLimits.
PeerLimits LimitsOf(const ServerConfig& c) {
    return PeerLimits{c.maxPeers, c.handshakeTimeoutSeconds, c.callsPerSecond, c.callBurst, c.rateStrikes};
}

// Every request taken gets its reply set after its command has run.
void AnswerOperator(ControlServer& control, OperatorCommands& commands) {
    for (auto& request : control.Take()) request->reply.set_value(commands.Run(request->args));
}

}  // namespace

int RunServer(const ServerConfig& config) {
    InstallSignals();
    std::string error;
    FilesFolder files(config.filesDir, LastPiece(config.statePath), LastPiece(config.versionPath));
    if (!files.EnsureDefaults(error)) return Fail(error);
    std::unique_ptr<CodeStore> codes = CodeStore::Open(config.codesDatabase, error);
    if (!codes) return Fail(error);

    PeerHost peers(LimitsOf(config), LogLine);
    GameCalls calls(files, *codes, peers, static_cast<std::size_t>(config.rankingHistory), LogLine,
                    [] { return std::time(nullptr); });
    // `calls` needs `peers` to be built and `peers` needs `calls` to handle a call, so the link is
    // made here, before the endpoint starts.
    peers.OnCall([&calls](const Session& s, const engine::net::Call& c) { return calls.Handle(s, c); });
    OperatorCommands commands(calls, peers, *codes, files, LogLine);
    HttpHost http(files, ServedFiles(config.folder, config.statePath, config.versionPath), LogLine);
    ControlServer control(LogLine);

    if (!peers.Start(config.peerBind, config.peerPort, error)) return Fail(error);
    if (!http.Start(config.httpBind, config.httpPort, error)) return Fail(error);
    if (!control.Start(config.controlSocket, error)) return Fail(error);
    LogLine("ready: files " + config.filesDir.string() + ", http " + config.httpBind + ":" +
            std::to_string(config.httpPort) + ", peers " + config.peerBind + ":" +
            std::to_string(config.peerPort) + ", control " + config.controlSocket.string());

    // With no game traffic, an operator request or a stop signal waits about this long at most.
    constexpr int kServiceWaitMs = 10;
    while (gStop == 0) {
        peers.Service(kServiceWaitMs);
        AnswerOperator(control, commands);
    }

    LogLine("stopping");
    control.Stop();
    http.Stop();
    peers.Stop();
    LogLine("stopped");
    return 0;
}

}  // namespace server
