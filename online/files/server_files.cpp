/*
 * Turns the text of server files into records, and builds the ban notice and file addresses. The
 * readers share a few helpers: Lines and Fields cut at a single byte, Words cuts at Unicode
 * whitespace, and AfterEquals takes the value of a setting. Words, TextLength and the UTF-8
 * functions all step through text with DecodeAt. No state is kept between calls; input that does
 * not fit gives an empty optional, a default field or a skipped line. Dates go through
 * ParseDateTime, and DateDiff turns them into whole days.
 */
#include "online/files/server_files.h"

#include <algorithm>
#include <charconv>
#include <ctime>

namespace online::files {

namespace {

// Decodes one code point at `at`; an ill-formed sequence reads as one byte of value -1.
struct CodePoint {
    std::int32_t value;
    std::size_t bytes;
};

// Needs `at` below s.size(). The lead byte fixes how many continuation bytes follow, and each of
// those adds six bits: E4 BD A0 gives 4, then 0x13D, then 0x4F60, with a length of 3. On failure
// the length is 1, so callers always move forward and try again at the next byte.
CodePoint DecodeAt(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(at);
    if (b0 < 0x80) return {b0, 1};
    std::size_t need = 0;
    std::int32_t value = 0;
    // Smallest value allowed for this length. It rejects overlong forms: E0 80 80 would decode to
    // 0, which is below 0x800.
    std::int32_t least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, value = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, value = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, value = b0 & 0x07, least = 0x10000;
    } else {
        return {-1, 1};
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (at + i >= s.size()) return {-1, 1};
        unsigned char b = byte(at + i);
        if ((b & 0xC0) != 0x80) return {-1, 1};
        value = (value << 6) | (b & 0x3F);
    }
    // Surrogates D800 to DFFF and values past 10FFFF are not valid in UTF-8, even when the bytes
    // are well shaped.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {-1, 1};
    return {value, need + 1};
}

// The whitespace characters of the platform's text splitting.
bool IsWhiteSpace(std::int32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The result has one piece more than there are separators, so it is never empty: "" gives one
// empty piece and "a,,b" gives "a", "", "b". Callers rely on this when they take front() or
// element 0 unchecked.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Looks at single ASCII bytes only; wider spaces such as U+3000, which Words splits at, stay in
// place.
std::string_view TrimAsciiSpace(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal 32-bit integer with an optional sign and surrounding whitespace.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    std::string_view s = TrimAsciiSpace(text);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up: "12x" fails on the pointer test, and a value beyond 32 bits
    // fails on the error code.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so that the leap day falls at the end: January and February
    // belong to the year before. For 1970-01-01 this gives year 1969, era 4, year of era 369, day
    // of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// No time zone enters here, so only differences between two such values of the same local clock
// are meaningful.
std::int64_t SecondsOf(const DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Reads 1 to `maxDigits` digits at the front of `s`.
std::optional<int> TakeNumber(std::string_view& s, std::size_t maxDigits) {
    std::size_t n = 0;
    while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9') ++n;
    if (n == 0) return std::nullopt;
    int value = 0;
    std::from_chars(s.data(), s.data() + n, value);
    s.remove_prefix(n);
    return value;
}

bool TakeChar(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

bool ReadTimeOfDay(std::string_view s, DateTime& t) {
    auto hour = TakeNumber(s, 2);
    if (!hour || !TakeChar(s, ':')) return false;
    auto minute = TakeNumber(s, 2);
    if (!minute) return false;
    // Starts at 0 because seconds may be left out. A second colon makes them required: "12:30"
    // passes, "12:30:" does not.
    std::optional<int> second = 0;
    if (TakeChar(s, ':')) second = TakeNumber(s, 2);
    if (!second || !s.empty() || *hour > 23 || *minute > 59 || *second > 59) return false;
    // Written only after every check, so a rejected time leaves `t` untouched.
    t.hour = *hour, t.minute = *minute, t.second = *second;
    return true;
}

}  // namespace

std::vector<std::string> Lines(std::string_view text) {
    return SplitAt(text, '\n');
}

std::vector<std::string> Fields(std::string_view line) {
    return SplitAt(line, ',');
}

std::vector<std::string> SpaceWords(std::string_view text) {
    return SplitAt(text, ' ');
}

// Like SplitAt, this keeps empty words: two spaces in a row give one between them, and leading
// whitespace makes the first word empty. Positions such as "the second word" therefore depend on
// the exact spacing.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        CodePoint c = DecodeAt(text, at);
        if (IsWhiteSpace(c.value)) {
            words.emplace_back(text.substr(start, at - start));
            start = at + c.bytes;
        }
        at += c.bytes;
    }
    words.emplace_back(text.substr(start));
    return words;
}

// Takes the text between the first and second equals sign: "a=b=c" gives "b". "a=" gives an empty
// string, which differs from the empty optional returned when there is no sign.
std::optional<std::string> AfterEquals(std::string_view text) {
    std::size_t first = text.find('=');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(first + 1);
    return std::string(rest.substr(0, rest.find('=')));
}

const std::string* Piece(const std::vector<std::string>& pieces, std::size_t i) {
    return i < pieces.size() ? &pieces[i] : nullptr;
}

// Counts UTF-16 units, not bytes: a code point from 0x10000 up counts as two, and an ill-formed
// byte as one.
std::size_t TextLength(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        CodePoint c = DecodeAt(text, at);
        units += c.value >= 0x10000 ? 2 : 1;
        at += c.bytes;
    }
    return units;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        CodePoint c = DecodeAt(text, at);
        if (c.value < 0) return false;
        at += c.bytes;
    }
    return true;
}

// Each ill-formed byte becomes U+FFFD, three bytes long, so the result can outgrow the reserved
// size.
std::string AsUtf8Text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        CodePoint c = DecodeAt(bytes, at);
        if (c.value < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(at, c.bytes));
        at += c.bytes;
    }
    return out;
}

ServiceState ReadServiceState(std::string_view text) {
    ServiceState state;
    std::vector<std::string> words = Words(text);
    const std::string* second = Piece(words, 1);
    // With fewer than two words the state keeps its defaults, neither opened nor closed by this
    // function.
    if (!second) return state;
    if (*second == "Open") {
        state.kind = ServiceState::Kind::Open;
        return state;
    }
    state.kind = ServiceState::Kind::Closed;
    // The notice is the whole text, first word included, unless it is too long to show.
    state.notice = TextLength(text) > kLongestNotice ? std::string(kClosedForever) : std::string(text);
    return state;
}

std::optional<VersionFile> ReadVersion(std::string_view text) {
    std::vector<std::string> lines = Lines(text);
    std::optional<std::string> shown = AfterEquals(lines.front());
    if (!shown) return std::nullopt;
    VersionFile v;
    // Must run before `shown` is moved from. For "1.2 beta" the newest version is "1.2", while
    // `shown` keeps the full value.
    v.newest = Words(*shown).front();
    v.shown = std::move(*shown);
    v.hasNotes = lines.size() > 1;
    return v;
}

std::optional<BanLine> ReadBanLine(std::string_view line) {
    if (TextLength(line) <= 5) return std::nullopt;
    std::vector<std::string> fields = Fields(line);
    if (fields.size() < 4) return std::nullopt;
    // The first field is not kept. The second is cut at its first whitespace, and the other two
    // are taken as they stand.
    return BanLine{Words(fields[1]).front(), fields[2], fields[3]};
}

std::vector<BanLine> BansOf(const std::vector<std::string>& lines, std::string_view device) {
    std::vector<BanLine> bans;
    for (const std::string& line : lines)
        if (std::optional<BanLine> ban = ReadBanLine(line); ban && ban->device == device)
            bans.push_back(std::move(*ban));
    return bans;
}

std::optional<std::string> ReturnedBanList(std::vector<std::string> lines, std::string_view device) {
    auto last = std::find_if(lines.rbegin(), lines.rend(),
                             [&](const std::string& l) { return l.find(device) != std::string::npos; });
    // An empty device would be found in every line, so it is refused. When the removed line was
    // the only one, the result is an empty string, not an empty optional.
    if (device.empty() || last == lines.rend()) return std::nullopt;
    const std::string removed = *last;
    lines.erase(std::find(lines.begin(), lines.end(), removed));
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        if (line != lines.back()) text += '*';
    }
    return text;
}

std::optional<std::string> ReadUpdateLink(std::string_view text) {
    std::vector<std::string> words = Words(text);
    const std::string* link = Piece(words, 1);
    if (!link) return std::nullopt;
    return *link;
}

// Positive when the other score is higher, so higher scores sort first: 10 against 30 gives 20.
std::int32_t ScoreEndItem::CompareTo(const ScoreEndItem* other) const {
    if (!other) return 0;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(other->score) - score);
}

std::string ScoreEndItem::ToStr() const {
    return name + "," + std::to_string(score) + "," + std::to_string(exp);
}

std::vector<ScoreEndItem> ReadDailyRanking(std::string_view text) {
    std::vector<ScoreEndItem> entries;
    if (TextLength(text) < 4) return entries;
    for (const std::string& line : Lines(text)) {
        std::vector<std::string> fields = Fields(line);
        // Bad lines are skipped one by one and the rest keep the file's order. Fields after the
        // third are ignored.
        if (fields.size() < 3 || fields[0].empty()) continue;
        std::optional<std::int32_t> score = ParseDecimal(fields[1]);
        std::optional<std::int32_t> exp = ParseDecimal(fields[2]);
        if (!score || !exp) continue;
        entries.emplace_back(fields[0], *score, *exp);
    }
    return entries;
}

// A missing line or word leaves its switch at the default; a value that is present but not exactly
// "开" turns it off.
LiveStream ReadLiveStream(std::string_view text) {
    LiveStream live;
    std::vector<std::string> lines = Lines(text);
    std::vector<std::string> words = Words(lines[0]);
    if (const std::string* word = Piece(words, 1))
        if (std::optional<std::string> on = AfterEquals(*word)) live.showPanel = *on == "开";
    if (lines.size() > 1) live.address = AfterEquals(lines[1]);
    if (lines.size() > 2)
        if (std::optional<std::string> on = AfterEquals(lines[2])) live.sponsorAllowed = *on == "开";
    return live;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    std::string_view s = TrimAsciiSpace(text);
    DateTime t;
    auto year = TakeNumber(s, 4);
    if (!year || s.empty() || (s.front() != '-' && s.front() != '/' && s.front() != '.')) return std::nullopt;
    const char separator = s.front();
    s.remove_prefix(1);
    auto month = TakeNumber(s, 2);
    if (!month || !TakeChar(s, separator)) return std::nullopt;
    auto day = TakeNumber(s, 2);
    // The month is tested before DaysInMonth is called, because that function uses it as an array
    // index.
    if (!day || *year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month))
        return std::nullopt;
    t.year = *year, t.month = *month, t.day = *day;
    // A date alone is enough; its time fields then keep their defaults.
    if (s.empty()) return t;
    if (s.front() != ' ' && s.front() != 'T') return std::nullopt;
    s.remove_prefix(1);
    if (!ReadTimeOfDay(TrimAsciiSpace(s), t)) return std::nullopt;
    return t;
}

DateTime LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<std::int32_t> DateDiff(const DateTime& start, std::string_view end) {
    std::optional<DateTime> until = ParseDateTime(end);
    if (!until) return std::nullopt;
    // Counting from the start of the day makes the result independent of the current hour. From
    // the 1st at 15:00 to the 3rd at 12:00 is 2.5 days, cut to 2.
    DateTime midnight{start.year, start.month, start.day, 0, 0, 0};
    return static_cast<std::int32_t>((SecondsOf(*until) - SecondsOf(midnight)) / 86400);
}

// The current day is counted in hours, not as a full day: 3 days at hour 20 reads as 2 days and 4
// hours.
std::string BanNotice(std::int32_t days, int hour, std::string_view why) {
    std::string notice = "您已被封禁 ";
    notice += std::to_string(days - 1);
    notice += "天 ";
    notice += std::to_string(24 - hour);
    notice += " 小时\n原因：";
    notice += why;
    return notice;
}

std::string FolderUrl(std::string_view host, int httpPort, std::string_view name) {
    std::string url = "http://";
    url += host;
    // Port 80 is the default for http and is left out.
    if (httpPort != 80) {
        url += ':';
        url += std::to_string(httpPort);
    }
    url += "/RZ服务器文件/";
    url += name;
    return url;
}

}  // namespace online::files
