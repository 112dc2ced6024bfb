#pragma once
// HTTP GET of a text on a background thread, finished between frames on the main thread.
//
//   engine::net::Download d = engine::net::HttpGet("http://host:8080/RZ服务器文件/日排行榜.txt");
//   co_await d;                      // in a resumable task; or poll d.done() once per frame
//   if (d.ok()) use(d.text());
//
// A download becomes done() only when the frame loop's net step (DeliverDownloads) hands it over,
// never in the middle of a frame. Each one ends in exactly one outcome: the body (status 2xx),
// the server's status, a timeout, a refused or failed connection, or a body over the size limit.
// Addresses may hold non-ASCII paths; they are percent-encoded on the way out.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/task.h"

namespace engine::net {

enum class HttpOutcome {
    Pending,     // not handed over yet
    Ok,          // a 2xx answer; text() is its body
    HttpStatus,  // the server answered with another status; status() says which
    Timeout,     // no connection or no answer in time
    Refused,     // nothing listens there, or the host is unreachable
    TooLarge,    // the body passed the size limit
    BadAddress,  // not an "http://host[:port]/path" address
    Failed,      // the connection broke off in another way
};

const char* HttpOutcomeName(HttpOutcome outcome);

struct HttpOptions {
    float connectTimeoutSeconds = 5.0f;
    // For each read, and for the whole answer from the first byte sent.
    float readTimeoutSeconds = 10.0f;
    std::size_t maxBytes = 1 << 20;
};

class Download {
  public:
    struct State;

    Download() = default;
    explicit Download(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool valid() const { return static_cast<bool>(state_); }
    // True once the frame loop has handed the result over.
    bool done() const;
    HttpOutcome outcome() const;
    bool ok() const { return outcome() == HttpOutcome::Ok; }
    // HTTP status of an answer (200, 404, ...); 0 when none came.
    int status() const;
    // The body of an Ok answer; empty otherwise (the game treats a failed fetch as empty text).
    const std::string& text() const;
    // One line that says what went wrong; empty when ok().
    const std::string& error() const;

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const;
        void await_suspend(Task::Handle h) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

  private:
    std::shared_ptr<State> state_;
};

Download HttpGet(const std::string& url, HttpOptions options = {});

// Hands finished downloads over (main thread; the engine's net step runs it once per frame).
void DeliverDownloads();
// Blocks until no download thread runs any more (shutdown, tests).
void WaitForDownloadThreads();

}  // namespace engine::net
