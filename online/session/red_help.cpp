/*
 * Turns the text of an announcement into a RedHelpCommand and changes no saved state itself.
 * ReadRedHelpCommand picks the kind by searching for a command word, splits the text into words,
 * and writes the banner and toast only when the words are complete. The caller decides from the
 * user field whose device acts on the result.
 */
#include "online/session/red_help.h"

#include <charconv>
#include <vector>

#include "online/files/server_files.h"

namespace online {

namespace {

const std::string kYellow = "<color=#FFFF00>";
const std::string kGreen = "<color=#00FF00>";
const std::string kEnd = "</color>";

std::string GiftBanner(const std::string& what, const std::string& user) {
    return kYellow + "公告：作者赠送" + kEnd + " " + kGreen + what + kEnd + " " + kYellow + "给了玩家" +
           kEnd + " " + kGreen + user + kEnd;
}

RedHelpCommand::Kind KindOf(std::string_view strs) {
    using Kind = RedHelpCommand::Kind;
    if (strs.find("/weapon") != std::string_view::npos) return Kind::Weapon;
    if (strs.find("/rz") != std::string_view::npos) return Kind::Rz;
    if (strs.find("/exp") != std::string_view::npos) return Kind::Exp;
    if (strs.find("/setint") != std::string_view::npos) return Kind::SetInt;
    return Kind::Announcement;
}

// Fills the words of `c`; false when a word is missing or the number does not parse.
bool ReadWords(RedHelpCommand& c, const std::vector<std::string>& w) {
    using Kind = RedHelpCommand::Kind;
    // "/setint" has the record name before its value, so the number is w[3] and four words are
    // needed. For "/rz" and "/exp" the number is w[2], which also lands in item.
    const std::size_t numberAt = c.kind == Kind::SetInt ? 3 : 2;
    if (w.size() <= numberAt) return false;
    c.user = w[1];
    c.item = w[2];
    if (c.kind == Kind::Weapon) return true;
    std::optional<std::int32_t> n = ParseCommandNumber(w[numberAt]);
    if (!n) return false;
    c.number = *n;
    return true;
}

void FillTexts(RedHelpCommand& c) {
    using Kind = RedHelpCommand::Kind;
    const std::string n = std::to_string(c.number);
    switch (c.kind) {
        case Kind::Weapon:
            c.banner = kYellow + "公告：作者赠送永久武器" + kEnd + " " + kGreen + c.item + kEnd + " " +
                       kYellow + "给了玩家" + kEnd + " " + kGreen + c.user + kEnd;
            c.toast = "您已获得作者赠送的 " + c.item;
            break;
        case Kind::Rz:
            c.banner = GiftBanner(n + "RZ点", c.user);
            c.toast = "您已获得作者赠送的 " + n + " RZ点";
            break;
        case Kind::Exp:
            c.banner = GiftBanner(n + "级 等级", c.user);
            c.toast = "您已获得作者赠送的 " + n + " 级 等级";
            break;
        case Kind::SetInt:
            // The caller copies this over the raw command text, so the user learns of the change
            // from the toast alone.
            c.banner.clear();
            c.toast = "您的游戏数据已被作者更改";
            break;
        case Kind::Announcement:
            break;
    }
}

}  // namespace

std::optional<std::int32_t> ParseCommandNumber(std::string_view text) {
    const auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    // std::from_chars accepts a leading minus but no plus, so a plus is removed first: "+50" gives
    // 50.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12a" stops at the "a" and is refused, and 2147483648 fails
    // as out of range.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

RedHelpCommand ReadRedHelpCommand(std::string_view strs) {
    RedHelpCommand c;
    c.kind = KindOf(strs);
    // Plain announcements and incomplete commands keep this text, as FillTexts runs only for
    // complete commands.
    c.banner = std::string(strs);
    if (c.kind == RedHelpCommand::Kind::Announcement) return c;
    c.complete = ReadWords(c, files::SpaceWords(strs));
    if (c.complete) FillTexts(c);
    return c;
}

}  // namespace online
