/*
 * Writes each message with its time under one lock, so lines from several threads do not mix.
 */
#include "server/server_log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {

void LogLine(const std::string& text) {
    static std::mutex mutex;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // Formatting needs no lock, since `tm` and `stamp` are local.
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
    std::fflush(stderr);
}

}  // namespace server
