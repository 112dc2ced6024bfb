#pragma once
// The peer endpoint: games connect over ENet, say Hello with their protocol version and device
// identifier, and then make calls. This class owns the sessions: the handshake (another version
// is refused with a reason), its timeout, the per-game rate of calls, closing a game that sends
// a message the wire format does not allow, and sending to one game or to all. What a call does
// is the handler's job. One thread: Service() runs the endpoint's events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/wire.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace server {

using SessionId = std::uint32_t;

struct PeerLimits {
    int maxPeers = 2000;
    double handshakeTimeoutSeconds = 5.0;
    double callsPerSecond = 5.0;
    int callBurst = 20;
    int rateStrikes = 50;
};

struct Session {
    SessionId id = 0;
    std::string address;
    std::string deviceId;
    bool welcomed = false;
    double connectedAt = 0;
    double tokens = 0;
    double tokensAt = 0;
    int strikes = 0;
    ENetPeer* peer = nullptr;
};

class PeerHost {
  public:
    using LogFn = std::function<void(const std::string&)>;
    // Returns false when the call's arguments are not what its name needs; the game is closed.
    using CallFn = std::function<bool(const Session&, const engine::net::Call&)>;

    PeerHost(PeerLimits limits, LogFn log);
    ~PeerHost();
    PeerHost(const PeerHost&) = delete;
    PeerHost& operator=(const PeerHost&) = delete;

    void OnCall(CallFn fn) { onCall_ = std::move(fn); }
    bool Start(const std::string& bind, std::uint16_t port, std::string& error);
    // Handles what arrived, waiting at most `timeoutMs` for the first event.
    void Service(int timeoutMs);
    // Says goodbye to every game and closes the endpoint.
    void Stop();

    void SendTo(SessionId id, const engine::net::Delivery& delivery);
    void SendToAll(const engine::net::Delivery& delivery);
    void Close(SessionId id, const std::string& reason);
    // Games past their handshake.
    std::size_t Count() const;

  private:
    void HandleConnect(ENetPeer* peer);
    void HandleReceive(Session& s, const std::uint8_t* data, std::size_t size);
    void HandleHello(Session& s, const engine::net::Hello& hello);
    void HandleCall(Session& s, const engine::net::Call& call);
    void HandleDisconnect(ENetPeer* peer);
    bool TakeToken(Session& s);
    void DropLateHandshakes();
    void Refuse(Session& s, const std::string& reason);
    void Forget(Session& s);
    double Now() const;

    PeerLimits limits_;
    LogFn log_;
    CallFn onCall_;
    ENetHost* host_ = nullptr;
    SessionId nextId_ = 1;
    std::unordered_map<SessionId, std::unique_ptr<Session>> sessions_;
    std::size_t welcomed_ = 0;
};

}  // namespace server
