#pragma once
// The server's plain-text files and the rules every reader splits them by:
//   lines   at every "\n" (a "\r" before it stays part of the line)
//   fields  at every ","
//   words   at every whitespace character, empty pieces kept ("a  b" is "a", "", "b")
//   after-equals text: the piece between the first "=" and the next "=" (or the end)
// Lengths are counted as the game counts characters: UTF-16 code units. Every reader takes any
// bytes (a file from the server is read as UTF-8, bad bytes becoming U+FFFD) and never throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online::files {

std::vector<std::string> Lines(std::string_view text);
std::vector<std::string> Fields(std::string_view line);
std::vector<std::string> Words(std::string_view text);
// Splits at every single space (the remote calls' command words).
std::vector<std::string> SpaceWords(std::string_view text);
// Null when the text holds no "=".
std::optional<std::string> AfterEquals(std::string_view text);
// Piece `i`, or null when there are fewer pieces.
const std::string* Piece(const std::vector<std::string>& pieces, std::size_t i);

std::size_t TextLength(std::string_view text);
bool IsValidUtf8(std::string_view text);
// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string AsUtf8Text(std::string_view bytes);

// Service state: open exactly when word 1 is "Open"; otherwise the whole text is the closing
// notice, replaced by "游戏已永久关闭" when it has 500 characters or more. A text without a word 1
// (empty, or "Open" alone) says nothing: the start-up check stops there.
inline constexpr std::string_view kClosedForever = "游戏已永久关闭";
inline constexpr std::size_t kLongestNotice = 499;
struct ServiceState {
    enum class Kind { Unreadable, Open, Closed };
    Kind kind = Kind::Unreadable;
    std::string notice;  // what a closed service shows
};
ServiceState ReadServiceState(std::string_view text);

// Version: line 0 holds the newest version as its after-equals text cut at the first whitespace.
struct VersionFile {
    std::string newest;     // compared with the build's version
    std::string shown;      // the after-equals text without the cut
    bool hasNotes = false;  // more than one line: the update button is offered
};
// Null when line 0 has no "=".
std::optional<VersionFile> ReadVersion(std::string_view text);

// Ban list "IMEI封禁.txt": lines of "label,device[ note],end,reason"; lines of 5 characters or
// fewer are ignored, and so is a line with fewer than four fields (it bans nobody).
struct BanLine {
    std::string device;  // word 0 of field 1
    std::string end;     // field 2
    std::string reason;  // field 3
};
std::optional<BanLine> ReadBanLine(std::string_view line);
// The ban lines of `lines` that name `device`, in file order.
std::vector<BanLine> BansOf(const std::vector<std::string>& lines, std::string_view device);
// The ban list sent back after this device's ban ran out: the last line containing `device` taken
// out (its first copy), the others joined by "*", no "*" after a line whose text equals the last
// line's. Null when no line contains `device` (nothing is sent).
std::optional<std::string> ReturnedBanList(std::vector<std::string> lines, std::string_view device);

// Update link "更新链接.txt": word 1 is the address.
std::optional<std::string> ReadUpdateLink(std::string_view text);

// One entry of the daily ranking.
struct ScoreEndItem {
    std::string name;
    std::int32_t score = 0;
    std::int32_t exp = 0;

    ScoreEndItem() = default;
    ScoreEndItem(std::string n, std::int32_t s, std::int32_t e) : name(std::move(n)), score(s), exp(e) {}
    // The other entry's score minus this one's (0 for none): sorting by it puts the best first.
    std::int32_t CompareTo(const ScoreEndItem* other) const;
    // name + "," + score + "," + exp.
    std::string ToStr() const;
};
// Daily ranking "日排行榜.txt": lines of name, kills, level. A text shorter than 4 characters is an
// empty ranking; a line without a name and two numbers is left out. Numbers may carry
// surrounding whitespace (every line but the last ends in "\r").
std::vector<ScoreEndItem> ReadDailyRanking(std::string_view text);

// Live stream "直播推荐.txt": line 0 word 1's after-equals text "开" shows the panel, line 1's
// after-equals text is the address, line 2's after-equals text "开" allows the sponsor panel.
// Missing lines (or a missing "=") leave their part unset.
struct LiveStream {
    std::optional<bool> showPanel;
    std::optional<std::string> address;
    std::optional<bool> sponsorAllowed;
};
LiveStream ReadLiveStream(std::string_view text);

// A local date and time of day, as the ban list's end field gives it.
struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};
// "2026-12-20", "2026/12/20", "2026-12-20 18:00", "2026-12-20T18:00:30", surrounding
// whitespace allowed; null for anything else or an impossible date.
std::optional<DateTime> ParseDateTime(std::string_view text);
DateTime LocalNow();
// Whole days from the start of `start`'s day to `end`, truncated toward zero; null when `end`
// is not a date.
std::optional<std::int32_t> DateDiff(const DateTime& start, std::string_view end);
// "您已被封禁 " + (days - 1) + "天 " + (24 - hour) + " 小时\n原因：" + why.
std::string BanNotice(std::int32_t days, int hour, std::string_view why);

// "http://" + host + (":" + port unless 80) + "/RZ服务器文件/" + name.
std::string FolderUrl(std::string_view host, int httpPort, std::string_view name);

}  // namespace online::files
