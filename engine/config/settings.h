#pragma once
// Settings of the build: host names, addresses, keys and identifiers that are
// configuration rather than code. The defaults live in content/settings.toml;
// a user file with the same layout overrides any of them.
//
// Values are read by dotted key ("save.fixed_key" is fixed_key in [save]).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::config {

struct LoadResult;

// A settings file larger than this is refused unread.
inline constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

class Settings {
  public:
    using Value = std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>,
                               std::vector<std::int64_t>>;

    // Defaults from the content folder, then the user file: `userFile` when given
    // (it must exist), otherwise the per-user file when it exists.
    static LoadResult Load(std::optional<std::filesystem::path> userFile = std::nullopt);
    // Same, with the defaults read from an explicit file.
    static LoadResult LoadFiles(const std::filesystem::path& defaultsFile,
                                std::optional<std::filesystem::path> userFile, bool userFileRequired);
    // Same, from TOML text (`userText` may be empty). Names are used in messages.
    static LoadResult Parse(std::string_view defaultsText, std::string_view userText = {},
                            std::string_view defaultsName = "defaults", std::string_view userName = "user");

    bool Has(std::string_view key) const;
    // A missing key or a value of another type logs an error and yields `fallback`.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0) const;
    double GetFloat(std::string_view key, double fallback = 0.0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    std::vector<std::string> GetStringList(std::string_view key) const;
    std::vector<std::int64_t> GetIntList(std::string_view key) const;

    // Every key with its value, in key order (for diagnostics).
    const std::map<std::string, Value, std::less<>>& Values() const { return values_; }

    // Replaces one value (tests and command-line overrides).
    void Set(std::string key, Value value) { values_[std::move(key)] = std::move(value); }

  private:
    std::map<std::string, Value, std::less<>> values_;
};

// What Settings::Load found. On a bad user file `settings` still holds the
// defaults; `errors` says what was wrong, one message per problem.
struct LoadResult {
    Settings settings;
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// The per-user settings file: $XDG_CONFIG_HOME/skirmish/settings.toml,
// ~/.config/skirmish/settings.toml when XDG_CONFIG_HOME is not set.
std::filesystem::path UserSettingsFile();

// The settings the game runs with. Loaded on first use (defaults plus the
// per-user file, errors logged) unless LoadCurrent or SetCurrent ran before.
const Settings& Current();
// Loads as Settings::Load does, logs every error and makes the result current.
// Returns false when something was wrong (the defaults are kept where it was).
bool LoadCurrent(std::optional<std::filesystem::path> userFile = std::nullopt);
void SetCurrent(Settings settings);

}  // namespace engine::config
