/*
 * Fetches text over plain HTTP on background threads and hands the results to the main thread. For
 * a usable address HttpGet starts a thread, where Fetch fills in the shared State before the
 * thread queues it. DeliverDownloads, to be called from the main thread, marks queued states as
 * delivered; until then a Download reports Pending and the condition of a waiting task stays
 * false. The fields of State have no lock of their own: the mutex around the queue passes them
 * from one thread to the other, so a worker must not write to a state after queueing it.
 */
#include "engine/net/http.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine::net {

struct Download::State {
    // Written by the download thread before it queues the state, read after delivery.
    HttpOutcome outcome = HttpOutcome::Pending;
    int status = 0;
    std::string text;
    std::string error;
    // Main thread only.
    bool delivered = false;
};

namespace {

using Clock = std::chrono::steady_clock;

struct Address {
    std::string origin;  // "http://host:port"
    std::string path;
};

// Accepts "http://host[:port][/path]"; anything else (https included) is refused.
std::optional<Address> ParseAddress(const std::string& url) {
    constexpr std::string_view kScheme = "http://";
    if (url.rfind(kScheme, 0) != 0) return std::nullopt;
    std::size_t hostStart = kScheme.size();
    std::size_t slash = url.find('/', hostStart);
    std::string authority =
        url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    if (authority.empty() || authority.find_first_of("@ ") != std::string::npos) return std::nullopt;
    Address a;
    a.origin = std::string(kScheme) + authority;
    a.path = slash == std::string::npos ? "/" : url.substr(slash);
    return a;
}

class Workers {
  public:
    // Destroying a std::thread that was not joined ends the program. Joining here happens while
    // the mutex and queue the jobs still use exist.
    ~Workers() { JoinAll(); }

    void Start(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back({std::thread([job = std::move(job), finished] {
                                job();
                                // Set after the job, its queueing included, so JoinFinished hardly
                                // waits for a thread with this flag.
                                finished->store(true);
                            }),
                            finished});
    }

    void Queue(std::shared_ptr<Download::State> state) {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(state));
    }

    std::vector<std::shared_ptr<Download::State>> TakeReady() {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Download::State>> out;
        out.swap(ready_);
        return out;
    }

    void JoinFinished() {
        std::list<Worker> done;
        {
            std::lock_guard lock(mutex_);
            for (auto it = threads_.begin(); it != threads_.end();) {
                if (it->finished->load())
                    done.splice(done.end(), threads_, it++);
                else
                    ++it;
            }
        }
        for (Worker& w : done) w.thread.join();
    }

    void JoinAll() {
        std::list<Worker> all;
        {
            std::lock_guard lock(mutex_);
            all.swap(threads_);
        }
        // Joined without the lock: a running job ends by calling Queue, which needs the same
        // mutex, and holding it here would deadlock.
        for (Worker& w : all) w.thread.join();
    }

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::mutex mutex_;
    std::list<Worker> threads_;
    std::vector<std::shared_ptr<Download::State>> ready_;
};

Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

std::chrono::microseconds Micros(float seconds) {
    return std::chrono::microseconds(static_cast<long long>(seconds * 1e6f));
}

// Holds references, so address, options and state must outlive Run. The two flags record why the
// receiver stopped, since httplib reports both cases as Canceled.
struct Fetch {
    const Address& address;
    const HttpOptions& options;
    Download::State& out;
    bool overLimit = false;
    bool pastDeadline = false;

    void Run() {
        httplib::Client client(address.origin);
        client.set_connection_timeout(Micros(options.connectTimeoutSeconds));
        client.set_read_timeout(Micros(options.readTimeoutSeconds));
        client.set_write_timeout(Micros(options.readTimeoutSeconds));
        Clock::time_point start = Clock::now();
        // The read timeout starts afresh as data arrives, so a trickling server could hold the
        // thread for long. This limit covers the whole transfer: 2 s to connect and 5 s to read
        // give 7 s. It is tested when data arrives.
        Clock::time_point deadline =
            start + Micros(options.connectTimeoutSeconds + options.readTimeoutSeconds);
        std::string body;
        auto receive = [&](const char* data, std::size_t n) {
            // Tested before appending, so the body does not outgrow `maxBytes`; exactly that many
            // bytes are accepted. Returning false makes httplib cancel.
            if (body.size() + n > options.maxBytes) return overLimit = true, false;
            if (Clock::now() > deadline) return pastDeadline = true, false;
            body.append(data, n);
            return true;
        };
        httplib::Result res = client.Get(address.path, httplib::Headers{}, receive);
        float elapsed = std::chrono::duration<float>(Clock::now() - start).count();
        if (res) {
            Answered(res->status, std::move(body));
        } else {
            Failed(res.error(), elapsed);
        }
    }

    void Answered(int status, std::string body) {
        out.status = status;
        if (status >= 200 && status < 300) {
            out.outcome = HttpOutcome::Ok;
            out.text = std::move(body);
        } else {
            out.outcome = HttpOutcome::HttpStatus;
            out.error = "the server answered " + std::to_string(status);
        }
    }

    void Failed(httplib::Error error, float elapsed) {
        // A read that ran out of time and one that broke off can both arrive as the Read error, so
        // the elapsed time decides: with a 5 s limit, 4.5 s or more since the start counts as a
        // timeout, less as a broken connection.
        if (error == httplib::Error::Canceled && overLimit) {
            out.outcome = HttpOutcome::TooLarge;
            out.error = "the answer is larger than " + std::to_string(options.maxBytes) + " bytes";
        } else if ((error == httplib::Error::Canceled && pastDeadline) ||
                   error == httplib::Error::ConnectionTimeout ||
                   (error == httplib::Error::Read && elapsed >= options.readTimeoutSeconds * 0.9f)) {
            out.outcome = HttpOutcome::Timeout;
            out.error = "no answer in time";
        } else if (error == httplib::Error::Connection) {
            // The same rule for connecting: with a 2 s limit, failing after 1.9 s is a timeout,
            // after 0.1 s a refusal.
            bool timedOut = elapsed >= options.connectTimeoutSeconds * 0.9f;
            out.outcome = timedOut ? HttpOutcome::Timeout : HttpOutcome::Refused;
            out.error = timedOut ? "no connection in time" : "connection refused";
        } else {
            out.outcome = HttpOutcome::Failed;
            out.error = "the connection broke off (" + httplib::to_string(error) + ")";
        }
    }
};

}  // namespace

const char* HttpOutcomeName(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Pending:
            return "pending";
        case HttpOutcome::Ok:
            return "ok";
        case HttpOutcome::HttpStatus:
            return "status";
        case HttpOutcome::Timeout:
            return "timeout";
        case HttpOutcome::Refused:
            return "refused";
        case HttpOutcome::TooLarge:
            return "too large";
        case HttpOutcome::BadAddress:
            return "bad address";
        case HttpOutcome::Failed:
            return "failed";
    }
    return "?";
}

bool Download::done() const {
    return state_ && state_->delivered;
}

// Going through done() keeps the main thread off fields a worker may still be writing.
HttpOutcome Download::outcome() const {
    return done() ? state_->outcome : HttpOutcome::Pending;
}

int Download::status() const {
    return done() ? state_->status : 0;
}

const std::string& Download::text() const {
    static const std::string empty;
    return done() ? state_->text : empty;
}

const std::string& Download::error() const {
    static const std::string empty;
    return done() ? state_->error : empty;
}

bool Download::Awaiter::await_ready() const {
    return !state || state->delivered;
}

void Download::Awaiter::await_suspend(Task::Handle h) const {
    // The task is given a condition to test, not a callback. The condition holds its own share of
    // the state, so the state outlives the awaiter.
    h.promise().ready = [s = state] { return s->delivered; };
}

Download HttpGet(const std::string& url, HttpOptions options) {
    auto state = std::make_shared<Download::State>();
    std::optional<Address> address = ParseAddress(url);
    if (!address) {
        // Queued like a real download, so a bad address also shows up at the next DeliverDownloads
        // and not at once.
        state->outcome = HttpOutcome::BadAddress;
        state->error = "not an http address: " + url;
        TheWorkers().Queue(state);
        return Download(state);
    }
    TheWorkers().Start([state, address = *address, options] {
        Fetch{address, options, *state}.Run();
        TheWorkers().Queue(state);
    });
    return Download(state);
}

void DeliverDownloads() {
    for (auto& state : TheWorkers().TakeReady()) state->delivered = true;
    TheWorkers().JoinFinished();
}

// Leaves the results queued: they become visible at the next DeliverDownloads.
void WaitForDownloadThreads() {
    TheWorkers().JoinAll();
}

}  // namespace engine::net
