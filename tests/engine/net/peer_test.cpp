/*
 * Drives PeerClient over real ENet traffic against a fake server on the loopback address, covering
 * the handshake, named calls, refusals, time-outs and lost connections. The usual course is that
 * Connect starts the attempt, the client sends a Hello, the server answers with a Welcome, and
 * Call and Delivery messages may follow. Both ends have to be serviced at the same time, so the
 * test thread runs FakeServer while a second thread polls the client through Harness. The results
 * gathered in Harness are read after that thread is joined, which is why they need no lock.
 */
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/peer.h"
#include "engine/net/wire.h"

using namespace engine::net;
using namespace std::chrono_literals;

namespace {

// A stand-in for the server, on a free local UDP port, that behaves as each test needs.
class FakeServer {
  public:
    FakeServer() {
        enet_initialize();
        ENetAddress a{};
        enet_address_set_host(&a, "127.0.0.1");
        // Port 0 lets the system choose a free one; ENet stores the chosen port in the host's
        // address, from where it is read below.
        a.port = 0;
        // Room for 4 peers and one channel, with 0 for both bandwidths, meaning no limit.
        host_ = enet_host_create(&a, 4, 1, 0, 0);
        port_ = host_->address.port;
    }
    ~FakeServer() { enet_host_destroy(host_); }

    // Runs the host for `time`; `onMessage` sees each decoded packet with its sender.
    void Run(std::chrono::milliseconds time,
             const std::function<void(ENetPeer*, const Message&)>& onMessage = {}) {
        auto end = std::chrono::steady_clock::now() + time;
        ENetEvent ev;
        while (std::chrono::steady_clock::now() < end) {
            // Waits up to 1 ms for an event, so the loop notices its deadline soon after it
            // passes. A result of 0 or below means there is no event to look at, and ev must not
            // be read then.
            if (enet_host_service(host_, &ev, 1) <= 0) continue;
            // Remembers the newest connection so that a test can send to it or drop it after Run
            // has returned. It stays null until a Run has seen a client connect.
            if (ev.type == ENET_EVENT_TYPE_CONNECT) last_ = ev.peer;
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
            DecodeResult r = Decode({ev.packet->data, ev.packet->dataLength});
            // ENet hands ownership of a received packet to the caller. It is freed before the
            // handler runs, so a decoded message must not point into the packet's bytes.
            enet_packet_destroy(ev.packet);
            if (r.message && onMessage) onMessage(ev.peer, *r.message);
        }
    }
    void Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes) {
        // Without a no-allocate flag ENet copies the bytes, so the vector may be a temporary. The
        // flush puts the packet on the wire at once; otherwise it would sit in the queue until the
        // next Run.
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    std::uint16_t port() const { return port_; }
    ENetPeer* last() const { return last_; }

  private:
    ENetHost* host_ = nullptr;
    ENetPeer* last_ = nullptr;
    std::uint16_t port_ = 0;
};

// Runs the fake server on this thread while the client polls on another.
struct Harness {
    // Short limits, so that the tests that expect a time-out see it within their 1500 ms of
    // polling.
    PeerClient client{PeerOptions{1.0f, 2.0f}};
    std::vector<RemoteCall> calls;
    std::vector<std::string> lost;
    bool connected = false;

    Harness() {
        client.OnConnected([this] { connected = true; });
        client.OnCall([this](const RemoteCall& c) { calls.push_back(c); });
        // Each notice is appended, not overwritten, so a test can check that a session ends with
        // exactly one.
        client.OnDisconnected([this](const std::string& why) { lost.push_back(why); });
    }
    // Use the client from one thread at a time: tests connect first, then leave it to the poller
    // until the join.
    void PollFor(std::chrono::milliseconds time) {
        auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
    }
};

// This function hides the message type of the same name inside this namespace, hence the full
// qualification in the body. Messages other than a Hello are ignored, so it can be called for
// whatever arrives.
void Welcome(FakeServer& s, ENetPeer* p, const Message& m) {
    if (std::holds_alternative<Hello>(m)) s.Send(p, Encode(engine::net::Welcome{}));
}

TEST(PeerClient, HandshakesAndDeliversCallsWithTheServerFlag) {
    FakeServer server;
    Harness h;
    std::string device;
    ASSERT_TRUE(h.client.Connect("127.0.0.1", server.port(), "861234567890123"));
    EXPECT_EQ(h.client.State(), PeerState::Connecting);
    // The poller covers both server runs of 300 ms each: the first completes the handshake, the
    // second leaves time for the two deliveries to arrive.
    std::thread poller([&] { h.PollFor(600ms); });
    server.Run(300ms, [&](ENetPeer* p, const Message& m) {
        if (const auto* hello = std::get_if<Hello>(&m)) device = hello->deviceId;
        Welcome(server, p, m);
    });
    // last() is set by now because the Run above saw the client connect.
    server.Send(server.last(), Encode(Delivery{true, "UpdateNum", {std::int32_t{42}}}));
    server.Send(server.last(), Encode(Delivery{false, "ShowRedHelp", {std::string("公告"), 6.66f}}));
    server.Run(300ms);
    poller.join();
    EXPECT_EQ(device, "861234567890123");
    EXPECT_TRUE(h.connected);
    EXPECT_EQ(h.client.State(), PeerState::Connected);
    ASSERT_EQ(h.calls.size(), 2u);
    EXPECT_EQ(h.calls[0].name, "UpdateNum");
    EXPECT_TRUE(h.calls[0].fromServer);
    EXPECT_EQ(std::get<std::int32_t>(h.calls[0].args[0]), 42);
    EXPECT_FALSE(h.calls[1].fromServer);
}

TEST(PeerClient, SendsNamedCallsOnlyOnceConnected) {
    FakeServer server;
    Harness h;
    EXPECT_FALSE(h.client.Send(Target::Server, "CDKuse", {std::string("a"), std::string("b")}));
    ASSERT_TRUE(h.client.Connect("127.0.0.1", server.port(), "861234567890123"));
    std::vector<Call> got;
    std::thread poller([&] {
        // Gives the handshake time to finish before sending. The sends happen on this same thread,
        // between two polling spells, so they never overlap with Poll.
        h.PollFor(300ms);
        EXPECT_TRUE(h.client.Send(Target::All, "ShowRedHelp", {std::string("x"), 6.66f}));
        EXPECT_FALSE(h.client.Send(Target::Server, "bad name", {}));
        // One byte over the text limit. This and the name with a space must be refused by Send
        // itself, so of the three attempts the server receives just the first.
        EXPECT_FALSE(h.client.Send(Target::Server, "SaveITEM", {std::string(kMaxTextArgBytes + 1, 'x')}));
        h.PollFor(300ms);
    });
    // Lasts 700 ms against the client's 600, so the server is still listening when the last
    // packets leave.
    server.Run(700ms, [&](ENetPeer* p, const Message& m) {
        Welcome(server, p, m);
        if (const auto* c = std::get_if<Call>(&m)) got.push_back(*c);
    });
    poller.join();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ShowRedHelp");
    EXPECT_EQ(got[0].target, Target::All);
}

TEST(PeerClient, ADeadServerEndsInFailureWithinTheTimeout) {
    Harness h;
    std::uint16_t port = 0;
    {
        FakeServer gone;  // the port was in use a moment ago and nothing listens now
        port = gone.port();
    }
    auto start = std::chrono::steady_clock::now();
    // Connect succeeds even though nobody listens, since UDP cannot tell at this point. The
    // failure has to surface later, while polling.
    ASSERT_TRUE(h.client.Connect("127.0.0.1", port, "861234567890123"));
    h.PollFor(1500ms);
    EXPECT_EQ(h.client.State(), PeerState::Disconnected);
    ASSERT_EQ(h.lost.size(), 1u);
    EXPECT_FALSE(h.client.LastError().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(PeerClient, AServerThatAcceptsAndNeverAnswersTimesOut) {
    FakeServer server;
    Harness h;
    ASSERT_TRUE(h.client.Connect("127.0.0.1", server.port(), "861234567890123"));
    std::thread poller([&] { h.PollFor(1500ms); });
    // An ENet connection alone is not a session: with no Welcome the client has to give up by
    // itself and say that there was no answer.
    server.Run(1600ms);  // accepts the connection, never welcomes
    poller.join();
    EXPECT_EQ(h.client.State(), PeerState::Disconnected);
    ASSERT_EQ(h.lost.size(), 1u);
    EXPECT_NE(h.lost[0].find("no answer"), std::string::npos) << h.lost[0];
}

TEST(PeerClient, AServerThatGoesAwayMidSessionGivesTheDisconnectionNotice) {
    Harness h;
    auto server = std::make_unique<FakeServer>();
    ASSERT_TRUE(h.client.Connect("127.0.0.1", server->port(), "861234567890123"));
    std::thread poller([&] { h.PollFor(600ms); });
    server->Run(300ms, [&](ENetPeer* p, const Message& m) { Welcome(*server, p, m); });
    // This only queues the disconnect; the Run that follows sends it and services the exchange.
    enet_peer_disconnect(server->last(), 0);
    server->Run(200ms);
    poller.join();
    EXPECT_TRUE(h.connected);
    EXPECT_EQ(h.client.State(), PeerState::Disconnected);
    ASSERT_EQ(h.lost.size(), 1u);
    EXPECT_NE(h.lost[0].find("lost"), std::string::npos) << h.lost[0];
}

TEST(PeerClient, GarbageOrARefusalFromTheServerEndsTheSession) {
    struct Case {
        std::vector<std::uint8_t> answer;
        const char* expected;
    };
    // Three replies to the Hello that must each end the session: bytes that do not decode, a
    // Refuse whose text is to reach the user's notice, and a valid Delivery that comes before any
    // Welcome.
    std::vector<Case> cases = {
        {{0xDE, 0xAD, 0xBE, 0xEF}, "bad message"},
        {Encode(Refuse{"protocol version 1 is not supported"}), "protocol version 1 is not supported"},
        {Encode(Delivery{true, "UpdateNum", {}}), "before the handshake"},
    };
    for (const Case& c : cases) {
        // A fresh server and client for each case, so that notices from one do not count in the
        // next.
        FakeServer server;
        Harness h;
        ASSERT_TRUE(h.client.Connect("127.0.0.1", server.port(), "861234567890123"));
        std::thread poller([&] { h.PollFor(500ms); });
        server.Run(400ms, [&](ENetPeer* p, const Message& m) {
            if (std::holds_alternative<Hello>(m)) server.Send(p, c.answer);
        });
        poller.join();
        EXPECT_EQ(h.client.State(), PeerState::Disconnected);
        ASSERT_EQ(h.lost.size(), 1u);
        EXPECT_NE(h.lost[0].find(c.expected), std::string::npos) << h.lost[0];
    }
}

TEST(PeerClient, AnUnknownHostFailsAtOnce) {
    Harness h;
    // The .invalid domain is reserved and never resolves, so the lookup fails wherever the test
    // runs. Unlike a silent server, this is reported by Connect's return value.
    EXPECT_FALSE(h.client.Connect("no-such-host.invalid", 25000, "861234567890123"));
    EXPECT_EQ(h.client.State(), PeerState::Disconnected);
    EXPECT_NE(h.client.LastError().find("unknown host"), std::string::npos);
}

}  // namespace
