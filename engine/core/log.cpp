/*
 * Writes log lines to stderr and passes them to registered sinks, all through one shared state.
 * The level filters stderr alone. LogCapture is built on the same sinks: it registers one for its
 * lifetime and gathers the text.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    LogLevel level = LogLevel::Info;
    int nextId = 1;
    std::map<int, LogSink> sinks;
};

LogState& State() {
    // Built on first use, so a static initializer elsewhere can already log.
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

void Log(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (level >= s.level) {
        // The precision bounds the print, since a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
    // Ids grow and the map is sorted, so sinks run in the order they were added.
    for (auto& [id, sink] : s.sinks) sink(level, text);
}

void SetLogLevel(LogLevel level) {
    State().level = level;
}

std::optional<LogLevel> LogLevelFromName(std::string_view name) {
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == LevelName(level)) return level;
    return std::nullopt;
}
LogLevel GetLogLevel() {
    return State().level;
}

int AddLogSink(LogSink sink) {
    LogState& s = State();
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveLogSink(int id) {
    State().sinks.erase(id);
}

LogCapture::LogCapture() {
    // The sink holds this, so the object must not be copied or outlived by its registration.
    id_ = AddLogSink([this](LogLevel, std::string_view t) {
        text_.append(t);
        text_.push_back('\n');
    });
}

LogCapture::~LogCapture() {
    RemoveLogSink(id_);
}

bool LogCapture::Contains(std::string_view fragment) const {
    return text_.find(fragment) != std::string::npos;
}

}  // namespace engine
