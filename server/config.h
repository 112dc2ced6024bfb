#pragma once
// skirmish-server's settings: the defaults of server/defaults/server.toml, overridden by the file
// given with --config. Every path is absolute once loaded.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerConfig {
    std::filesystem::path filesDir;
    std::string httpBind;
    std::uint16_t httpPort = 0;
    std::string folder;       // "/RZ服务器文件/"
    std::string statePath;    // full path of the service-state file
    std::string versionPath;  // full path of the version file
    std::string peerBind;
    std::uint16_t peerPort = 0;
    int maxPeers = 0;
    double handshakeTimeoutSeconds = 0;
    double callsPerSecond = 0;
    int callBurst = 0;
    int rateStrikes = 0;
    int rankingHistory = 0;
    std::filesystem::path codesDatabase;
    std::filesystem::path controlSocket;
};

struct ConfigResult {
    std::optional<ServerConfig> config;
    std::vector<std::string> errors;
};

// The defaults alone when `file` is empty; the file must exist when given.
ConfigResult LoadConfig(const std::optional<std::filesystem::path>& file);

}  // namespace server
