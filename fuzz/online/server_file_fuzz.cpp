// One server file of any content, read by its reader and every splitting rule it uses. The file
// it stands for is chosen when the target is built (SERVER_FILE).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/files/server_files.h"
#include "online/session/red_help.h"

namespace {

using namespace online::files;

void Read(std::string_view bytes) {
    const std::string text = AsUtf8Text(bytes);
#if SERVER_FILE == 1
    ServiceState state = ReadServiceState(text);
    if (state.kind == ServiceState::Kind::Closed && state.notice.empty()) __builtin_trap();
#elif SERVER_FILE == 2
    if (auto v = ReadVersion(text); v && v->newest.size() > v->shown.size()) __builtin_trap();
#elif SERVER_FILE == 3
    std::vector<std::string> lines = Lines(text);
    for (const BanLine& ban : BansOf(lines, "861234567890123"))
        (void)DateDiff(DateTime{2026, 12, 17, 15, 0, 0}, ban.end);
    (void)ReturnedBanList(lines, "861234567890123");
#elif SERVER_FILE == 4
    (void)ReadUpdateLink(text);
#elif SERVER_FILE == 5
    for (const ScoreEndItem& e : ReadDailyRanking(text)) (void)e.ToStr();
#elif SERVER_FILE == 6
    (void)ReadLiveStream(text);
#elif SERVER_FILE == 7
    (void)online::ReadRedHelpCommand(text);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Read(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
