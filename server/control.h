#pragma once
// The operator's channel: a Unix socket that only the server's own user (or root) may use. The
// socket's folder is made with mode 0700 and the socket gets mode 0600; every connection's peer
// credentials (SO_PEERCRED) are checked as well. One request per connection: a JSON array of
// texts (the command line) and a newline; the answer is {"ok": bool, "text": "..."} and a newline.
// The listening thread hands requests to the main loop, which answers them.
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

struct ControlReply {
    bool ok = false;
    std::string text;
};

struct ControlRequest {
    std::vector<std::string> args;
    std::promise<ControlReply> reply;
};

class ControlServer {
  public:
    using LogFn = std::function<void(const std::string&)>;
    explicit ControlServer(LogFn log) : log_(std::move(log)) {}
    ~ControlServer();

    bool Start(const std::filesystem::path& socket, std::string& error);
    void Stop();
    // The requests that came in since the last call.
    std::vector<std::unique_ptr<ControlRequest>> Take();

  private:
    void Listen();
    void Serve(int fd);

    LogFn log_;
    std::filesystem::path socket_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ControlRequest>> pending_;
    bool stopping_ = false;
};

// The operator's side: sends one command and waits for the answer.
bool SendControl(const std::filesystem::path& socket, const std::vector<std::string>& args,
                 ControlReply& reply, std::string& error);

}  // namespace server
