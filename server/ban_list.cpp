/*
 * Reads, checks and edits a ban list kept as text, one ban per line with its fields separated by
 * commas. Lines are parsed into a device, an end and a reason, and the end is turned into local
 * time to tell whether the ban has run out. A list sent back for a device is compared with what
 * the stored list would become without one of that device's run-out bans. The edits return new
 * text and leave storing it to the caller.
 */
#include "server/ban_list.h"

#include <algorithm>
#include <cstdio>

#include "engine/net/wire.h"
#include "server/text_rules.h"

namespace server {

namespace {

constexpr std::size_t kShortestBan = 6;
constexpr std::time_t kDay = 24 * 60 * 60;

std::vector<std::string> OwnedLines(std::string_view text) {
    std::vector<std::string> out;
    for (std::string_view l : SplitLines(text)) out.emplace_back(l);
    return out;
}

// Puts no newline after the last line, so AddBan has to supply one before it appends.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

bool IsFieldText(std::string_view text) {
    // Commas split fields, line breaks split lines and '*' joins the lines of the sent text, so a
    // field holding one of them would be cut differently when read back.
    if (text.empty() || !engine::net::IsUtf8(text)) return false;
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return c == ',' || c == '\n' || c == '\r' || c == '*'; });
}

std::time_t StartOfDay(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // Midnight may fall on the other side of a clock change than t, so mktime works out daylight
    // time anew.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

std::optional<BanLine> ParseBanLine(std::string_view line) {
    if (line.size() < kShortestBan) return std::nullopt;
    // The first field is not examined, and fields after the fourth are dropped.
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < 4) return std::nullopt;
    std::string_view device = FirstWord(fields[1]);
    if (device.empty()) return std::nullopt;
    return BanLine{std::string(device), std::string(Trim(fields[2])), std::string(TrimRight(fields[3]))};
}

std::optional<std::time_t> ParseBanEnd(std::string_view text) {
    std::string s(Trim(text));
    std::tm tm{};
    char sep1 = 0, sep2 = 0, mid = 0;
    int consumed = 0;
    if (std::sscanf(s.c_str(), "%4d%c%2d%c%2d%n", &tm.tm_year, &sep1, &tm.tm_mon, &sep2, &tm.tm_mday,
                    &consumed) != 5 ||
        sep1 != sep2 || (sep1 != '-' && sep1 != '/'))
        return std::nullopt;
    std::string rest = s.substr(static_cast<std::size_t>(consumed));
    if (!rest.empty()) {
        int used = 0;
        // The first %n records the length up to the minutes, the second replaces it if seconds
        // follow. " 18:00" gives used 6 and passes; " 18:00:" also gives 6 but is 7 long, so it is
        // refused.
        int n = std::sscanf(rest.c_str(), "%c%2d:%2d%n:%2d%n", &mid, &tm.tm_hour, &tm.tm_min, &used,
                            &tm.tm_sec, &used);
        if (n < 3 || (mid != ' ' && mid != 'T') || static_cast<std::size_t>(used) != rest.size())
            return std::nullopt;
    }
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    int day = tm.tm_mday, month = tm.tm_mon;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime turns 2026-02-30 into 2 March; comparing day and month with the values read refuses
    // such dates.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != day || tm.tm_mon != month - 1) return std::nullopt;
    return t;
}

int DaysLeft(std::time_t now, std::time_t end) {
    // Counts from today's midnight, whatever the hour of now. For an end of 2026-12-20 18:00, the
    // day before gives 42 h / 24 = 1, and the 20th itself gives 18 / 24 = 0, so BanRunOut is true
    // from that morning on.
    return static_cast<int>((end - StartOfDay(now)) / kDay);
}

bool BanRunOut(const BanLine& ban, std::time_t now) {
    auto end = ParseBanEnd(ban.end);
    // A ban whose end cannot be read does not run out.
    return end && DaysLeft(now, *end) <= 0;
}

std::string ListTextAsSent(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        // Compares text, not position: a line equal to the last one gets no '*' after it wherever
        // it stands, so A, B, A becomes "AB*A".
        if (line != lines.back()) out += '*';
    }
    return out;
}

std::optional<std::string> AcceptReturnedList(std::string_view stored, std::string_view sent,
                                              std::string_view device, std::time_t now, std::string& why) {
    std::vector<std::string> lines = OwnedLines(stored);
    bool ownLine = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto ban = ParseBanLine(lines[i]);
        if (!ban || ban->device != device) continue;
        // Set before the other tests, so that `why` can tell a sender without bans from one whose
        // list does not match.
        ownLine = true;
        // The game takes out the first line of that text.
        if (std::find(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]) !=
            lines.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        if (!BanRunOut(*ban, now)) continue;
        std::vector<std::string> rest = lines;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        // The result is built from the stored lines; the sent text is only compared, never stored.
        if (ListTextAsSent(rest) == sent) return JoinLines(rest);
    }
    why = ownLine ? "not the stored list without one of the sender's run-out bans"
                  : "the stored list has no ban of the sender";
    return std::nullopt;
}

std::optional<std::string> AddBan(std::string_view stored, std::string_view device, std::string_view end,
                                  std::string_view reason, std::string& why) {
    if (!IsFieldText(device) || FirstWord(device) != device) {
        why = "a device identifier is one word without , * or line breaks";
        return std::nullopt;
    }
    // ParseBanEnd trims its input and would accept a trailing line break, so the raw text is
    // checked as well.
    if (!ParseBanEnd(end) || !IsFieldText(end)) {
        why = "the end must be a date such as 2026-12-20 or 2026-12-20 18:00";
        return std::nullopt;
    }
    if (!IsFieldText(reason)) {
        why = "the reason must not be empty nor hold , * or line breaks";
        return std::nullopt;
    }
    std::string line = "封禁," + std::string(device) + "," + std::string(end) + "," + std::string(reason);
    std::string text(stored);
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text + line;
}

std::string RemoveBans(std::string_view stored, std::string_view device, int& removed) {
    std::vector<std::string> kept;
    removed = 0;
    for (std::string_view line : SplitLines(stored)) {
        auto ban = ParseBanLine(line);
        // Takes out every ban of the device, run out or not; lines that do not parse are kept.
        if (ban && ban->device == device) {
            ++removed;
            continue;
        }
        kept.emplace_back(line);
    }
    return JoinLines(kept);
}

}  // namespace server
