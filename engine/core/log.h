#pragma once
// The engine's log: one line per event, with a level. Lines the game quotes
// (for example "catch:" + text) are written exactly as given.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void Log(LogLevel level, std::string_view text);
inline void LogDebug(std::string_view text) {
    Log(LogLevel::Debug, text);
}
inline void LogInfo(std::string_view text) {
    Log(LogLevel::Info, text);
}
inline void LogWarning(std::string_view text) {
    Log(LogLevel::Warning, text);
}
inline void LogError(std::string_view text) {
    Log(LogLevel::Error, text);
}

// Lines below this level are not written to stderr (sinks still see them). Info by default.
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
// "debug", "info", "warning" or "error"; nothing for any other word.
std::optional<LogLevel> LogLevelFromName(std::string_view name);

// Extra receivers of every line (tests, the on-screen console). Returns an id for RemoveLogSink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);

// Collects every line written while it lives; handy in tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Contains(std::string_view fragment) const;
    const std::string& Text() const { return text_; }

  private:
    int id_;
    std::string text_;
};

}  // namespace engine
