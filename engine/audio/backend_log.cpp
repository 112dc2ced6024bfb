#include "engine/audio/backend_log.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace engine::audio {

namespace {

// ALSA's error handler type (alsa/error.h), declared here so that no ALSA header is needed: the
// library is reached through dlopen, as OpenAL Soft reaches it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void AlsaToLog(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* fmt,
               ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    LogDebug(std::string("alsa: ") + text);
}

void RouteAlsaErrors() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;  // no ALSA on this system: nothing will speak
    auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&AlsaToLog);
}

}  // namespace

void QuietBackendLogs() {
    if (GetLogLevel() <= LogLevel::Debug) return;
    RouteAlsaErrors();
    // OpenAL Soft reads it when it starts: 0 is silent.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

}  // namespace engine::audio
