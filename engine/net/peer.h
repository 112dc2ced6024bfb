#pragma once
// The game's side of the peer session: one connection to the game server over ENet.
//
//   client.Connect("127.0.0.1", 25000, deviceId);   // Disconnected -> Connecting
//   ... frames ...                                   // Connecting -> Connected after the handshake
//   client.Send(Target::All, "ShowRedHelp", {text, 6.66f});
//
// Nothing happens on another thread: Poll() (the frame loop's net step calls it for every
// client) sends what is queued and delivers what arrived, so the callbacks run between frames on
// the main thread. A connection that is refused, not answered within the handshake timeout, or
// lost ends in Disconnected with the disconnection notice and a reason.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/wire.h"

namespace engine::net {

enum class PeerState { Disconnected, Connecting, Connected };

// A call delivered to this game. `fromServer` is set only by the server, for calls it made
// itself; calls that another game sent to all carry false.
struct RemoteCall {
    std::string name;
    std::vector<Arg> args;
    bool fromServer = false;
};

struct PeerOptions {
    // Time for the connection and the handshake together.
    float connectTimeoutSeconds = 5.0f;
    // Time without any answer from the server after which a session counts as lost.
    float lostTimeoutSeconds = 10.0f;
};

class PeerClient {
  public:
    explicit PeerClient(PeerOptions options = {});
    ~PeerClient();
    PeerClient(const PeerClient&) = delete;
    PeerClient& operator=(const PeerClient&) = delete;

    // Starts a connection; one that is running or open is closed first (without a notice).
    // Returns false (state stays Disconnected, LastError says why) when the host does not resolve.
    bool Connect(const std::string& host, std::uint16_t port, const std::string& deviceId);
    // Closes the session at once; no disconnection notice follows.
    void Disconnect();

    PeerState State() const;
    // Why the last connection ended or failed; empty while none did.
    const std::string& LastError() const;

    // Queues a call; false when not connected or when the call breaks the wire format's bounds.
    bool Send(Target target, const std::string& name, std::vector<Arg> args);

    void OnConnected(std::function<void()> fn);
    void OnCall(std::function<void(const RemoteCall&)> fn);
    // The session that was Connecting or Connected has ended; the text says why.
    void OnDisconnected(std::function<void(const std::string& reason)> fn);

    // Sends, receives and delivers. Main thread, once per frame.
    void Poll();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Polls every live client; the engine's net step calls it once per frame.
void PollPeerClients();

}  // namespace engine::net
