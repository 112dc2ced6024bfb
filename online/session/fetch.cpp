/*
 * Turns a server file into UTF-8 text and supplies the host and ports its address is built from.
 * FetchFile hands back a download that the caller must co_await before giving it to FetchedText,
 * which turns a failure into empty text. LocalCopy reads such a file from disk instead, and the
 * port getters replace unusable values with defaults.
 */
#include "online/session/fetch.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/config/settings.h"
#include "engine/core/log.h"
#include "online/files/server_files.h"

namespace online {

namespace {
constexpr std::uintmax_t kLargestLocalCopy = 1 << 20;
}

engine::net::Download FetchFile(const std::string& url) {
    return engine::net::HttpGet(url);
}

std::string FetchedText(const engine::net::Download& download, std::string_view what) {
    if (!download.ok()) {
        engine::LogWarning("server file " + std::string(what) + ": " + download.error() +
                           "; read as empty text");
        // Empty text lets callers parse a failed fetch by the same path as an empty file.
        return {};
    }
    const std::string& body = download.text();
    if (files::IsValidUtf8(body)) return body;
    engine::LogWarning("server file " + std::string(what) + ": not UTF-8; bad bytes read as U+FFFD");
    return files::AsUtf8Text(body);
}

std::optional<std::string> LocalCopy(const std::string& name) {
    std::string dir = engine::config::Current().GetString("server.local_files_dir");
    if (dir.empty()) return std::nullopt;
    std::filesystem::path path = std::filesystem::path(dir) / name;
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    // file_size reports errors through ec instead of throwing; a copy of exactly 1048576 bytes is
    // still accepted.
    if (ec || size > kLargestLocalCopy) {
        engine::LogWarning("local copy " + path.string() + ": cannot be read" +
                           (ec ? "" : " (larger than 1 MiB)"));
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return files::AsUtf8Text(text.str());
}

std::string ServerHost() {
    return engine::config::Current().GetString("server.host", "127.0.0.1");
}

std::uint16_t PeerPort() {
    auto port = engine::config::Current().GetInt("server.peer_port", 25000);
    // Checked before the cast, as 65536 would wrap to 0 in 16 bits; 70000, 0 and -1 give 25000.
    return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 25000;
}

int HttpPort() {
    auto port = engine::config::Current().GetInt("server.http_port", 80);
    return port > 0 && port < 65536 ? static_cast<int>(port) : 80;
}

}  // namespace online
