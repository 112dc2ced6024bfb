/*
 * Turns TOML text into a flat map from dotted keys to typed values and lays the user's values over
 * the defaults. Text passes size, UTF-8 and nesting checks before the TOML parser sees it, and the
 * parsed tree is then flattened into the map. Problems are gathered as messages instead of ending
 * the load, so the caller gets a Settings object along with the errors. The getters look up one
 * key, log a miss and return a fallback. One process-wide instance, filled on first use or by
 * SetCurrent, serves Current.
 */
#include "engine/config/settings.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <toml.hpp>

#include "engine/config/paths.h"
#include "engine/core/bounded_file.h"
#include "engine/core/log.h"

namespace engine::config {
namespace fs = std::filesystem;

namespace {

using ValueMap = std::map<std::string, Settings::Value, std::less<>>;

// Kinds that the getters know, in the order of Settings::Value.
const char* KindName(const Settings::Value& v) {
    // The case numbers are positions in the Settings::Value variant, so reordering its types means
    // reordering these cases too.
    switch (v.index()) {
        case 0:
            return "a boolean";
        case 1:
            return "an integer";
        case 2:
            return "a number";
        case 3:
            return "a text";
        case 4:
            return "a list of texts";
        case 5:
            return "a list of integers";
    }
    return "?";
}

// Turns one TOML leaf into a value; nullopt (with a message) for kinds the game does not use.
std::optional<Settings::Value> ToValue(const toml::value& v, std::string& why) {
    switch (v.type()) {
        case toml::value_t::boolean:
            return Settings::Value(v.as_boolean());
        case toml::value_t::integer:
            return Settings::Value(static_cast<std::int64_t>(v.as_integer()));
        case toml::value_t::floating:
            return Settings::Value(static_cast<double>(v.as_floating()));
        case toml::value_t::string:
            return Settings::Value(v.as_string().str);
        case toml::value_t::array: {
            const auto& arr = v.as_array();
            // An empty list shows no element kind, so it is stored as a list of texts. Override
            // and the list getters accept an empty list of either kind to make up for this.
            if (arr.empty()) return Settings::Value(std::vector<std::string>{});
            // The first element decides the kind of the whole list. [1, "a"] starts as a list of
            // integers and is refused at the second element.
            if (arr.front().is_string()) {
                std::vector<std::string> out;
                for (const auto& e : arr) {
                    if (!e.is_string()) {
                        why = "a list must hold only texts or only integers";
                        return std::nullopt;
                    }
                    out.push_back(e.as_string().str);
                }
                return Settings::Value(std::move(out));
            }
            if (arr.front().is_integer()) {
                std::vector<std::int64_t> out;
                for (const auto& e : arr) {
                    if (!e.is_integer()) {
                        why = "a list must hold only texts or only integers";
                        return std::nullopt;
                    }
                    out.push_back(e.as_integer());
                }
                return Settings::Value(std::move(out));
            }
            why = "a list must hold only texts or only integers";
            return std::nullopt;
        }
        default:
            why = "dates, times and lists of tables are not used in settings";
            return std::nullopt;
    }
}

// Recurses into tables, building the key from the names on the way down, so only leaves get an
// entry and an empty table leaves none. A leaf of an unsupported kind adds a message and is
// skipped, while its neighbours are still stored. The recursion depth is bounded because ParseText
// runs NestingScan first.
void Flatten(const toml::value& table, const std::string& prefix, const std::string& source, ValueMap& out,
             std::vector<std::string>& errors) {
    for (const auto& [name, v] : table.as_table()) {
        std::string key = prefix.empty() ? name : prefix + "." + name;
        if (v.is_table()) {
            Flatten(v, key, source, out, errors);
            continue;
        }
        std::string why;
        if (auto value = ToValue(v, why)) {
            out[key] = std::move(*value);
        } else {
            errors.push_back(source + ": " + key + ": " + why);
        }
    }
}

// Whether `text` is well-formed UTF-8, as TOML requires: the TOML parser reads past the end of
// some strings holding bytes that are not.
bool IsUtf8Text(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of continuation bytes; 4 marks a byte that cannot start a
        // character, such as a stray continuation byte or 0xC0.
        size_t extra = b < 0x80                   ? 0
                       : (b >= 0xC2 && b <= 0xDF) ? 1
                       : (b >= 0xE0 && b <= 0xEF) ? 2
                       : (b >= 0xF0 && b <= 0xF4) ? 3
                                                  : 4;
        // The second test catches a character cut off by the end of the text, so the loop below
        // never reads past it.
        if (extra == 4 || text.size() - i <= extra) return false;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. For E2 82 AC the value goes from 2 to 130 to 8364, which is U+20AC.
        unsigned value = extra == 0 ? b : b & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            value = (value << 6) | (c & 0x3F);
        }
        static constexpr unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, values past the Unicode range and surrogates. E0 80 80 decodes
        // to 0, below the 0x800 that three bytes must reach, and ED A0 80 decodes to 0xD800.
        if (value < kLeast[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// How deep tables and lists may nest. The game's settings are two levels deep; the TOML
// parser recurses once per level, so a file of thousands of "[" must never reach it.
constexpr int kMaxNesting = 16;

// Walks TOML text the way its grammar nests, without parsing values: brackets and braces
// outside strings and comments, plus the dots of table headers and dotted keys (each one
// opens a table). Returns what is wrong, empty when the text nests within the limit.
class NestingScan {
  public:
    explicit NestingScan(std::string_view text) : text_(text) {}

    // Stops at the first step that passes the limit, so the rest of the text is not scanned.
    std::string Problem() {
        while (pos_ < text_.size()) {
            if (!Step())
                return "tables or lists nested deeper than " + std::to_string(kMaxNesting) + " levels";
        }
        return {};
    }

  private:
    // A bracket or brace that is open, with the dots of the key that owns it.
    struct Open {
        char bracket;
        int ownerDots;
    };

    // Consumes one character, or a whole string, comment or header, and returns false once the
    // nesting is too deep. Strings are handled first so that brackets, dots and # inside them do
    // not count.
    bool Step() {
        const char c = text_[pos_];
        if (c == '"' || c == '\'') {
            SkipString(c);
            return true;
        }
        ++pos_;
        switch (c) {
            case '#':
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
                return true;
            case '\n':
                // Outside brackets a new line begins a new key. Inside them a list may simply run
                // over several lines, so the state is left alone.
                if (open_.empty()) StartKey();
                return true;
            case '=':
                inKey_ = false;
                return true;
            case '.':
                // Dots count only while a key is being read; the one in 1.5 comes after the equals
                // sign and adds nothing.
                if (inKey_) ++keyDots_;
                return Within();
            case ',':
                // In an inline table a comma leads to another key; in a list it leads to another
                // value.
                if (!open_.empty() && open_.back().bracket == '{') StartKey();
                return true;
            case '[':
                // With nothing open, a bracket where a key could start is a table header. After an
                // equals sign inKey_ is false, so the same character opens a list.
                if (open_.empty() && inKey_) return ReadHeader();
                Push(c);
                inKey_ = false;
                return Within();
            case '{':
                Push(c);
                StartKey();
                return Within();
            case ']':
            case '}':
                Pop();
                return true;
            default:
                return true;
        }
    }

    // "[a.b]" or "[[a.b]]": its tables hold every key below it.
    bool ReadHeader() {
        // The first bracket is already consumed; this steps over the second one of an
        // array-of-tables header.
        if (pos_ < text_.size() && text_[pos_] == '[') ++pos_;
        int dots = 0;
        while (pos_ < text_.size() && text_[pos_] != ']' && text_[pos_] != '\n') {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                SkipString(c);
                continue;
            }
            if (c == '.') ++dots;
            ++pos_;
        }
        while (pos_ < text_.size() && text_[pos_] == ']') ++pos_;
        // Replaces the previous depth instead of adding to it, since a header names its tables
        // from the root. [a.b] has one dot and gives 2.
        tableDepth_ = dots + 1;
        keyDots_ = 0;
        inKey_ = false;  // the rest of the header line holds no key
        return Within();
    }

    void StartKey() {
        keyDots_ = 0;
        inKey_ = true;
    }

    // Moves the owning key's dots into nestedDots_, so they still count while keys inside the
    // bracket are measured from zero.
    void Push(char bracket) {
        open_.push_back({bracket, keyDots_});
        nestedDots_ += keyDots_;
        keyDots_ = 0;
    }

    void Pop() {
        // A closing bracket with no partner is ignored here and left for the parser to judge.
        if (open_.empty()) return;
        // Takes back exactly what the matching Push added, so closed values no longer weigh on the
        // keys that follow.
        nestedDots_ -= open_.back().ownerDots;
        open_.pop_back();
        keyDots_ = 0;
        inKey_ = false;
    }

    // Adds up all the levels open at this point. Under [a.b], the line c.d = [[1]] reaches 2 for
    // the header, 1 for the key's dot and 2 for the brackets, 5 in total.
    bool Within() const {
        return tableDepth_ + nestedDots_ + keyDots_ + static_cast<int>(open_.size()) <= kMaxNesting;
    }

    // Moves past a string of either quote, single- or multi-line; basic strings know escapes.
    void SkipString(char quote) {
        const std::string three(3, quote);
        const bool multi = text_.substr(pos_, 3) == three;
        pos_ += multi ? 3 : 1;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // Skips the escaped character as well, so that \" does not end the string.
            // Single-quoted strings have no escapes, and a backslash there is plain text.
            if (quote == '"' && c == '\\') {
                pos_ += 2;
                continue;
            }
            if (!multi && c == '\n') return;  // an unclosed string; the parser reports it
            if (c == quote && (!multi || text_.substr(pos_, 3) == three)) {
                pos_ += multi ? 3 : 1;
                return;
            }
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Open> open_;
    int tableDepth_ = 0;  // tables opened by the last header
    int nestedDots_ = 0;  // dots of the keys that own the open brackets
    int keyDots_ = 0;     // dots of the key being read, or of the one whose value this is
    // Starts true because the text may open with a key or a header before any newline.
    bool inKey_ = true;
};

// Adds the values of one TOML text to `out`. False means the text was rejected as a whole and
// nothing was added; true can still come with messages about single keys that Flatten skipped. The
// checks must stay ahead of toml::parse, as they keep input from it that it cannot handle.
bool ParseText(std::string_view text, const std::string& source, ValueMap& out,
               std::vector<std::string>& errors) {
    if (text.size() > kMaxSettingsBytes) {
        errors.push_back("bad settings file " + source + ": larger than " +
                         std::to_string(kMaxSettingsBytes) + " bytes");
        return false;
    }
    if (!IsUtf8Text(text)) {
        errors.push_back("bad settings file " + source + ": not UTF-8 text");
        return false;
    }
    if (std::string problem = NestingScan(text).Problem(); !problem.empty()) {
        errors.push_back("bad settings file " + source + ": " + problem);
        return false;
    }
    try {
        std::istringstream in{std::string(text)};
        toml::value root = toml::parse(in, source);
        Flatten(root, "", source, out, errors);
        return true;
    } catch (const std::exception& e) {
        errors.push_back(std::string("bad settings file ") + e.what());
        return false;
    }
}

// Lays a user value over a default: the kind must match, except that an integer
// may stand for a number and an empty list for any list. False leaves `target` alone.
bool Override(Settings::Value& target, const Settings::Value& user) {
    if (target.index() == user.index()) {
        target = user;
        return true;
    }
    // Lets a user write 2 where the default is 2.0. The reverse is refused: a default written as 1
    // is an integer, and a user's 1.5 does not replace it.
    if (std::holds_alternative<double>(target) && std::holds_alternative<std::int64_t>(user)) {
        target = static_cast<double>(std::get<std::int64_t>(user));
        return true;
    }
    const bool userEmptyList = (std::holds_alternative<std::vector<std::string>>(user) &&
                                std::get<std::vector<std::string>>(user).empty()) ||
                               (std::holds_alternative<std::vector<std::int64_t>>(user) &&
                                std::get<std::vector<std::int64_t>>(user).empty());
    // Clearing the target instead of assigning the user's value keeps it a list of integers,
    // although an empty list arrives from ToValue as a list of texts.
    if (userEmptyList && std::holds_alternative<std::vector<std::int64_t>>(target)) {
        std::get<std::vector<std::int64_t>>(target).clear();
        return true;
    }
    if (userEmptyList && std::holds_alternative<std::vector<std::string>>(target)) {
        std::get<std::vector<std::string>>(target).clear();
        return true;
    }
    return false;
}

std::optional<std::string> ReadFile(const fs::path& path, std::string& error) {
    auto text = ReadFileBounded(path, kMaxSettingsBytes, error);
    // The message from ReadFileBounded already begins with the path, so only the prefix is added.
    if (!text) error = "cannot read the settings file " + error;
    return text;
}

// Holds null until the first SetCurrent, which is how Current knows that it still has to load.
std::unique_ptr<Settings>& CurrentSlot() {
    static std::unique_ptr<Settings> current;
    return current;
}

}  // namespace

LoadResult Settings::Parse(std::string_view defaultsText, std::string_view userText,
                           std::string_view defaultsName, std::string_view userName) {
    LoadResult result;
    // The result is not checked: with bad defaults the user's values are still taken, and the
    // message in `errors` makes ok() false.
    ParseText(defaultsText, std::string(defaultsName), result.settings.values_, result.errors);
    if (userText.empty()) return result;

    ValueMap user;
    std::string source(userName);
    // A rejected user text leaves the defaults untouched. Parsing into a separate map is what
    // allows each value to be compared with its default before it replaces it.
    if (!ParseText(userText, source, user, result.errors)) return result;
    for (auto& [key, value] : user) {
        auto def = result.settings.values_.find(key);
        if (def == result.settings.values_.end()) {
            // Kept, so that a newer file still works with an older build; a typo shows up here.
            LogWarning(source + ": unknown setting " + key);
            result.settings.values_[key] = std::move(value);
            continue;
        }
        // On a mismatch only this key keeps its default; the loop goes on with the others.
        if (!Override(def->second, value)) {
            result.errors.push_back(source + ": " + key + " must be " + KindName(def->second) + ", not " +
                                    KindName(value) + "; the default is kept");
        }
    }
    return result;
}

LoadResult Settings::LoadFiles(const fs::path& defaultsFile, std::optional<fs::path> userFile,
                               bool userFileRequired) {
    LoadResult result;
    std::string error;
    auto defaults = ReadFile(defaultsFile, error);
    if (!defaults) {
        result.errors.push_back(error);
        // Continues with empty defaults, so that the user file is still read and its problems are
        // reported in the same run.
        defaults = "";
    }
    std::string userText;
    std::string userName = "user settings";
    if (userFile) {
        userName = userFile->string();
        std::error_code ec;
        // With the error code given, exists returns false instead of throwing when the path cannot
        // be examined, and the file then counts as not found.
        if (fs::exists(*userFile, ec)) {
            if (auto text = ReadFile(*userFile, error)) {
                userText = std::move(*text);
            } else {
                result.errors.push_back(error);
            }
        } else if (userFileRequired) {
            result.errors.push_back("settings file not found: " + userFile->string());
        }
    }
    LoadResult parsed = Parse(*defaults, userText, defaultsFile.string(), userName);
    // Parse starts a list of its own, so the messages about reading the files are put in front of
    // it to keep the order in which things happened.
    parsed.errors.insert(parsed.errors.begin(), result.errors.begin(), result.errors.end());
    return parsed;
}

LoadResult Settings::Load(std::optional<fs::path> userFile) {
    // Must be taken before the default path is filled in. A path the caller named has to exist,
    // while a missing per-user file is normal and passes silently.
    const bool required = userFile.has_value();
    if (!userFile) userFile = UserSettingsFile();
    return LoadFiles(ContentDir() / "settings.toml", userFile, required);
}

bool Settings::Has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

namespace {

// Returns a pointer into the map, or null after logging whether the key is missing or of another
// kind. The pointer lasts only as long as the entry is unchanged, so the getters copy the value at
// once. `wanted` serves only the message.
template <typename T>
const T* Lookup(const ValueMap& values, std::string_view key, const char* wanted) {
    auto it = values.find(key);
    if (it == values.end()) {
        LogError("missing setting " + std::string(key));
        return nullptr;
    }
    const T* v = std::get_if<T>(&it->second);
    if (v == nullptr) {
        LogError("setting " + std::string(key) + " is " + KindName(it->second) + ", expected " + wanted);
    }
    return v;
}

}  // namespace

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    const auto* v = Lookup<std::string>(values_, key, "a text");
    return v != nullptr ? *v : std::string(fallback);
}

std::int64_t Settings::GetInt(std::string_view key, std::int64_t fallback) const {
    const auto* v = Lookup<std::int64_t>(values_, key, "an integer");
    return v != nullptr ? *v : fallback;
}

double Settings::GetFloat(std::string_view key, double fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // An integer is tried first because TOML reads 3 as an integer and 3.0 as a float; without
        // this, Lookup<double> would log an error for the former.
        if (const auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*i);
    }
    const auto* v = Lookup<double>(values_, key, "a number");
    return v != nullptr ? *v : fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
    const auto* v = Lookup<bool>(values_, key, "a boolean");
    return v != nullptr ? *v : fallback;
}

std::vector<std::string> Settings::GetStringList(std::string_view key) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // An empty list of the other kind is a valid empty result, so it returns before Lookup can
        // log a mismatch.
        if (const auto* ints = std::get_if<std::vector<std::int64_t>>(&it->second); ints && ints->empty())
            return {};
    }
    const auto* v = Lookup<std::vector<std::string>>(values_, key, "a list of texts");
    return v != nullptr ? *v : std::vector<std::string>{};
}

std::vector<std::int64_t> Settings::GetIntList(std::string_view key) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Needed for every list written as [], since ToValue stores it as an empty list of texts.
        if (const auto* strs = std::get_if<std::vector<std::string>>(&it->second); strs && strs->empty())
            return {};
    }
    const auto* v = Lookup<std::vector<std::int64_t>>(values_, key, "a list of integers");
    return v != nullptr ? *v : std::vector<std::int64_t>{};
}

fs::path UserSettingsFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask. The function only builds the
    // path and creates nothing.
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "skirmish" / "settings.toml";
    }
    const char* home = std::getenv("HOME");
    fs::path base = (home != nullptr && *home != '\0') ? fs::path(home) : fs::current_path();
    return base / ".config" / "skirmish" / "settings.toml";
}

bool LoadCurrent(std::optional<fs::path> userFile) {
    LoadResult result = Settings::Load(std::move(userFile));
    for (const std::string& e : result.errors) LogError(e);
    // Installed even when there were errors, so the game runs with whatever could be loaded. Only
    // `settings` is moved from, which leaves `errors` intact for ok() below.
    SetCurrent(std::move(result.settings));
    return result.ok();
}

void SetCurrent(Settings settings) {
    // Destroys the previous Settings object, so a reference obtained earlier from Current must not
    // be used after this call.
    CurrentSlot() = std::make_unique<Settings>(std::move(settings));
}

const Settings& Current() {
    // The result can be ignored: LoadCurrent logs its errors and fills the slot either way, so the
    // dereference below has an object to refer to.
    if (!CurrentSlot()) LoadCurrent();
    return *CurrentSlot();
}

}  // namespace engine::config
