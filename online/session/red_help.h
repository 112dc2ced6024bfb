#pragma once
// The gift and correction commands an announcement from the server may carry, read as plain
// data: which command, the banner it shows, and what it changes on the named user's device.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace online {

struct RedHelpCommand {
    enum class Kind { Announcement, Weapon, Rz, Exp, SetInt };
    Kind kind = Kind::Announcement;
    // For a command: whether its words were all there and its number parsed. A broken command
    // ends the handling: the banner keeps the announcement's text and stays hidden.
    bool complete = true;
    std::string user;         // w1
    std::string item;         // w2: the weapon, or the record of "/setint"
    std::int32_t number = 0;  // the amount, level or value
    std::string banner;       // the banner's text once the command applies
    std::string toast;        // shown on the named user's device
};

// Commands are found by containment anywhere in the text, in the order "/weapon", "/rz", "/exp",
// "/setint"; the words are the text split at single spaces.
RedHelpCommand ReadRedHelpCommand(std::string_view strs);

// A decimal 32-bit integer, whitespace around it allowed.
std::optional<std::int32_t> ParseCommandNumber(std::string_view text);

}  // namespace online
