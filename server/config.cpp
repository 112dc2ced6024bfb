/*
 * Builds the server's settings from the built-in defaults and an optional user file. The user's
 * text is parsed over the defaults, then each value is read, checked and copied into ServerConfig.
 * Parsing and checking add to one list of errors, so several mistakes can be reported at once. A
 * config is handed out only when that list is empty.
 */
#include "server/config.h"

#include <fstream>
#include <sstream>

#include "engine/config/settings.h"
#include "server/defaults.h"

namespace server {

namespace fs = std::filesystem;

namespace {

// An empty file gives an empty text, which differs from the nullopt of a file that cannot be
// opened.
std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Joins a relative value to the base and folds "." and ".." by text alone, without touching the
// disk: "../codes.db" under "/srv/game" becomes "/srv/codes.db".
fs::path Resolve(const fs::path& base, const std::string& value) {
    fs::path p(value);
    return p.is_absolute() ? p : (base / p).lexically_normal();
}

// Reads one key at a time and notes a bad value instead of stopping. It holds references only, so
// the settings and the error list must outlive it.
class Reader {
  public:
    Reader(const engine::config::Settings& s, std::vector<std::string>& errors) : s_(s), errors_(errors) {}

    std::uint16_t Port(const char* key) {
        std::int64_t v = s_.GetInt(key);
        if (v < 1 || v > 65535) errors_.push_back(std::string(key) + " must be a port from 1 to 65535");
        // An out-of-range value is cut to 16 bits here, 70000 becoming 4464, but the error just
        // noted keeps it from leaving LoadConfig.
        return static_cast<std::uint16_t>(v);
    }
    int Positive(const char* key, std::int64_t most) {
        std::int64_t v = s_.GetInt(key);
        if (v < 1 || v > most)
            errors_.push_back(std::string(key) + " must be from 1 to " + std::to_string(most));
        return static_cast<int>(v);
    }
    double PositiveNumber(const char* key) {
        double v = s_.GetFloat(key);
        // Written as a negation so that NaN, for which every comparison is false, is refused too.
        if (!(v > 0)) errors_.push_back(std::string(key) + " must be above 0");
        return v;
    }
    std::string Path(const char* key) {
        std::string v = s_.GetString(key);
        if (v.empty() || v.front() != '/') errors_.push_back(std::string(key) + " must start with /");
        return v;
    }

  private:
    const engine::config::Settings& s_;
    std::vector<std::string>& errors_;
};

ServerConfig Fill(const engine::config::Settings& s, const fs::path& base, std::vector<std::string>& errors) {
    Reader r(s, errors);
    ServerConfig c;
    c.filesDir = Resolve(base, s.GetString("files.dir"));
    c.httpBind = s.GetString("http.bind");
    c.httpPort = r.Port("http.port");
    c.folder = r.Path("http.folder");
    if (c.folder.back() != '/') c.folder += '/';
    c.statePath = r.Path("http.state_path");
    c.versionPath = r.Path("http.version_path");
    c.peerBind = s.GetString("peer.bind");
    c.peerPort = r.Port("peer.port");
    c.maxPeers = r.Positive("peer.max_peers", 4000);
    c.handshakeTimeoutSeconds = r.PositiveNumber("peer.handshake_timeout");
    c.callsPerSecond = r.PositiveNumber("peer.calls_per_second");
    c.callBurst = r.Positive("peer.call_burst", 10000);
    c.rateStrikes = r.Positive("peer.rate_strikes", 1000000);
    c.rankingHistory = r.Positive("peer.ranking_history", 1000);
    c.codesDatabase = Resolve(base, s.GetString("codes.database"));
    c.controlSocket = Resolve(base, s.GetString("control.socket"));
    return c;
}

}  // namespace

ConfigResult LoadConfig(const std::optional<fs::path>& file) {
    ConfigResult result;
    std::string userText;
    fs::path base = fs::current_path();
    if (file) {
        auto text = ReadWhole(*file);
        if (!text) {
            result.errors.push_back("cannot read the config file " + file->string());
            return result;
        }
        userText = std::move(*text);
        // Relative paths count from the config file's folder, or from the current folder when no
        // file is given. The path is made absolute first because "server.toml" alone has an empty
        // parent.
        base = fs::absolute(*file).parent_path();
    }
    auto loaded = engine::config::Settings::Parse(DefaultConfigText(), userText, "server defaults",
                                                  file ? file->string() : "config");
    result.errors = loaded.errors;
    // Fill appends to the parse errors already copied into the result, so those alone are enough
    // to withhold the config.
    ServerConfig config = Fill(loaded.settings, base, result.errors);
    if (result.errors.empty()) result.config = std::move(config);
    return result;
}

}  // namespace server
