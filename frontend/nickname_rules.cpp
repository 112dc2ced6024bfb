/*
 * Decides whether a nickname is refused and returns the message to show, or nothing when it is
 * accepted. NicknameRefusal first runs the word and ranking rules on the name as typed, then the
 * character rules on its decoded code points, then the word rules again on a copy with full-width
 * forms made plain, and last the length limit. The first rule that matches ends the check, so the
 * order of the rules decides which message the player sees. No state is kept; rankings, reserved
 * words and the limit come in through the context.
 */
#include "frontend/nickname_rules.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/config/settings.h"
#include "engine/text/utf8.h"

namespace frontend {

namespace {

using Words = std::span<const std::string_view>;

constexpr std::string_view kEmpty = "请输入昵称再点确定！";
constexpr std::string_view kSpace = "昵称不能包含空格！";
constexpr std::string_view kSymbol = "昵称不能包含,，。.*等符号！";
constexpr std::string_view kStaff = "昵称不能包null含等！";
constexpr std::string_view kAuthor = "昵称不能包含与作者有关的关键字！";
constexpr std::string_view kInsult = "昵称不能有辱骂！";
constexpr std::string_view kTopThree = "昵称不能与当前排行榜昵称相同，请换一个！";
// Beyond the lobby's own list: names that would look like someone else's, break a ranking line
// or the rich text they are shown in, or could not be read back.
constexpr std::string_view kUnreadable = "昵称含有无法识别的字符！";
constexpr std::string_view kInvisible = "昵称不能包含看不见的字符！";
constexpr std::string_view kEmoji = "昵称不能包含表情符号！";
constexpr std::string_view kMixedScripts = "昵称不能混用拉丁、希腊、西里尔字母！";
constexpr std::string_view kMarkup = "昵称不能包含<>等符号！";
constexpr std::string_view kTooLong = "昵称太长了，请换一个短一点的！";

constexpr std::array<std::string_view, 9> kSymbols = {",", ".", "/", "\\", "*", "，", "。", "@", "&"};
constexpr std::array<std::string_view, 2> kStaffWords = {"改名冲榜", "GM"};
constexpr std::array<std::string_view, 5> kAuthorWords = {"作者", "开发者", "测试员", "RZ", "rz"};
constexpr std::array<std::string_view, 2> kParents = {"妈", "爸"};
constexpr std::array<std::string_view, 8> kInsults1 = {"娘", "爹", "ba", "sb", "SB", "死", "傻", "傻逼"};
// The single letters match anywhere in a name, so "Bob" is refused by this list.
constexpr std::array<std::string_view, 8> kInsults2 = {"逼", "B", "b", "卖", "批", "日", "你是", "你"};
constexpr std::array<std::string_view, 7> kInsults3 = {"操", "草", "ma", "艹", "尼玛", "儿子", "垃圾"};
constexpr std::size_t kTopPlaces = 3;
constexpr std::size_t kShortestRanking = 3;

// Matching is by bytes and case-sensitive. UTF-8 keeps a whole character from matching in the
// middle of another, so a plain find is enough for the Chinese words.
bool HasAny(std::string_view t, Words words) {
    return std::any_of(words.begin(), words.end(),
                       [t](std::string_view w) { return t.find(w) != std::string_view::npos; });
}

bool HasAnyOf(std::string_view t, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [t](const std::string& w) {
        // An empty word is found in any text, so without this test one blank entry in the settings
        // would refuse every name.
        return !w.empty() && t.find(w) != std::string_view::npos;
    });
}

// Compares the name with the part before the comma in each of the first three lines. For
// "ann,30\nbob,20" the names "ann" and "bob" are taken, while "an" is free because the whole field
// must match.
bool HoldsTopPlace(std::string_view t, std::string_view ranking) {
    // Counts code points and not bytes, as one Chinese character alone takes three bytes. A
    // ranking of three characters or fewer is treated as holding no places.
    if (text::DecodeUtf8(ranking).size() <= kShortestRanking) return false;
    std::size_t start = 0;
    for (std::size_t line = 0; line < kTopPlaces && start <= ranking.size(); ++line) {
        std::size_t end = ranking.find('\n', start);
        std::string_view text = ranking.substr(start, end == std::string_view::npos ? end : end - start);
        if (text.substr(0, text.find(',')) == t) return true;
        if (end == std::string_view::npos) break;
        // After a final line break start equals the size, which substr still accepts and answers
        // with an empty line. The empty line matches nothing, because empty names are refused
        // before this function is called.
        start = end + 1;
    }
    return false;
}

// The lobby's own rules, in their order.
std::optional<std::string_view> ListedRefusal(std::string_view t, const NicknameContext& c) {
    if (t.empty()) return kEmpty;
    if (t.find(' ') != std::string_view::npos) return kSpace;
    if (HasAny(t, kSymbols)) return kSymbol;
    if (HasAny(t, kStaffWords)) return kStaff;
    if (HasAny(t, kAuthorWords) || HasAnyOf(t, c.reservedWords)) return kAuthor;
    if (HasAny(t, kParents) || HasAny(t, kInsults1) || HasAny(t, kInsults2) || HasAny(t, kInsults3))
        return kInsult;
    if (HoldsTopPlace(t, c.dailyRankings)) return kTopThree;
    return std::nullopt;
}

// The ordinary space U+0020 is missing from this list because ListedRefusal has already refused it
// by the time this runs.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsInvisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F ||
           c == 0x1160 || c == 0x17B4 || c == 0x17B5 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsUnreadable(char32_t c) {
    // Covers the replacement character, the private use ranges and, by the mask, the last two code
    // points of each plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    return c == text::kReplacementChar || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 ||
           (c & 0xFFFE) == 0xFFFE;
}

bool IsEmoji(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x25A0 && c <= 0x25FF) ||
           c == 0x20E3 || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

// Count is the number of scripts and sizes the array in MixesScripts, so it has to stay last.
enum class Script { Latin, Greek, Cyrillic, Count };

std::optional<Script> LetterScript(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7))
        return Script::Latin;
    if (c >= 0x370 && c <= 0x3FF) return Script::Greek;
    if (c >= 0x400 && c <= 0x52F) return Script::Cyrillic;
    // Digits, Chinese characters and the rest belong to no script here, so they can stand beside
    // any of the three.
    return std::nullopt;
}

// Latin, Greek and Cyrillic letters look alike; one name keeps to one of them.
bool MixesScripts(const std::u32string& cps) {
    std::array<bool, static_cast<size_t>(Script::Count)> seen{};
    for (char32_t c : cps)
        if (std::optional<Script> s = LetterScript(c)) seen[static_cast<size_t>(*s)] = true;
    return std::count(seen.begin(), seen.end(), true) > 1;
}

// Full-width Latin letters and signs read as their plain forms: "ＧＭ" is "GM".
std::string PlainForms(const std::u32string& cps) {
    std::string out;
    // The full-width block lies 0xFEE0 above ASCII: U+FF27 becomes 0x47, the letter G.
    for (char32_t c : cps) text::AppendUtf8(out, c >= 0xFF01 && c <= 0xFF5E ? c - 0xFEE0 : c);
    return out;
}

// Each rule scans the whole name before the next begins, so the order of the rules and not the
// position of a character picks the message. A tab counts as both white space and invisible, and
// is reported as a space.
std::optional<std::string_view> CharacterRefusal(const std::u32string& cps) {
    for (char32_t c : cps)
        if (IsUnreadable(c)) return kUnreadable;
    for (char32_t c : cps)
        if (IsWhiteSpace(c)) return kSpace;
    for (char32_t c : cps)
        if (IsInvisible(c)) return kInvisible;
    for (char32_t c : cps)
        if (IsEmoji(c)) return kEmoji;
    for (char32_t c : cps)
        if (c == '<' || c == '>') return kMarkup;
    if (MixesScripts(cps)) return kMixedScripts;
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> NicknameRefusal(std::string_view name, const NicknameContext& context) {
    if (std::optional<std::string_view> listed = ListedRefusal(name, context)) return listed;
    std::u32string cps = text::DecodeUtf8(name);
    if (std::optional<std::string_view> character = CharacterRefusal(cps)) return character;
    std::string plain = PlainForms(cps);
    // The copy differs when the name held full-width forms, and the word rules need a second run
    // just then. A full-width "＠" passes the first run and becomes "@", which kSymbols refuses.
    if (plain != name)
        if (std::optional<std::string_view> listed = ListedRefusal(plain, context)) return listed;
    // The limit counts code points, so four Chinese characters count as 4 and not as 12 bytes; a
    // limit of 0 switches the rule off.
    if (context.longest > 0 && cps.size() > context.longest) return kTooLong;
    return std::nullopt;
}

std::vector<std::string> ReservedNicknameWords() {
    return engine::config::Current().GetStringList("lobby.reserved_names");
}

}  // namespace frontend
