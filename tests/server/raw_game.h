#pragma once
// A game that speaks ENet directly, so that a test can send what no honest game would.
#include <enet/enet.h>

#include <chrono>
#include <optional>
#include <vector>

#include "engine/net/wire.h"

namespace server_test {

class RawGame {
  public:
    RawGame() {
        enet_initialize();
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    }
    ~RawGame() {
        if (peer_ != nullptr && !disconnected) enet_peer_disconnect_now(peer_, 0);
        enet_host_destroy(host_);
    }

    bool Connect(std::uint16_t port) {
        ENetAddress a{};
        enet_address_set_host(&a, "127.0.0.1");
        a.port = port;
        peer_ = enet_host_connect(host_, &a, 1, 0);
        ENetEvent ev;
        return enet_host_service(host_, &ev, 3000) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT;
    }
    void SendBytes(const std::vector<std::uint8_t>& bytes) {
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    void Send(const engine::net::Message& m) { SendBytes(engine::net::Encode(m)); }
    // Connects and completes the handshake.
    bool Join(std::uint16_t port, const std::string& device) {
        if (!Connect(port)) return false;
        Send(engine::net::Hello{engine::net::kProtocolVersion, device});
        auto m = Next();
        return m && std::holds_alternative<engine::net::Welcome>(*m);
    }
    // The next message from the server within `ms`, or nullopt (also when the server hung up).
    std::optional<engine::net::Message> Next(int ms = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ENetEvent ev;
        while (std::chrono::steady_clock::now() < end && !disconnected) {
            if (enet_host_service(host_, &ev, 5) <= 0) continue;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
            auto r = engine::net::Decode({ev.packet->data, ev.packet->dataLength});
            enet_packet_destroy(ev.packet);
            if (r.message) return r.message;
        }
        return std::nullopt;
    }
    // Waits until the server has hung up.
    bool WaitHangUp(int ms = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!disconnected && std::chrono::steady_clock::now() < end) Next(50);
        return disconnected;
    }

    bool disconnected = false;

  private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

}  // namespace server_test
