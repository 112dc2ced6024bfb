/*
 * Serves a fixed table of paths over HTTP, reading the file from the folder anew for each request
 * that matches. Start binds the port on the caller's thread and then listens on thread_; Stop ends
 * the listening and joins that thread. The handlers run on the HTTP library's threads, so the log
 * function must be callable from there.
 */
#include "server/http_host.h"

#include <httplib.h>

namespace server {

namespace {

// "/a/b.txt" gives "b.txt". Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string LastPiece(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

constexpr const char* kTextType = "text/plain; charset=utf-8";

}  // namespace

// The folder prefix is joined to the name as it stands, so it must end in a slash.
std::map<std::string, std::string> ServedFiles(const std::string& folder, const std::string& statePath,
                                               const std::string& versionPath) {
    std::map<std::string, std::string> served;
    for (std::string_view name : kFolderFiles) served[folder + std::string(name)] = std::string(name);
    served[statePath] = LastPiece(statePath);
    served[versionPath] = LastPiece(versionPath);
    return served;
}

HttpHost::HttpHost(const FilesFolder& files, std::map<std::string, std::string> served, LogFn log)
    : files_(files), served_(std::move(served)), log_(std::move(log)) {}

HttpHost::~HttpHost() {
    Stop();
}

bool HttpHost::Start(const std::string& bind, int port, std::string& error) {
    http_ = std::make_unique<httplib::Server>();
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        // The whole path must equal a table key, so a request cannot name other files of the
        // folder.
        auto it = served_.find(req.path);
        std::optional<std::string> text;
        if (it != served_.end()) text = files_.Read(it->second);
        if (!text) {
            res.status = 404;
            res.set_content("not found\n", kTextType);
            log_("http " + req.remote_addr + " GET " + req.path + " 404");
            return;
        }
        res.status = 200;
        res.set_content(std::move(*text), kTextType);
        log_("http " + req.remote_addr + " GET " + req.path + " 200");
    };
    // Get handlers of httplib answer HEAD requests too.
    http_->Get(R"(/.*)", serve);
    auto notAllowed = [this](const httplib::Request& req, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("only GET\n", kTextType);
        log_("http " + req.remote_addr + " " + req.method + " " + req.path + " 405");
    };
    http_->Post(R"(/.*)", notAllowed);
    http_->Put(R"(/.*)", notAllowed);
    http_->Delete(R"(/.*)", notAllowed);
    http_->Patch(R"(/.*)", notAllowed);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    http_->set_payload_max_length(64 * 1024);
    // Binding before the thread starts lets Start report a port already in use.
    if (!http_->bind_to_port(bind, port)) {
        error = "cannot listen for HTTP on " + bind + ":" + std::to_string(port);
        http_.reset();
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    return true;
}

void HttpHost::Stop() {
    // The order matters: stop makes the listening call return, join waits for it, and only then
    // may the server object the thread uses be destroyed.
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

}  // namespace server
