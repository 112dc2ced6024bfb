#pragma once
// The web host of the server files: GET (and HEAD) of the listed files only, as UTF-8 text.
// Anything else is 404, a method other than GET or HEAD 405. It runs on threads of its own and
// only reads the folder; writers replace files atomically.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "server/files.h"

namespace httplib {
class Server;
}

namespace server {

// Address path (decoded) -> file name in the folder.
std::map<std::string, std::string> ServedFiles(const std::string& folder, const std::string& statePath,
                                               const std::string& versionPath);

class HttpHost {
  public:
    using LogFn = std::function<void(const std::string&)>;
    HttpHost(const FilesFolder& files, std::map<std::string, std::string> served, LogFn log);
    ~HttpHost();

    bool Start(const std::string& bind, int port, std::string& error);
    void Stop();

  private:
    const FilesFolder& files_;
    std::map<std::string, std::string> served_;
    LogFn log_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
};

}  // namespace server
