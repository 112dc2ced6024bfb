// A settings file as a user might write it, laid over defaults of every kind.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/config/settings.h"
#include "engine/core/log.h"

namespace {

// Holds a text, lists of numbers and of texts, a whole number, a fraction and a switch, so the
// input can meet each kind with a matching or a wrong type.
constexpr std::string_view kDefaults = R"(
[save]
fixed_key = "abcdefgh"
iv = [1, 2, 3, 4, 5, 6, 7, 8]
[server]
host = "example.test"
peer_port = 25000
[device]
privileged_ids = ["1", "2"]
[debug]
enabled = false
ratio = 1.5
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::SetLogLevel(engine::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = engine::config::Settings::Parse(kDefaults, text, "defaults", "fuzz.toml");
    // Reads each merged key, so that one left dangling shows under a sanitizer.
    for (const auto& [key, value] : result.settings.Values()) (void)key.size();
    return 0;
}
