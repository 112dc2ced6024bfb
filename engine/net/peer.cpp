/*
 * Runs client sessions with the game server over ENet, driven by polling. Connect opens a host and
 * starts the connection; Service then drains ENet's events, answers the transport's connect event
 * with a Hello, and moves to Connected once a matching Welcome arrives. Sessions that break go
 * through Fail, which closes first and notifies last, while Close alone is silent. Callbacks run
 * inside Service and may close or reopen the session, so its loop compares a generation counter
 * before taking the next event.
 */
#include "engine/net/peer.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/net/enet_init.h"

namespace engine::net {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t kChannels = 1;

// The pointers own nothing: a client adds itself in its constructor and removes itself in its
// destructor.
std::vector<PeerClient*>& LiveClients() {
    static std::vector<PeerClient*> clients;
    return clients;
}

Clock::duration Seconds(float s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(s));
}

std::string SecondsText(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
    return buf;
}

bool SendPacket(ENetHost* host, ENetPeer* peer, const Message& message) {
    std::vector<std::uint8_t> bytes = Encode(message);
    // The bounds on single arguments do not bound their sum: two texts of 40 KiB each pass the 60
    // KiB limit, yet together they exceed the 64 KiB packet.
    if (bytes.size() > kMaxPacketBytes) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) return false;
    // ENet takes ownership of the packet only when the send succeeds, so a failed send has to
    // destroy it here.
    if (enet_peer_send(peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    // Puts the packet on the wire now instead of at the next Poll.
    enet_host_flush(host);
    return true;
}

// Encode checks nothing and writes the argument count into a single byte, so a call has to be
// screened before it gets there.
bool ArgsWithinBounds(const std::string& name, const std::vector<Arg>& args) {
    if (!IsCallName(name) || args.size() > kMaxArgs) return false;
    for (const Arg& a : args) {
        const auto* s = std::get_if<std::string>(&a);
        if (s != nullptr && (s->size() > kMaxTextArgBytes || !IsUtf8(*s))) return false;
    }
    return true;
}

}  // namespace

struct PeerClient::Impl {
    PeerOptions options;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    PeerState state = PeerState::Disconnected;
    Clock::time_point handshakeDeadline;
    std::string deviceId;
    std::string lastError;
    // Counts sessions, so that a callback that reconnects stops the loop over the old one.
    unsigned generation = 0;
    std::function<void()> onConnected;
    std::function<void(const RemoteCall&)> onCall;
    std::function<void(const std::string&)> onDisconnected;

    ~Impl() { Close(); }

    // The peer's memory belongs to the host, so the peer is disconnected before the host is
    // destroyed. Null pointers are skipped, which lets this run again on a closed session.
    void Close() {
        if (peer != nullptr) enet_peer_disconnect_now(peer, 0);
        if (host != nullptr) enet_host_destroy(host);
        peer = nullptr;
        host = nullptr;
        state = PeerState::Disconnected;
        ++generation;
    }

    // Notes whether a session was open before Close resets the state. The callback comes last
    // because it may call Connect, which must find the old session fully closed and may clear or
    // replace lastError.
    void Fail(const std::string& reason) {
        bool wasOpen = state != PeerState::Disconnected;
        Close();
        lastError = reason;
        if (wasOpen && onDisconnected) onDisconnected(reason);
    }

    // Only the transport is up at this point; the state stays Connecting until the server's
    // Welcome is handled.
    void HandleConnect() {
        if (!SendPacket(host, peer, Hello{kProtocolVersion, deviceId})) Fail("cannot send the handshake");
    }

    void HandleMessage(const Message& m) {
        if (const auto* w = std::get_if<Welcome>(&m)) {
            // A second Welcome in an open session fails here too, since the state is then no
            // longer Connecting.
            if (state != PeerState::Connecting || w->version != kProtocolVersion) {
                Fail("unexpected welcome from the server");
                return;
            }
            state = PeerState::Connected;
            if (onConnected) onConnected();
        } else if (const auto* r = std::get_if<Refuse>(&m)) {
            Fail("refused by the server: " + r->reason);
        } else if (const auto* d = std::get_if<Delivery>(&m)) {
            if (state != PeerState::Connected) {
                Fail("call from the server before the handshake");
                return;
            }
            if (onCall) onCall(RemoteCall{d->name, d->args, d->fromServer});
        } else {
            Fail("message of the wrong kind from the server");
        }
    }

    void HandleReceive(ENetPacket* packet) {
        DecodeResult r = Decode({packet->data, packet->dataLength});
        // The decoded message holds its own copies of all texts, so the packet can go before the
        // early return and before callbacks run.
        enet_packet_destroy(packet);
        if (!r.message) {
            Fail("bad message from the server: " + r.error);
            return;
        }
        HandleMessage(*r.message);
    }

    void HandleDisconnect() {
        peer = nullptr;  // ENet has already let go of it
        // Still Connecting means that no Welcome came, even if the transport itself had connected.
        if (state == PeerState::Connecting)
            Fail("no connection to the server");
        else
            Fail("connection to the server lost");
    }

    void Service() {
        unsigned session = generation;
        ENetEvent ev;
        // The zero timeout makes ENet return at once when no event is waiting, so a frame never
        // blocks here. Host and generation are tested first because the previous event's callback
        // may have destroyed the host or started another session.
        while (host != nullptr && session == generation && enet_host_service(host, &ev, 0) > 0) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    HandleConnect();
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    HandleReceive(ev.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    HandleDisconnect();
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        // Checked after the events are drained, so a Welcome that is already waiting wins over a
        // deadline that has just passed.
        if (host != nullptr && session == generation && state == PeerState::Connecting &&
            Clock::now() >= handshakeDeadline)
            Fail("no answer from the server within " + SecondsText(options.connectTimeoutSeconds) + " s");
    }
};

PeerClient::PeerClient(PeerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    LiveClients().push_back(this);
}

PeerClient::~PeerClient() {
    std::erase(LiveClients(), this);
}

bool PeerClient::Connect(const std::string& host, std::uint16_t port, const std::string& deviceId) {
    // Failures below only set lastError and return false; OnDisconnected is not called, because
    // the state has not left Disconnected yet.
    impl_->Close();
    impl_->lastError.clear();
    if (!EnsureEnet()) {
        impl_->lastError = "the network layer did not start";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        impl_->lastError = "unknown host " + host;
        return false;
    }
    address.port = port;
    // A null address creates a host that accepts no connections; it has room for one peer, and the
    // two zeros leave bandwidth unlimited.
    impl_->host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (impl_->host == nullptr) {
        impl_->lastError = "cannot open a network socket";
        return false;
    }
    impl_->peer = enet_host_connect(impl_->host, &address, kChannels, 0);
    if (impl_->peer == nullptr) {
        impl_->Close();
        impl_->lastError = "cannot start a connection";
        return false;
    }
    auto lostMs = static_cast<enet_uint32>(impl_->options.lostTimeoutSeconds * 1000.0f);
    // Zero keeps ENet's default retry limit. With minimum and maximum equal, the time alone
    // decides: 10.0 seconds gives 10000 ms for both.
    enet_peer_timeout(impl_->peer, 0, lostMs, lostMs);
    impl_->deviceId = deviceId;
    impl_->state = PeerState::Connecting;
    impl_->handshakeDeadline = Clock::now() + Seconds(impl_->options.connectTimeoutSeconds);
    return true;
}

void PeerClient::Disconnect() {
    impl_->Close();
}

PeerState PeerClient::State() const {
    return impl_->state;
}

const std::string& PeerClient::LastError() const {
    return impl_->lastError;
}

bool PeerClient::Send(Target target, const std::string& name, std::vector<Arg> args) {
    if (impl_->state != PeerState::Connected || !ArgsWithinBounds(name, args)) return false;
    return SendPacket(impl_->host, impl_->peer, Call{target, name, std::move(args)});
}

void PeerClient::OnConnected(std::function<void()> fn) {
    impl_->onConnected = std::move(fn);
}

void PeerClient::OnCall(std::function<void(const RemoteCall&)> fn) {
    impl_->onCall = std::move(fn);
}

void PeerClient::OnDisconnected(std::function<void(const std::string&)> fn) {
    impl_->onDisconnected = std::move(fn);
}

void PeerClient::Poll() {
    impl_->Service();
}

void PollPeerClients() {
    // Iterates over a copy, since a callback may create or destroy clients and change the live
    // list. Each pointer is looked up again before use, so a client destroyed meanwhile is
    // skipped; one created meanwhile waits for the next call.
    std::vector<PeerClient*> clients = LiveClients();
    for (PeerClient* c : clients)
        if (std::find(LiveClients().begin(), LiveClients().end(), c) != LiveClients().end()) c->Poll();
}

}  // namespace engine::net
