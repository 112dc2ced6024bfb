/*
 * Reads ranking text into entries, writes entries back as text, and decides which new text an
 * upload leads to. An upload first passes a strict parse, then is compared with each remembered
 * text, newest first. It fits one when it has a single entry more and putting that entry into the
 * remembered ranking gives the upload again. The entry then goes into the current text, and the
 * result becomes the newest remembered text. Comparisons count copies of equal entries and ignore
 * their order, so ties may be listed either way.
 */
#include "server/ranking.h"

#include <algorithm>
#include <charconv>

#include "engine/net/wire.h"
#include "server/text_rules.h"

namespace server {

namespace {

constexpr std::size_t kMaxNameBytes = 64;
constexpr int kMaxKills = 1000000;
constexpr int kMaxLevel = 1000;

// The whole field must be a number from 0 to `most`. from_chars skips no leading space and takes
// no plus sign, a number too big for int sets `ec`, and "12x" fails because reading stops before
// the x.
std::optional<int> ParseCount(std::string_view text, int most) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > most) return std::nullopt;
    return v;
}

// The cast matters where char is signed: the bytes of a multi-byte UTF-8 letter would be negative
// there, so they would count as below 0x20 and the name would be refused.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || !engine::net::IsUtf8(name)) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A comma always ends a field, so a name holding one gives four fields and is refused. Only the
// level is trimmed: "Bob,12,3 " is an entry, "Bob,12 ,3" is not.
std::optional<RankingEntry> ParseEntry(std::string_view line) {
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != 3 || !IsPlainName(fields[0])) return std::nullopt;
    auto kills = ParseCount(fields[1], kMaxKills);
    auto level = ParseCount(TrimRight(fields[2]), kMaxLevel);
    if (!kills || !level) return std::nullopt;
    return RankingEntry{std::string(fields[0]), *kills, *level};
}

// Equal kills may stand in any order, and an empty list passes.
bool BestFirst(const std::vector<RankingEntry>& entries) {
    return std::is_sorted(entries.begin(), entries.end(),
                          [](const RankingEntry& a, const RankingEntry& b) { return a.kills > b.kills; });
}

// Entries of `of` that `in` does not hold, each copy counted.
std::vector<RankingEntry> Missing(const std::vector<RankingEntry>& of, std::vector<RankingEntry> in) {
    // `in` is a private copy that loses each entry once matched. With two copies of A in `of` and
    // one in `in`, the second A is reported missing.
    std::vector<RankingEntry> missing;
    for (const RankingEntry& e : of) {
        auto it = std::find(in.begin(), in.end(), e);
        if (it == in.end())
            missing.push_back(e);
        else
            in.erase(it);
    }
    return missing;
}

// True when `uploaded` is the first 15 of `full`, with equal kills at the cut in any order.
bool IsTopOf(const std::vector<RankingEntry>& uploaded, const std::vector<RankingEntry>& full) {
    // A full ranking of 16 needs an upload of 15, one of 3 needs exactly 3.
    if (uploaded.size() != std::min(kRankingSize, full.size())) return false;
    if (!Missing(uploaded, full).empty()) return false;
    // Callers pass an upload that is already best first, so its last entry has the fewest kills.
    // If that is 7, a left-out entry with 7 is a tie at the cut and passes, while one with 8
    // should have been listed and fails.
    int lowest = uploaded.empty() ? 0 : uploaded.back().kills;
    for (const RankingEntry& left : Missing(full, uploaded))
        if (left.kills > lowest) return false;
    return true;
}

// Drops entries from the end, so the list must already be best first.
std::vector<RankingEntry> Cut(std::vector<RankingEntry> entries) {
    if (entries.size() > kRankingSize) entries.resize(kRankingSize);
    return entries;
}

}  // namespace

std::optional<std::vector<RankingEntry>> ParseUploadedRanking(std::string_view text, std::string& why) {
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.size() > kRankingSize) {
        why = "more than 15 lines";
        return std::nullopt;
    }
    std::vector<RankingEntry> entries;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Every line but the last ends in the "\r" of the "\r\n" joint.
        if (i + 1 < lines.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto entry = ParseEntry(line);
        if (!entry) {
            why = "line " + std::to_string(i + 1) + " is not name,kills,level";
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    if (!BestFirst(entries)) {
        why = "the lines are not best first";
        return std::nullopt;
    }
    return entries;
}

// Bad lines are skipped here, and neither the order nor the number of lines is checked. The
// shortest entry, such as "a,0,0", has 5 bytes, so the early return loses none.
std::vector<RankingEntry> ParseHeldRanking(std::string_view text) {
    std::vector<RankingEntry> entries;
    if (text.size() < 4) return entries;
    for (std::string_view line : SplitLines(text))
        if (auto entry = ParseEntry(TrimRight(line))) entries.push_back(std::move(*entry));
    return entries;
}

// The joint goes between entries only, since the upload parser would refuse the empty line after a
// closing one.
std::string RankingText(const std::vector<RankingEntry>& entries) {
    std::string out;
    for (const RankingEntry& e : entries) {
        if (!out.empty()) out += "\r\n";
        out += e.name + "," + std::to_string(e.kills) + "," + std::to_string(e.level);
    }
    return out;
}

std::vector<RankingEntry> PutEntry(std::vector<RankingEntry> ranking, const RankingEntry& entry) {
    std::size_t firstPart = std::min(kRankingSize, ranking.size());
    // Counts down to 0 without the unsigned index wrapping, and stops at the first match from the
    // end. An entry of that name past the first 15 stays.
    for (std::size_t i = firstPart; i-- > 0;) {
        if (ranking[i].name == entry.name) {
            ranking.erase(ranking.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    ranking.push_back(entry);
    // The new entry was pushed last and the sort is stable, so 5 kills put into 9, 5, 5 land
    // behind both fives.
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const RankingEntry& a, const RankingEntry& b) { return a.kills > b.kills; });
    return ranking;
}

// Only a repeat of the newest text is skipped; a text that returns after another is stored again.
// The oldest texts fall off beyond historySize_.
void RankingBook::Saw(const std::string& held) {
    if (!history_.empty() && history_.front() == held) return;
    history_.push_front(held);
    while (history_.size() > historySize_) history_.pop_back();
}

std::optional<std::string> RankingBook::Accept(std::string_view uploaded, const std::string& current,
                                               std::string& why) {
    auto entries = ParseUploadedRanking(uploaded, why);
    if (!entries) return std::nullopt;
    // Adds the current text before the search, so an upload based on it can match even when nobody
    // called Saw for it.
    Saw(current);
    for (const std::string& heldText : history_) {
        std::vector<RankingEntry> held = ParseHeldRanking(heldText);
        std::vector<RankingEntry> added = Missing(*entries, held);
        if (added.empty() && IsTopOf(*entries, held)) return current;  // the same entry sent again
        // A replaced score still counts as one addition: with A at 10 held and A at 12 uploaded,
        // only the 12 is new, and PutEntry takes out the 10.
        if (added.size() != 1 || !IsTopOf(*entries, PutEntry(held, added.front()))) continue;
        // The entry goes into the current ranking, not the matched one. Say A was held and two
        // games upload A,B and A,C. The first makes the file A,B; the second matches the older A,
        // and C is put into A,B, so B is kept.
        std::string next = RankingText(Cut(PutEntry(ParseHeldRanking(current), added.front())));
        // Saw changes the deque this loop is walking, so the return has to follow at once.
        Saw(next);
        return next;
    }
    why = "not one new entry in a ranking the server held";
    return std::nullopt;
}

}  // namespace server
