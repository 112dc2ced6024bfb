/*
 * Carries out the calls games send and the broadcasts the server starts itself. Handle matches a
 * call by name and argument types and hands it to one handler, whose returned text becomes the
 * outcome in the call's log line. The handlers for file-backed calls read the current text, have
 * it checked, and replace the file whole. That read, check and write takes no lock, so calls must
 * be handled one at a time and not alongside the operator's ban commands, which rewrite the same
 * list.
 */
#include "server/game_calls.h"

#include <algorithm>

#include "server/ban_list.h"
#include "server/text_rules.h"

namespace server {

namespace net = engine::net;

namespace {

// Counted in bytes, not characters: 64 bytes hold 21 Chinese characters of three UTF-8 bytes.
constexpr std::size_t kLongestNickname = 64;

// Compares the variant index of each argument with the expected one. The count is checked first,
// so the loop cannot index past the end of args.
bool Shape(const std::vector<net::Arg>& args, std::initializer_list<std::size_t> types) {
    if (args.size() != types.size()) return false;
    std::size_t i = 0;
    for (std::size_t t : types)
        if (args[i++].index() != t) return false;
    return true;
}

// Positions of std::string and float among the alternatives of net::Arg. They must follow its
// declaration, because the std::get calls below rely on a passed Shape check.
constexpr std::size_t kText = 0;
constexpr std::size_t kFloat = 2;

// Call this after Shape has confirmed text at position i; std::get throws on another type.
const std::string& TextAt(const std::vector<net::Arg>& args, std::size_t i) {
    return std::get<std::string>(args[i]);
}

}  // namespace

GameCalls::GameCalls(const FilesFolder& files, CodeStore& codes, PeerHost& peers, std::size_t rankingHistory,
                     LogFn log, ClockFn clock)
    : files_(files),
      codes_(codes),
      peers_(peers),
      ranking_(rankingHistory),
      log_(std::move(log)),
      clock_(std::move(clock)) {
    ranking_.Saw(files_.ReadOrEmpty(kDailyRankingFile));
}

bool GameCalls::Handle(const Session& from, const net::Call& call) {
    const auto& a = call.args;
    std::string outcome;
    if (call.name == "SaveITEM" && Shape(a, {kText})) {
        outcome = SaveItem(from, TextAt(a, 0));
    } else if (call.name == "SaveName" && Shape(a, {kText})) {
        outcome = SaveName(from, TextAt(a, 0));
    } else if (call.name == "UploadScore" && Shape(a, {kText})) {
        outcome = UploadScore(from, TextAt(a, 0));
    } else if (call.name == "CDKuse" && Shape(a, {kText, kText})) {
        outcome = CdkUse(from, TextAt(a, 0), TextAt(a, 1));
    } else if (call.name == "ShowRedHelp" && Shape(a, {kText, kFloat})) {
        outcome = RelayShowRedHelp(from, TextAt(a, 0), std::get<float>(a[1]));
    } else if (call.name == "SaveITEM" || call.name == "SaveName" || call.name == "UploadScore" ||
               call.name == "CDKuse" || call.name == "ShowRedHelp") {
        // A known name gets here when its argument check above has failed. A new call needs its
        // name in this list too, or wrong arguments would be ignored as an unknown call instead of
        // returning false.
        Report(from, call, "closed: wrong arguments");
        return false;
    } else {
        Report(from, call, "ignored: no such call on the server");
        return true;
    }
    Report(from, call, outcome);
    return true;
}

void GameCalls::Report(const Session& from, const net::Call& call, const std::string& outcome) {
    log_("peer " + std::to_string(from.id) + " device " + from.deviceId + " call " + call.name + "(" +
         net::DescribeArgs(call.args) + ") " + outcome);
}

std::string GameCalls::SaveItem(const Session& from, const std::string& text) {
    std::string why;
    std::string stored = files_.ReadOrEmpty(kBanListFile);
    auto next = AcceptReturnedList(stored, text, from.deviceId, clock_(), why);
    if (!next) return "refused: " + why;
    return files_.Write(kBanListFile, *next, why) ? "accepted" : "failed: " + why;
}

std::string GameCalls::SaveName(const Session& from, const std::string& text) {
    // Splits at the last comma, so a nickname may hold commas itself: "a,b,DEV1" gives "a,b" and
    // "DEV1". This works because PeerHost admits no device identifier with a comma.
    std::size_t comma = text.rfind(',');
    std::string name = text.substr(0, comma == std::string::npos ? 0 : comma);
    // Refusing line breaks keeps one registry entry to a line.
    bool sound = comma != std::string::npos && text.substr(comma + 1) == from.deviceId && !name.empty() &&
                 name.size() <= kLongestNickname && name.find_first_of("\r\n") == std::string::npos;
    if (!sound) return "refused: not nickname,device of the sender";
    std::string registry = files_.ReadOrEmpty(kNicknameFile);
    // Without this, an entry added after an unterminated last line would run into it.
    if (!registry.empty() && registry.back() != '\n') registry += '\n';
    std::string why;
    return files_.Write(kNicknameFile, registry + text + "\n", why) ? "accepted" : "failed: " + why;
}

std::string GameCalls::UploadScore(const Session&, const std::string& text) {
    std::string why;
    auto next = ranking_.Accept(text, files_.ReadOrEmpty(kDailyRankingFile), why);
    if (!next) return "refused: " + why;
    return files_.Write(kDailyRankingFile, *next, why) ? "accepted" : "failed: " + why;
}

std::string GameCalls::CdkUse(const Session& from, const std::string& name, const std::string& code) {
    // Checked before Redeem, so an overlong nickname cannot use up a code.
    if (name.size() > kLongestNickname) return "refused: nickname too long";
    RedeemResult r = codes_.Redeem(code, name, from.deviceId, LocalDate(clock_()));
    net::Delivery answer{true, "CDKuseCallBack", {}};
    // Both answers keep the same four positions and types: a grant of 50 rz gives (name, 1, "rz",
    // "50"), a refusal (name, 0, reason, "0").
    if (r.grant)
        answer.args = {name, std::int32_t{1}, r.grant->item, std::to_string(r.grant->amount)};
    else
        answer.args = {name, std::int32_t{0}, std::string(r.reason), std::string("0")};
    peers_.SendTo(from.id, answer);
    return r.grant ? "accepted: " + r.grant->item + " " + std::to_string(r.grant->amount)
                   : "refused: " + r.why;
}

std::string GameCalls::RelayShowRedHelp(const Session&, const std::string& text, float seconds) {
    // Written as a negated range so that NaN is refused as well. 6.66 passes; 5.0 and the bound
    // 6.5 itself do not.
    if (!(seconds > kAnnouncementLow && seconds < kAnnouncementHigh))
        return "refused: only score announcements are passed on";
    peers_.SendToAll(net::Delivery{false, "ShowRedHelp", {text, seconds}});
    return "passed on to " + std::to_string(peers_.Count()) + " games";
}

void GameCalls::ShowRedHelp(const std::string& text, float seconds) {
    peers_.SendToAll(net::Delivery{true, "ShowRedHelp", {text, seconds}});
    log_("server call ShowRedHelp(" + net::DescribeArgs({text, seconds}) + ") to " +
         std::to_string(peers_.Count()) + " games");
}

void GameCalls::UpdateNum(std::int32_t n) {
    peers_.SendToAll(net::Delivery{true, "UpdateNum", {n}});
    log_("server call UpdateNum(" + std::to_string(n) + ") to " + std::to_string(peers_.Count()) + " games");
}

}  // namespace server
