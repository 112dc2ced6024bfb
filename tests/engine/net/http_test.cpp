/*
 * Runs HttpGet against real servers on the loopback address and checks how each Download ends: its
 * outcome, status, text and error. An httplib server on a thread of its own plays the well-behaved
 * host, and a bare TCP socket plays hosts that stay silent or hang up early. A request makes
 * progress in the background, but its result becomes visible through DeliverDownloads, so most
 * tests start a download, pump that step with WaitDone and then look at the outcome. The coroutine
 * test pumps engine frames instead.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "engine/net/install.h"

using namespace engine::net;
using namespace std::chrono_literals;

namespace {

// Polls the delivery step until the download is handed over.
void WaitDone(Download& d, std::chrono::seconds limit = 20s) {
    // Running out of time is not reported here: the loop just ends, and the assertions after the
    // call see a download that is still pending. A steady clock keeps the limit right if the
    // system time is changed.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!d.done() && std::chrono::steady_clock::now() < end) {
        DeliverDownloads();
        std::this_thread::sleep_for(1ms);
    }
}

// A TCP socket on a free local port; what it does with connections is up to the test.
class RawListener {
  public:
    RawListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed struct leaves the port at 0, which asks the kernel for a free one.
        // getsockname then reads back the port that was chosen, so parallel test runs do not
        // collide.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    // The answering thread uses fd_, so it is joined before the socket is closed. After AnswerOnce
    // a client has to connect, or accept blocks and this join never returns. Without AnswerOnce
    // there is no thread to wait for.
    ~RawListener() {
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    // Accepts one connection, reads the request, writes `answer` and closes.
    void AnswerOnce(std::string answer) {
        // The answer is captured by value because the thread goes on after AnswerOnce has returned
        // and its parameter is gone.
        thread_ = std::thread([this, answer] {
            int c = ::accept(fd_, nullptr, nullptr);
            char buf[4096];
            // The request is taken off the socket before the close. Closing with unread data
            // pending can send a reset, and the client might then lose the partial answer the test
            // wants it to see.
            [[maybe_unused]] ssize_t n = ::read(c, buf, sizeof buf);
            [[maybe_unused]] ssize_t w = ::write(c, answer.data(), answer.size());
            ::close(c);
        });
    }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/RZ服务器文件/日排行榜.txt";
    }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

class HttpHostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.Get("/RZ服务器文件/日排行榜.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("甲,40,12\r\n乙,30,8", "text/plain; charset=utf-8");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // Binding happens here and not on the server thread, so port_ is set before a test can
        // build a URL. SetUp then waits until the server reports that it is running, which also
        // means that stop() in TearDown meets a started server.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    void TearDown() override {
        // stop() makes listen_after_bind return; joining first would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(HttpHostFixture, FetchesATextWithAChinesePath) {
    Download d = HttpGet(Url("/RZ服务器文件/日排行榜.txt"));
    WaitDone(d);
    ASSERT_TRUE(d.ok()) << d.error();
    EXPECT_EQ(d.status(), 200);
    EXPECT_EQ(d.text(), "甲,40,12\r\n乙,30,8");
}

TEST_F(HttpHostFixture, AStatusOtherThanSuccessGivesNoText) {
    Download d = HttpGet(Url("/RZ服务器文件/没有.txt"));
    WaitDone(d);
    EXPECT_EQ(d.outcome(), HttpOutcome::HttpStatus);
    EXPECT_EQ(d.status(), 404);
    EXPECT_EQ(d.text(), "");
    EXPECT_NE(d.error().find("404"), std::string::npos);
}

TEST_F(HttpHostFixture, ABodyOverTheLimitIsRefused) {
    // The body is 4096 bytes and the limit is 1024, so the download has to end as TooLarge and
    // must not hand out the part that did fit.
    Download d = HttpGet(Url("/big"), HttpOptions{2.0f, 2.0f, 1024});
    WaitDone(d);
    EXPECT_EQ(d.outcome(), HttpOutcome::TooLarge);
    EXPECT_EQ(d.text(), "");
}

TEST_F(HttpHostFixture, IsHandedOverOnlyByTheDeliveryStep) {
    Download d = HttpGet(Url("/RZ服务器文件/日排行榜.txt"));
    std::this_thread::sleep_for(300ms);  // long done on its thread
    // Although the server has had ample time to answer, the state a caller sees must not change
    // between delivery steps. One DeliverDownloads call is then enough to finish it, with no
    // polling.
    EXPECT_FALSE(d.done());
    EXPECT_EQ(d.outcome(), HttpOutcome::Pending);
    DeliverDownloads();
    EXPECT_TRUE(d.ok());
}

class Fetcher : public engine::ComponentT<Fetcher> {
  public:
    std::string got;
    // The url is taken by value so that the coroutine frame owns it. The caller passes a
    // temporary, and a reference to it would dangle once the task is suspended.
    engine::Task Run(std::string url) {
        Download d = HttpGet(url);
        co_await d;
        // Either branch leaves got non-empty, so the frame loop in the test also stops on a failed
        // download and the comparison prints the reason.
        got = d.ok() ? d.text() : "failed: " + d.error();
    }
};

TEST_F(HttpHostFixture, AResumableTaskAwaitsTheDownloadAcrossFrames) {
    engine::Engine::Reset();
    Install();
    auto* f = engine::ActiveScene().CreateGameObject("F")->AddComponent<Fetcher>();
    f->StartCoroutine(f->Run(Url("/RZ服务器文件/日排行榜.txt")));
    // DeliverDownloads is not called here: after Install the engine's own frames have to deliver
    // the result and resume the task. The 2000 rounds, each sleeping at least 1 ms, bound the wait
    // if that never happens.
    for (int i = 0; i < 2000 && f->got.empty(); ++i) {
        engine::Engine::Get().Frame(0.016f);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(f->got, "甲,40,12\r\n乙,30,8");
    engine::Engine::Reset();
}

TEST(Http, NothingListeningIsRefused) {
    // Borrows a free port from the kernel and gives it back, which yields a port number that very
    // likely has no listener.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);  // bound once, never listened on
    Download d = HttpGet("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x",
                         HttpOptions{2.0f, 2.0f, 1024});
    WaitDone(d);
    EXPECT_EQ(d.outcome(), HttpOutcome::Refused) << d.error();
}

TEST(Http, AServerThatAcceptsAndNeverAnswersTimesOut) {
    RawListener silent;  // the kernel accepts; nobody ever reads or writes
    auto start = std::chrono::steady_clock::now();
    Download d = HttpGet(silent.Url(), HttpOptions{1.0f, 0.5f, 1024});
    WaitDone(d);
    EXPECT_EQ(d.outcome(), HttpOutcome::Timeout) << d.error();
    // WaitDone alone would put up with 20 seconds; this bound shows that the short limits passed
    // in the options are the ones that ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Http, AServerThatClosesInTheMiddleFails) {
    RawListener cut;
    // The header promises 100 bytes but 9 follow before the close. A success status is not enough:
    // the short body has to count as a failure and leave the text empty.
    cut.AnswerOnce("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
    Download d = HttpGet(cut.Url(), HttpOptions{2.0f, 2.0f, 1024});
    WaitDone(d);
    EXPECT_EQ(d.outcome(), HttpOutcome::Failed) << d.error();
    EXPECT_EQ(d.text(), "");
}

TEST(Http, AnAddressThatIsNotHttpIsRefusedAtOnce) {
    for (const char* url : {"ftp://host/x", "https://127.0.0.1/x", "http://", "日排行榜.txt"}) {
        Download d = HttpGet(url);
        // A single delivery step with no waiting has to be enough, since a bad address is to be
        // turned down without any network traffic.
        DeliverDownloads();
        EXPECT_EQ(d.outcome(), HttpOutcome::BadAddress) << url;
    }
}

}  // namespace
