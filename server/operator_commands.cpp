/*
 * Turns the words of one operator command into an action and a single reply. Run logs the words
 * and picks a handler by the first one; the handler checks the count and form of its arguments
 * before it changes anything. Banners, gifts and stored integers go out through
 * GameCalls::ShowRedHelp, redeem codes through the CodeStore, and bans by rewriting the ban list
 * file. A bad argument or failed step comes back as an error reply with the usage or the reason.
 */
#include "server/operator_commands.h"

#include <charconv>
#include <cmath>

#include "server/ban_list.h"
#include "server/text_rules.h"

namespace server {

// Run also sends this text in reply to an unknown command. The 5 s named here repeats
// kServerBannerSeconds and must change with it.
const char* const kOperatorUsage =
    "  status                                 games connected\n"
    "  announce TEXT [SECONDS]                a banner on every game (5 s unless given)\n"
    "  gift weapon USER WEAPON                a permanent weapon for USER\n"
    "  gift rz USER AMOUNT                    RZ points for USER\n"
    "  gift exp USER LEVEL                    USER's level\n"
    "  setint USER KEY VALUE                  a stored integer of USER's game\n"
    "  push-num N                             the number every game shows\n"
    "  codes add CODE ITEM AMOUNT [--per-user] [--expires YYYY-MM-DD]\n"
    "                                         a redeem code (ITEM rz for RZ points; AMOUNT 999 is "
    "permanent)\n"
    "  codes list | codes revoke CODE\n"
    "  ban add DEVICE END REASON              ban a device until END (2026-12-20 or \"2026-12-20 18:00\")\n"
    "  ban list | ban remove DEVICE\n";

namespace {

ControlReply Ok(std::string text) {
    return {true, std::move(text)};
}
ControlReply Error(std::string text) {
    return {false, std::move(text)};
}

// Accepts a string only if all of it is one number that fits 32 bits: "-3" gives -3, while "",
// "+5", "12x" and "3000000000" give nullopt.
std::optional<std::int32_t> ParseInt(const std::string& s) {
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A word of a command text: the game splits the text at single spaces.
bool IsWord(const std::string& s) {
    // A space inside USER would shift the fields after it, and an empty word would leave two
    // spaces in a row.
    return !s.empty() && engine::net::IsUtf8(s) &&
           std::none_of(s.begin(), s.end(), [](char c) { return IsSpace(c); });
}

// Joins the words from index `from` on with single spaces; an index past the end gives an empty
// text.
std::string Joined(const std::vector<std::string>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) out += (out.empty() ? "" : " ") + words[i];
    return out;
}

}  // namespace

OperatorCommands::OperatorCommands(GameCalls& calls, PeerHost& peers, CodeStore& codes,
                                   const FilesFolder& files, LogFn log)
    : calls_(calls), peers_(peers), codes_(codes), files_(files), log_(std::move(log)) {}

// args must not be empty. The command is logged before it is checked, so refused commands show up
// in the log too.
ControlReply OperatorCommands::Run(const std::vector<std::string>& args) {
    log_("operator: " + Joined(args, 0));
    const std::string& verb = args.front();
    if (verb == "status" && args.size() == 1) return Ok(std::to_string(peers_.Count()) + " games connected");
    if (verb == "announce") return Announce(args);
    if (verb == "gift") return Gift(args);
    if (verb == "setint") return SetInt(args);
    if (verb == "push-num") return PushNum(args);
    if (verb == "codes") return Codes(args);
    if (verb == "ban") return Ban(args);
    return Error("unknown command; the commands are:\n" + std::string(kOperatorUsage));
}

ControlReply OperatorCommands::Announce(const std::vector<std::string>& args) {
    // TEXT is a single argument, so a text of several words has to arrive quoted: for announce
    // hello world, "world" is taken as SECONDS and refused.
    if (args.size() < 2 || args.size() > 3 || args[1].empty() || !engine::net::IsUtf8(args[1]))
        return Error("announce TEXT [SECONDS]");
    float seconds = kServerBannerSeconds;
    if (args.size() == 3) {
        char* end = nullptr;
        seconds = std::strtof(args[2].c_str(), &end);
        // An end still at the start means no number was read, and a character left over means
        // trailing text, as in "5s". strtof also reads "inf" and "nan", which isfinite turns away.
        // "7.5" and "3600" pass, "0" does not.
        if (end == args[2].c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
            seconds > 3600)
            return Error("SECONDS must be a number above 0, at most 3600");
    }
    if (args[1].size() > engine::net::kMaxShortTextBytes * 4) return Error("the text is too long");
    calls_.ShowRedHelp(args[1], seconds);
    return Ok("announced to " + std::to_string(peers_.Count()) + " games");
}

// Commands travel as the text of an ordinary server banner to every welcomed game. The count in
// the reply is of connected games; it does not tell whether USER is among them.
ControlReply OperatorCommands::SendCommand(const std::string& text) {
    calls_.ShowRedHelp(text, kServerBannerSeconds);
    return Ok("sent \"" + text + "\" to " + std::to_string(peers_.Count()) + " games");
}

ControlReply OperatorCommands::Gift(const std::vector<std::string>& args) {
    if (args.size() != 4 || !IsWord(args[2]) || !IsWord(args[3]))
        return Error("gift weapon|rz|exp USER VALUE");
    const std::string& kind = args[1];
    // A weapon is passed on as the word given, whereas the other kinds need a number.
    if (kind == "weapon") return SendCommand("/weapon " + args[2] + " " + args[3]);
    if (kind != "rz" && kind != "exp") return Error("gift weapon|rz|exp USER VALUE");
    auto value = ParseInt(args[3]);
    if (!value) return Error("the " + kind + " VALUE must be a whole number");
    // Writes the parsed number rather than the operator's spelling, so "007" is sent as 7.
    return SendCommand("/" + kind + " " + args[2] + " " + std::to_string(*value));
}

ControlReply OperatorCommands::SetInt(const std::vector<std::string>& args) {
    // VALUE needs no IsWord check, since ParseInt lets through nothing but digits and a leading
    // minus.
    if (args.size() != 4 || !IsWord(args[1]) || !IsWord(args[2])) return Error("setint USER KEY VALUE");
    auto value = ParseInt(args[3]);
    if (!value) return Error("VALUE must be a whole number");
    return SendCommand("/setint " + args[1] + " " + args[2] + " " + std::to_string(*value));
}

ControlReply OperatorCommands::PushNum(const std::vector<std::string>& args) {
    // The count is tested first, so args[1] is read only when it exists.
    auto n = args.size() == 2 ? ParseInt(args[1]) : std::nullopt;
    if (!n) return Error("push-num N (a whole number)");
    calls_.UpdateNum(*n);
    return Ok("pushed " + std::to_string(*n) + " to " + std::to_string(peers_.Count()) + " games");
}

ControlReply OperatorCommands::Codes(const std::vector<std::string>& args) {
    std::string why;
    if (args.size() >= 2 && args[1] == "add") return AddCode(args);
    if (args.size() == 2 && args[1] == "list") return ListCodes();
    if (args.size() == 3 && args[1] == "revoke")
        return codes_.Revoke(args[2], why) ? Ok("revoked " + NormaliseCode(args[2])) : Error(why);
    return Error(
        "codes add CODE ITEM AMOUNT [--per-user] [--expires YYYY-MM-DD] | codes list | codes revoke CODE");
}

ControlReply OperatorCommands::AddCode(const std::vector<std::string>& args) {
    const char* usage = "codes add CODE ITEM AMOUNT [--per-user] [--expires YYYY-MM-DD]";
    if (args.size() < 5) return Error(usage);
    auto amount = ParseInt(args[4]);
    if (!amount) return Error("AMOUNT must be a whole number");
    bool perUser = false;
    std::string expires;
    // The five words codes, add, CODE, ITEM and AMOUNT fill indexes 0 to 4, so options start at 5.
    // They may come in either order.
    for (std::size_t i = 5; i < args.size(); ++i) {
        if (args[i] == "--per-user") {
            perUser = true;
        } else if (args[i] == "--expires" && i + 1 < args.size()) {
            // Steps over the date as well, so the loop goes on behind it. An --expires without a
            // following word falls through to the usage error.
            expires = args[++i];
        } else {
            return Error(usage);
        }
    }
    std::string why;
    // An empty expires stands for a code added without --expires.
    if (!codes_.Add(args[2], CodeGrant{args[3], *amount}, perUser, expires, why)) return Error(why);
    return Ok("added " + NormaliseCode(args[2]));
}

ControlReply OperatorCommands::ListCodes() {
    std::string out;
    for (const CodeInfo& c : codes_.List()) {
        // One line per code, for example "ABC rz 50 per-user expires 2026-12-20 used 3". Revoked
        // codes stay in the list and are marked.
        out += c.code + " " + c.grant.item + " " + std::to_string(c.grant.amount) +
               (c.perUser ? " per-user" : " single") + (c.expires.empty() ? "" : " expires " + c.expires) +
               (c.revoked ? " revoked" : "") + " used " + std::to_string(c.redeemed) + "\n";
    }
    return Ok(out.empty() ? "no codes\n" : out);
}

ControlReply OperatorCommands::Ban(const std::vector<std::string>& args) {
    // Both changes below work on this copy and write the whole list back. GameCalls::SaveItem
    // rewrites the same file, so the two must not run at the same time.
    std::string stored = files_.ReadOrEmpty(kBanListFile);
    std::string why;
    if (args.size() == 2 && args[1] == "list") return Ok(stored.empty() ? "no bans\n" : stored + "\n");
    if (args.size() >= 5 && args[1] == "add") {
        // END is one argument and the words after it form REASON. An unquoted 2026-12-20 18:00
        // would therefore end the ban by the date alone and put "18:00" at the front of the
        // reason.
        auto next = AddBan(stored, args[2], args[3], Joined(args, 4), why);
        if (!next) return Error(why);
        if (!files_.Write(kBanListFile, *next, why)) return Error(why);
        return Ok("banned " + args[2] + " until " + args[3]);
    }
    if (args.size() == 3 && args[1] == "remove") {
        int removed = 0;
        std::string next = RemoveBans(stored, args[2], removed);
        // Nothing is written when no line matched. A device can have several lines, hence the
        // count in the reply.
        if (removed == 0) return Error("no ban of " + args[2]);
        if (!files_.Write(kBanListFile, next, why)) return Error(why);
        return Ok("removed " + std::to_string(removed) + " ban lines of " + args[2]);
    }
    return Error("ban add DEVICE END REASON | ban list | ban remove DEVICE");
}

}  // namespace server
