/*
 * Carries operator commands over a Unix socket, with the server's end and the client's end both
 * here. One thread accepts connections and serves them in turn: it checks the peer, reads a line
 * of JSON, queues a request and waits on its future. The main loop collects the queue with Take
 * and fulfils each promise, and the listening thread writes the answer back. The mutex guards the
 * queue and the stopping flag, while a pipe wakes the thread when Stop is called.
 */
#include "server/control.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

namespace server {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongestRequest = 64 * 1024;
constexpr int kReadTimeoutMs = 2000;
constexpr auto kAnswerTimeout = std::chrono::seconds(10);

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool FillAddress(const fs::path& path, sockaddr_un& addr, std::string& error) {
    addr = {};
    addr.sun_family = AF_UNIX;
    std::string p = path.string();
    // The path must leave room for its terminating zero, which the copy below includes. On Linux
    // sun_path has 108 bytes, so 107 characters fit and 108 are refused.
    if (p.size() >= sizeof addr.sun_path) {
        error = "the control socket path is too long: " + p;
        return false;
    }
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    return true;
}

// Makes the socket's folder, or checks one that exists: ours, and no one else's to enter.
bool PrivateFolder(const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot make the control folder " + dir.string() + ": " + ec.message();
        return false;
    }
    // The mode is set on a folder that already exists as well, so the socket needs a folder of its
    // own and not one shared with other programs.
    if (::chmod(dir.c_str(), 0700) != 0) {
        error = Errno("cannot set the mode of " + dir.string());
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid()) {
        error = "the control folder " + dir.string() + " belongs to another user";
        return false;
    }
    return true;
}

// The kernel supplies these credentials, so the client cannot choose them. If they cannot be read,
// the peer is refused.
bool PeerMayCommand(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid() || cred.uid == 0;
}

// Reads up to the first newline; false on timeout, error, or a request too long.
bool ReadLine(int fd, std::string& line) {
    char buf[4096];
    while (line.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kReadTimeoutMs) <= 0) return false;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        line.append(buf, static_cast<std::size_t>(n));
        if (line.size() > kLongestRequest) return false;
    }
    line.resize(line.find('\n'));
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return; without it SIGPIPE could end the
        // process. A send may take only part of the text, so the loop goes on from what was
        // accepted.
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Setting the descriptor to -1 makes a second call harmless, which lets Stop run again from the
// destructor.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Line breaks inside the text are escaped by the JSON writer, so the newline added at the end is
// the only one and marks the end of the answer. Bytes that are not valid UTF-8 are replaced, where
// the default handler would throw.
std::string ReplyLine(const ControlReply& r) {
    return nlohmann::json{{"ok", r.ok}, {"text", r.text}}.dump(-1, ' ', false,
                                                               nlohmann::json::error_handler_t::replace) +
           "\n";
}

}  // namespace

ControlServer::~ControlServer() {
    Stop();
}

bool ControlServer::Start(const fs::path& socket, std::string& error) {
    if (!PrivateFolder(socket.parent_path(), error)) return false;
    sockaddr_un addr{};
    if (!FillAddress(socket, addr, error)) return false;
    ::unlink(socket.c_str());  // a socket left by a server that did not stop cleanly
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error = Errno("cannot make the control socket");
        return false;
    }
    // The mask makes bind create the socket file with mode 0600 from the start, instead of leaving
    // it wider until the chmod. The mask belongs to the whole process, so it is put back at once.
    mode_t old = ::umask(0177);
    bool bound = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound || ::chmod(socket.c_str(), 0600) != 0 || ::listen(listenFd_, 8) != 0) {
        error = Errno("cannot listen on the control socket " + socket.string());
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        error = Errno("cannot make a pipe");
        return false;
    }
    socket_ = socket;
    // Started last, because Listen uses the socket and the pipe without a lock.
    thread_ = std::thread([this] { Listen(); });
    return true;
}

void ControlServer::Stop() {
    {
        // A request the main loop will no longer answer is answered here, so that nobody waits.
        std::lock_guard lock(mutex_);
        // Set under the same lock that Serve takes to queue a request. A request is therefore
        // either in the queue and answered here, or sees the flag and is answered by Serve. The
        // flag is not cleared again, so a stopped object does not serve commands after another
        // Start.
        stopping_ = true;
        for (auto& r : pending_) r->reply.set_value({false, "the server is stopping"});
        pending_.clear();
    }
    if (thread_.joinable()) {
        char c = 0;
        // Listen polls without a time limit, so this byte is what wakes it. The descriptors are
        // closed only after the join, since the thread may still be using them.
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &c, 1);
        thread_.join();
    }
    CloseFd(listenFd_);
    CloseFd(wakePipe_[0]);
    CloseFd(wakePipe_[1]);
    if (!socket_.empty()) ::unlink(socket_.c_str());
    socket_.clear();
}

// Hands over ownership of the queued requests and leaves the queue empty. The caller must set each
// reply before it destroys the request: a broken promise makes get throw in the listening thread.
std::vector<std::unique_ptr<ControlRequest>> ControlServer::Take() {
    std::lock_guard lock(mutex_);
    std::vector<std::unique_ptr<ControlRequest>> out;
    out.swap(pending_);
    return out;
}

void ControlServer::Listen() {
    while (true) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The pipe is looked at before the socket, so a stop wins over a connection that is
        // waiting at the same moment.
        if (fds[1].revents != 0) return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        ::close(fd);
    }
}

void ControlServer::Serve(int fd) {
    if (!PeerMayCommand(fd)) {
        log_("control: refused a connection from another user");
        WriteAll(fd, ReplyLine({false, "not allowed"}));
        return;
    }
    std::string line;
    auto request = std::make_unique<ControlRequest>();
    // Parsing is told not to throw. A failed read gives null and malformed text gives a discarded
    // value; neither is an array, so both end in the refusal below. An array such as ["ban", 5] is
    // refused as well, for its number.
    nlohmann::json parsed =
        ReadLine(fd, line) ? nlohmann::json::parse(line, nullptr, false) : nlohmann::json();
    bool sound = parsed.is_array() && !parsed.empty();
    for (const auto& a : parsed) {
        if (!a.is_string()) sound = false;
        if (sound) request->args.push_back(a.get<std::string>());
    }
    if (!sound) {
        log_("control: a request that is not a command line");
        WriteAll(fd, ReplyLine({false, "a request is a JSON array of texts"}));
        return;
    }
    // The future must be taken before the request is moved into the queue, as the pointer is null
    // afterwards.
    std::future<ControlReply> answer = request->reply.get_future();
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            request->reply.set_value({false, "the server is stopping"});
        else
            pending_.push_back(std::move(request));
    }
    // Giving up does not withdraw the request: the main loop may still carry it out, and its late
    // reply is simply not sent.
    if (answer.wait_for(kAnswerTimeout) != std::future_status::ready) {
        WriteAll(fd, ReplyLine({false, "the server did not answer in time"}));
        return;
    }
    WriteAll(fd, ReplyLine(answer.get()));
}

// True means that an answer came and was understood; whether the command itself succeeded is in
// reply.ok.
bool SendControl(const fs::path& socket, const std::vector<std::string>& args, ControlReply& reply,
                 std::string& error) {
    sockaddr_un addr{};
    if (!FillAddress(socket, addr, error)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = Errno("cannot make a socket");
        return false;
    }
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (!ok) error = Errno("cannot reach the server at " + socket.string());
    if (ok &&
        !WriteAll(
            fd, nlohmann::json(args).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) {
        ok = false;
        error = Errno("cannot send the command");
    }
    std::string line;
    if (ok) {
        // The server answers within its own time limit; wait a little longer than it does.
        pollfd p{fd, POLLIN, 0};
        ok = ::poll(&p, 1, 15000) > 0;
        char buf[4096];
        while (ok && line.find('\n') == std::string::npos) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        // Also reached when the server closes the connection in the middle of a line, so a partial
        // answer is not parsed.
        if (line.find('\n') == std::string::npos) {
            ok = false;
            error = "no answer from the server";
        }
    }
    ::close(fd);
    if (!ok) return false;
    nlohmann::json answer = nlohmann::json::parse(line.substr(0, line.find('\n')), nullptr, false);
    if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean()) {
        error = "the server's answer is not understood";
        return false;
    }
    reply.ok = answer["ok"].get<bool>();
    reply.text = answer.value("text", std::string());
    return true;
}

}  // namespace server
