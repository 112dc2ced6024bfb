/*
 * Runs the ENet host that games connect to and keeps one Session per live connection. Service
 * drives it all: a connect creates the session, a valid Hello marks it welcomed, and calls after
 * that pass a rate limit before they reach onCall_. sessions_ owns the Session while ENet's
 * peer->data points at it, so both links are cut together whenever a session ends. No lock guards
 * this state, so Service and the send methods belong on one thread.
 */
#include "server/peer_host.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/net/enet_init.h"

namespace server {

namespace net = engine::net;

namespace {

// In bytes. The refusal text in HandleHello names the same 64 and must change with it.
constexpr std::size_t kLongestDeviceId = 64;
// How long ENet waits on a game that stops answering before it counts as gone.
constexpr enet_uint32 kLostTimeoutMs = 10000;

std::string AddressText(const ENetAddress& a) {
    char host[64] = "?";
    enet_address_get_host_ip(&a, host, sizeof host);
    return std::string(host) + ":" + std::to_string(a.port);
}

// Device identifiers are stored behind a comma in the nickname registry, so one holding a comma
// would break the split there. Bytes above 0x7F pass, so non-ASCII text is allowed.
bool IsDeviceId(const std::string& id) {
    if (id.empty() || id.size() > kLongestDeviceId) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7F && c != ',' && c != '*';
    });
}

// ENet copies the bytes into the packet, so the local buffer may go away on return.
ENetPacket* MakePacket(const net::Message& m) {
    std::vector<std::uint8_t> bytes = net::Encode(m);
    return enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
}

std::string Who(const Session& s) {
    std::string who = "peer " + std::to_string(s.id) + " " + s.address;
    if (!s.deviceId.empty()) who += " device " + s.deviceId;
    return who;
}

}  // namespace

PeerHost::PeerHost(PeerLimits limits, LogFn log) : limits_(limits), log_(std::move(log)) {}

PeerHost::~PeerHost() {
    Stop();
}

// A steady clock, so setting the system time neither expires handshakes nor refills call tokens.
double PeerHost::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool PeerHost::Start(const std::string& bind, std::uint16_t port, std::string& error) {
    if (!net::EnsureEnet()) {
        error = "ENet did not start";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, bind.c_str()) != 0) {
        error = "unknown peer bind address " + bind;
        return false;
    }
    address.port = port;
    // One channel, which is why sends use channel 0; the two zeros leave bandwidth unlimited.
    host_ = enet_host_create(&address, static_cast<std::size_t>(limits_.maxPeers), 1, 0, 0);
    if (host_ == nullptr) {
        error = "cannot listen for games on " + bind + ":" + std::to_string(port);
        return false;
    }
    return true;
}

void PeerHost::Stop() {
    if (host_ == nullptr) return;
    for (auto& [id, s] : sessions_) enet_peer_disconnect(s->peer, 0);
    // Sends the queued disconnect notices now, because destroying the host would discard them.
    enet_host_flush(host_);
    enet_host_destroy(host_);
    host_ = nullptr;
    sessions_.clear();
    welcomed_ = 0;
}

void PeerHost::Service(int timeoutMs) {
    if (host_ == nullptr) return;
    ENetEvent ev;
    // Waits up to timeoutMs for the first event only; the loop then takes those already queued
    // without waiting.
    int waited = enet_host_service(host_, &ev, static_cast<enet_uint32>(timeoutMs));
    while (waited > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                HandleConnect(ev.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                auto* s = static_cast<Session*>(ev.peer->data);
                // The pointer is null once Close or Refuse has let the session go. Late messages
                // are then dropped, but their packets still have to be destroyed.
                if (s != nullptr) HandleReceive(*s, ev.packet->data, ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                HandleDisconnect(ev.peer);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        waited = enet_host_check_events(host_, &ev);
    }
    DropLateHandshakes();
    enet_host_flush(host_);
}

void PeerHost::HandleConnect(ENetPeer* peer) {
    auto s = std::make_unique<Session>();
    s->id = nextId_++;
    s->address = AddressText(peer->address);
    s->connectedAt = Now();
    s->tokens = limits_.callBurst;
    s->tokensAt = s->connectedAt;
    s->peer = peer;
    // The raw pointer stays valid when the unique_ptr moves into the map, as the Session itself
    // does not move.
    peer->data = s.get();
    // 0 keeps ENet's default retry limit; equal minimum and maximum make the cut-off the same 10 s
    // in either case.
    enet_peer_timeout(peer, 0, kLostTimeoutMs, kLostTimeoutMs);
    log_(Who(*s) + " connected");
    sessions_[s->id] = std::move(s);
}

void PeerHost::HandleReceive(Session& s, const std::uint8_t* data, std::size_t size) {
    net::DecodeResult r = net::Decode({data, size});
    if (!r.message) {
        // Close destroys s, so nothing may touch it afterwards. The same holds after Refuse.
        Close(s.id, "malformed message: " + r.error);
        return;
    }
    if (const auto* hello = std::get_if<net::Hello>(&*r.message)) {
        HandleHello(s, *hello);
    } else if (const auto* call = std::get_if<net::Call>(&*r.message)) {
        HandleCall(s, *call);
    } else {
        Close(s.id, "a game may send only Hello and calls");
    }
}

void PeerHost::HandleHello(Session& s, const net::Hello& hello) {
    if (s.welcomed) {
        Close(s.id, "a second handshake");
        return;
    }
    if (hello.version != net::kProtocolVersion) {
        Refuse(s, "protocol version " + std::to_string(hello.version) +
                      " is not supported; this server speaks " + std::to_string(net::kProtocolVersion));
        return;
    }
    if (!IsDeviceId(hello.deviceId)) {
        Refuse(s, "the device identifier must be 1 to 64 visible characters without , or *");
        return;
    }
    s.deviceId = hello.deviceId;
    s.welcomed = true;
    // Forget takes this back for a welcomed session, which keeps Count right without a walk over
    // the map.
    ++welcomed_;
    enet_peer_send(s.peer, 0, MakePacket(net::Welcome{}));
    log_(Who(s) + " welcomed");
}

bool PeerHost::TakeToken(Session& s) {
    double now = Now();
    // Tokens grow with the time passed, up to the burst size. At 2 calls per second, an empty
    // bucket allows the next call after half a second.
    s.tokens = std::min<double>(limits_.callBurst, s.tokens + (now - s.tokensAt) * limits_.callsPerSecond);
    s.tokensAt = now;
    if (s.tokens < 1.0) return false;
    s.tokens -= 1.0;
    return true;
}

void PeerHost::HandleCall(Session& s, const net::Call& call) {
    if (!s.welcomed) {
        Close(s.id, "a call before the handshake");
        return;
    }
    if (!TakeToken(s)) {
        log_(Who(s) + " call " + call.name + " dropped: too many calls");
        // Strikes are not lowered here by calls that pass, so dropped calls add up over the
        // session.
        if (++s.strikes >= limits_.rateStrikes) Close(s.id, "too many calls");
        return;
    }
    if (onCall_ && !onCall_(s, call)) Close(s.id, "bad arguments for " + call.name);
}

void PeerHost::HandleDisconnect(ENetPeer* peer) {
    auto* s = static_cast<Session*>(peer->data);
    // Null when this side ended the session first; it has been logged and forgotten by then.
    if (s == nullptr) return;
    log_(Who(*s) + " disconnected");
    peer->data = nullptr;
    s->peer = nullptr;
    Forget(*s);
}

void PeerHost::DropLateHandshakes() {
    double now = Now();
    // The ids are gathered first because Close erases from sessions_, which would break the loop
    // over it.
    std::vector<SessionId> late;
    for (auto& [id, s] : sessions_)
        if (!s->welcomed && now - s->connectedAt > limits_.handshakeTimeoutSeconds) late.push_back(id);
    for (SessionId id : late) Close(id, "no handshake in time");
}

void PeerHost::Refuse(Session& s, const std::string& reason) {
    log_(Who(s) + " refused: " + reason);
    enet_peer_send(s.peer, 0, MakePacket(net::Refuse{reason}));
    // Disconnects after queued packets have gone out, so the game still receives the reason.
    enet_peer_disconnect_later(s.peer, 0);
    s.peer->data = nullptr;
    Forget(s);
}

void PeerHost::Close(SessionId id, const std::string& reason) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    Session& s = *it->second;
    log_(Who(s) + " closed: " + reason);
    enet_peer_send(s.peer, 0, MakePacket(net::Refuse{reason}));
    enet_peer_disconnect_later(s.peer, 0);
    // Cut before Forget frees the Session, or later events for this peer would follow a dangling
    // pointer.
    s.peer->data = nullptr;
    Forget(s);
}

void PeerHost::Forget(Session& s) {
    if (s.welcomed) --welcomed_;
    sessions_.erase(s.id);
}

void PeerHost::SendTo(SessionId id, const net::Delivery& delivery) {
    auto it = sessions_.find(id);
    if (it == sessions_.end() || !it->second->welcomed) return;
    enet_peer_send(it->second->peer, 0, MakePacket(delivery));
}

void PeerHost::SendToAll(const net::Delivery& delivery) {
    // One packet is shared by all receivers; ENet counts the references and frees it after the
    // last use.
    ENetPacket* packet = MakePacket(delivery);
    bool sent = false;
    for (auto& [id, s] : sessions_) {
        if (!s->welcomed) continue;
        if (enet_peer_send(s->peer, 0, packet) == 0) sent = true;
    }
    // If no peer queued the packet, ENet holds no reference to it and it must be freed here.
    if (!sent) enet_packet_destroy(packet);
}

std::size_t PeerHost::Count() const {
    return welcomed_;
}

}  // namespace server
