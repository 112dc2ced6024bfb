#pragma once
// The device ban list "IMEI封禁.txt": lines of four fields, "label,device,end,reason"; a line of 5
// characters or fewer is not a ban. A ban has run out once its end lies less than one whole day
// after the start of the current day (local time).
//
// A game whose ban has run out sends the list back without its line, the lines joined as the game
// joins them (see ListTextAsSent). The server takes it only when it is the stored list without
// exactly one line, that line is the sender's, and its ban has run out.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct BanLine {
    std::string device;  // word 0 of field 1
    std::string end;     // field 2
    std::string reason;  // field 3
};

std::optional<BanLine> ParseBanLine(std::string_view line);

// "2026-12-20", "2026/12/20", either with " 15:30" or " 15:30:00" (also after a "T"); local time.
std::optional<std::time_t> ParseBanEnd(std::string_view text);
// Whole days from the start of the day of `now` to `end`, truncated toward zero.
int DaysLeft(std::time_t now, std::time_t end);
// False also when the end does not parse: such a ban never runs out by itself.
bool BanRunOut(const BanLine& ban, std::time_t now);

// The game's joint: every line followed by "*" unless its text equals the last line's text.
std::string ListTextAsSent(const std::vector<std::string>& lines);

// The new file text when `sent` is `stored` without one of `device`'s run-out lines.
std::optional<std::string> AcceptReturnedList(std::string_view stored, std::string_view sent,
                                              std::string_view device, std::time_t now, std::string& why);

// The operator's edits. A device or reason that would break the line's fields is refused.
std::optional<std::string> AddBan(std::string_view stored, std::string_view device, std::string_view end,
                                  std::string_view reason, std::string& why);
std::string RemoveBans(std::string_view stored, std::string_view device, int& removed);

}  // namespace server
