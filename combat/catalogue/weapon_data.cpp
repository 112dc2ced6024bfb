/*
 * Turns the weapon JSON files of a folder into checked WeaponData records and keeps the game's own
 * set in memory. A file passes its header check first, then its weapons are built in order: a
 * starting record is copied, the entry's own fields are laid over it, deltas are added, and the
 * result must hold every field of kWeaponFields. Errors gather in one Problems object per file,
 * and a single error drops all weapons of that file. LoadWeaponData repeats this until references
 * between files resolve, then compares the outcome with the catalogue and sorts it. GameWeapons
 * does so once and serves the stored set until ForgetGameWeapons clears it.
 */
#include "combat/catalogue/weapon_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "combat/catalogue/weapon_fields.h"
#include "engine/audio/synth/effects.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace combat {

namespace {

using nlohmann::json;

// Fields of a weapon entry that are not WeaponItme fields.
constexpr std::array<std::string_view, 6> kEntryFields = {"name", "like", "add", "bot", "default", "scope"};
// ReadHeader reports any other top-level key, so a new header key has to be listed here before a
// file may use it.
constexpr std::array<std::string_view, 5> kFileFields = {"family", "kind", "prefab", "defaults", "weapons"};

// Collects the errors of one file, each prefixed with the file and the weapon.
class Problems {
  public:
    explicit Problems(std::string file) : file_(std::move(file)) {}
    // An empty `weapon` marks an error of the file itself and leaves that part out: "a.json:
    // cannot be read" against "a.json: AK47: authored twice".
    void Add(std::string_view weapon, const std::string& what) {
        std::string line = file_ + ": ";
        if (!weapon.empty()) line += std::string(weapon) + ": ";
        errors_.push_back(line + what);
    }
    void Field(std::string_view weapon, std::string_view field, const std::string& what) {
        Add(weapon, "field \"" + std::string(field) + "\": " + what);
    }
    bool any() const { return !errors_.empty(); }
    // Mutable so that LoadWeaponFile can move the list into its result.
    std::vector<std::string>& errors() { return errors_; }

  private:
    std::string file_;
    std::vector<std::string> errors_;
};

bool IsEffect(const std::string& name) {
    const auto& names = engine::audio::synth::EffectNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string TypeWord(const json& v) {
    return std::string(v.type_name());
}

// Why `value` does not fit the field, or empty when it does.
std::string CheckValue(const FieldDef& def, const json& value) {
    // Each case tests the JSON type before get<>, which throws on a mismatch. A number written
    // with a decimal point parses as a float, so 30.0 is refused where a whole number is wanted,
    // while a Float field takes both 30 and 30.5.
    switch (def.type) {
        case FieldType::Float:
            if (!value.is_number()) return "expected a number, got " + TypeWord(value);
            if (value.get<double>() < 0) return "must not be negative";
            return {};
        // Negative values pass here, unlike in Count: a mark rotation of -45 is valid.
        case FieldType::Int:
            if (!value.is_number_integer()) return "expected a whole number, got " + TypeWord(value);
            return {};
        case FieldType::Count:
            if (!value.is_number_integer()) return "expected a whole number, got " + TypeWord(value);
            if (value.get<long long>() < 0) return "must not be negative";
            return {};
        case FieldType::Bool:
            if (!value.is_boolean()) return "expected true or false, got " + TypeWord(value);
            return {};
        case FieldType::State:
            if (!value.is_string()) return "expected a state name, got " + TypeWord(value);
            return {};
        case FieldType::Fov:
            if (!value.is_number_integer()) return "expected whole degrees, got " + TypeWord(value);
            if (value.get<long long>() < 1 || value.get<long long>() > 179) return "must lie in 1 to 179";
            return {};
        case FieldType::GrenadeType: {
            // A value that is no string becomes "", which matches none of the three words, so one
            // test covers a wrong type and a wrong word.
            const std::string s = value.is_string() ? value.get<std::string>() : "";
            if (s != "Grenade" && s != "Flashbang" && s != "Smoke")
                return "expected \"Grenade\", \"Flashbang\" or \"Smoke\"";
            return {};
        }
        case FieldType::Clip:
            if (!value.is_string()) return "expected a sound name, got " + TypeWord(value);
            if (!value.get<std::string>().empty() && !IsEffect(value.get<std::string>()))
                return "no sound named \"" + value.get<std::string>() + "\"";
            return {};
        case FieldType::ClipList:
            if (!value.is_array()) return "expected a list of sound names, got " + TypeWord(value);
            // The "" that a single clip may hold gets no exemption here. A weapon without such
            // sounds has an empty list, which passes because the loop never runs.
            for (const json& e : value)
                if (!e.is_string() || !IsEffect(e.get<std::string>())) return "no sound named " + e.dump();
            return {};
    }
    return {};
}

// The types that "add" may change; a new numeric FieldType must be named here too, or its deltas
// are refused.
bool IsNumeric(FieldType t) {
    return t == FieldType::Float || t == FieldType::Int || t == FieldType::Count || t == FieldType::Fov;
}

// Copies the WeaponItme fields of `from` over `into`, checking names and types.
void MergeFields(const json& from, json& into, std::string_view weapon, Problems& problems, bool entry) {
    for (const auto& [key, value] : from.items()) {
        // Only an entry may carry these keys. Inside "defaults", where `entry` is false, "bot" or
        // "scope" goes on to the look-up and is reported as unknown.
        if (entry && std::find(kEntryFields.begin(), kEntryFields.end(), key) != kEntryFields.end()) continue;
        const FieldDef* def = FindWeaponField(key);
        if (!def) {
            problems.Field(weapon, key, "unknown field");
            continue;
        }
        const std::string why = CheckValue(*def, value);
        // A refused value is not copied, so `into` only ever receives checked ones. The key keeps
        // what the starting record gave it, or stays absent and is then reported as missing as
        // well.
        if (!why.empty()) {
            problems.Field(weapon, key, why);
            continue;
        }
        // Replaces the whole value: a SpecialClip list takes the place of the inherited list and
        // is not joined to it.
        into[key] = value;
    }
}

// Applies "add": number deltas on the merged record.
void ApplyDeltas(const json& add, json& fields, std::string_view weapon, Problems& problems) {
    if (!add.is_object()) {
        problems.Field(weapon, "add", "expected an object of number changes");
        return;
    }
    for (const auto& [key, delta] : add.items()) {
        const FieldDef* def = FindWeaponField(key);
        if (!def || !IsNumeric(def->type)) {
            problems.Field(weapon, "add." + key, def ? "only numbers can be added to" : "unknown field");
            continue;
        }
        // A whole-number field takes whole deltas only: 0.5 is refused for MainDamage but accepted
        // for MoveSpeed.
        if (!delta.is_number() || (def->type != FieldType::Float && !delta.is_number_integer())) {
            problems.Field(weapon, "add." + key, "expected a number, got " + TypeWord(delta));
            continue;
        }
        if (!fields.contains(key)) continue;  // reported as missing below
        // The sum keeps the number type of the field, so a whole-number field stays an integer in
        // the record. The get calls find a number here because MergeFields let nothing else in
        // under these keys.
        json sum = def->type == FieldType::Float
                       ? json(fields[key].get<double>() + delta.get<double>())
                       : json(fields[key].get<long long>() + delta.get<long long>());
        // A valid delta can still push the result out of range: WeaponFov 170 plus 10 gives 180
        // and is refused, as is MainDamage 30 minus 31. The field then keeps its value from before
        // the delta.
        const std::string why = CheckValue(*def, sum);
        if (!why.empty()) {
            problems.Field(weapon, "add." + key, why);
            continue;
        }
        fields[key] = sum;
    }
}

// These values come from the entry alone. A weapon made with "like" takes over the base's record,
// but its bot and default flags start again at false and its scope at 0.
void ReadMeta(const json& entry, WeaponData& data, Problems& problems) {
    // An absent key leaves the struct's initial value. The contains test has to come first, since
    // operator[] on a const json requires the key to exist.
    auto flag = [&](const char* key, bool& out) {
        if (!entry.contains(key)) return;
        if (entry[key].is_boolean())
            out = entry[key].get<bool>();
        else
            problems.Field(data.name, key, "expected true or false, got " + TypeWord(entry[key]));
    };
    flag("bot", data.bot);
    flag("default", data.isDefault);
    if (entry.contains("scope")) {
        const json& s = entry["scope"];
        if (s.is_number_integer() && s.get<int>() >= 0 && s.get<int>() <= 3)
            data.scope = s.get<int>();
        else
            problems.Field(data.name, "scope", "expected 0 to 3");
    }
}

// An unknown word gives None, which ReadHeader turns into an error, so no loaded weapon has that
// kind.
WeaponKind ParseKind(const std::string& s) {
    if (s == "main") return WeaponKind::Main;
    if (s == "minor") return WeaponKind::Minor;
    if (s == "melee") return WeaponKind::Melee;
    if (s == "grenade") return WeaponKind::Grenade;
    return WeaponKind::None;
}

// What all weapons of one file share. The defaults may be incomplete, because ReadWeapon looks for
// missing fields only after an entry has been merged.
struct FileHeader {
    std::string family, prefab;
    WeaponKind kind = WeaponKind::None;
    json defaults = json::object();
};

// Carries on after an error, so one pass lists every header problem. True guarantees that
// "weapons" is an array, which LoadWeaponFile relies on when it iterates. False stops the file
// before its weapons are read, so a bad default is reported once and not again as a missing field
// of each weapon.
bool ReadHeader(const json& doc, FileHeader& header, Problems& problems) {
    for (const auto& [key, value] : doc.items())
        if (std::find(kFileFields.begin(), kFileFields.end(), key) == kFileFields.end())
            problems.Field("", key, "unknown field");
    auto text = [&](const char* key, std::string& out) {
        if (!doc.contains(key) || !doc[key].is_string() || doc[key].get<std::string>().empty())
            problems.Field("", key, doc.contains(key) ? "expected a name" : "missing");
        else
            out = doc[key].get<std::string>();
    };
    text("family", header.family);
    text("prefab", header.prefab);
    std::string kind;
    text("kind", kind);
    header.kind = ParseKind(kind);
    // An empty `kind` means that text() has already reported the key, so it is not reported a
    // second time.
    if (!kind.empty() && header.kind == WeaponKind::None)
        problems.Field("", "kind", "expected \"main\", \"minor\", \"melee\" or \"grenade\"");
    if (doc.contains("defaults")) {
        if (doc["defaults"].is_object())
            MergeFields(doc["defaults"], header.defaults, "defaults", problems, false);
        else
            problems.Field("", "defaults", "expected an object");
    }
    if (!doc.contains("weapons") || !doc["weapons"].is_array())
        problems.Field("", "weapons", doc.contains("weapons") ? "expected a list" : "missing");
    return !problems.any();
}

// The record a weapon starts from: the family's defaults, or the weapon it is like.
json StartingFields(const json& entry, const FileHeader& header, const WeaponDataSet& file,
                    const WeaponDataSet& known, WeaponData& data, Problems& problems) {
    // The two sources exclude each other: with a valid "like", the defaults of this file add
    // nothing, not even for fields the entry leaves out.
    if (!entry.contains("like")) return header.defaults;
    if (!entry["like"].is_string()) {
        problems.Field(data.name, "like", "expected a weapon name");
        return header.defaults;
    }
    data.like = entry["like"].get<std::string>();
    // Looks at the weapons above this one in the same file, then at files already loaded. A base
    // further down the same file is not found, however often the file is read again.
    const WeaponData* base = file.Find(data.like);
    if (!base) base = known.Find(data.like);
    if (!base) {
        problems.Field(data.name, "like", "no weapon \"" + data.like + "\" before this one");
        return header.defaults;
    }
    // Returned as a copy, so the merge cannot alter the base, and the record does not depend on
    // where the base is stored when the new weapon is added.
    return base->fields;
}

// Replacement comes before addition. With AK47 at MainDamage 30, an entry "like" it that adds 2
// ends at 32; if the entry also sets MainDamage to 40, it ends at 42. Missing fields are looked
// for after both steps, when no source is left that could supply them.
void ReadWeapon(const json& entry, const FileHeader& header, const WeaponDataSet& known, WeaponDataSet& file,
                Problems& problems, const std::string& path) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        entry["name"].get<std::string>().empty()) {
        problems.Field("", "name", "every weapon needs a name");
        return;
    }
    WeaponData data;
    data.name = entry["name"].get<std::string>();
    // Family, prefab and kind come from this file even when "like" names a weapon of another
    // family; only the record crosses over.
    data.family = header.family;
    data.prefab = header.prefab;
    data.kind = header.kind;
    data.file = path;
    // The file read later loses a clash of names, and with it all of its other weapons.
    if (file.Find(data.name) || known.Find(data.name)) {
        problems.Add(data.name, "authored twice");
        return;
    }
    json fields = StartingFields(entry, header, file, known, data, problems);
    MergeFields(entry, fields, data.name, problems, true);
    if (entry.contains("add")) ApplyDeltas(entry["add"], fields, data.name, problems);
    for (const FieldDef& def : kWeaponFields)
        if (!fields.contains(def.name)) problems.Field(data.name, def.name, "missing");
    ReadMeta(entry, data, problems);
    data.fields = std::move(fields);
    // Added even when errors were noted, so later entries "like" this one still find it and raise
    // no follow-up error. LoadWeaponFile empties the set in that case.
    file.Add(std::move(data));
}

// Only adds errors and removes nothing: a weapon with an unknown name or the wrong kind stays in
// the data, so a caller that needs a full match must look at ok().
void CheckCatalogue(WeaponLoadResult& result) {
    for (const WeaponData& w : result.data.weapons()) {
        const CatalogueEntry* entry = FindCatalogueEntry(w.name);
        if (!entry)
            result.errors.push_back(w.file + ": " + w.name + ": not a weapon of the catalogue");
        else if (entry->kind != w.kind)
            result.errors.push_back(w.file + ": " + w.name + ": a " + std::string(KindName(entry->kind)) +
                                    " weapon in a " + std::string(KindName(w.kind)) + " family");
    }
    // Weapons of a file that failed show up here too, so a broken file yields its own errors plus
    // one for each catalogue name that went missing with it.
    for (const CatalogueEntry& entry : WeaponCatalogue())
        if (!result.data.Find(entry.name))
            result.errors.push_back("weapons: " + std::string(entry.name) + ": no record authored");
}

}  // namespace

// The result points into a constant table and stays valid for the whole run.
const FieldDef* FindWeaponField(std::string_view name) {
    for (const FieldDef& def : kWeaponFields)
        if (def.name == name) return &def;
    return nullptr;
}

// A missing field or one of another type reads as 0, so a misspelt field name at the caller goes
// unnoticed. The other three getters fall back to 0, false and "" in the same way.
float WeaponData::Float(std::string_view field) const {
    auto it = fields.find(field);
    return it != fields.end() && it->is_number() ? it->get<float>() : 0.0f;
}

// Drops the fraction when used on a Float field: 2.9 reads as 2.
int WeaponData::Int(std::string_view field) const {
    auto it = fields.find(field);
    return it != fields.end() && it->is_number() ? it->get<int>() : 0;
}

bool WeaponData::Bool(std::string_view field) const {
    auto it = fields.find(field);
    return it != fields.end() && it->is_boolean() && it->get<bool>();
}

std::string WeaponData::String(std::string_view field) const {
    auto it = fields.find(field);
    return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The pointer leads into the vector, so Add, SortByCatalogue or replacing the set can leave it
// dangling or on another weapon.
const WeaponData* WeaponDataSet::Find(std::string_view name) const {
    for (const WeaponData& w : weapons_)
        if (w.name == name) return &w;
    return nullptr;
}

void WeaponDataSet::SortByCatalogue() {
    // The cast turns a negative index into a very large one, which puts it behind every real
    // position. Stable sorting keeps weapons with equal indices in the order they were loaded.
    std::stable_sort(weapons_.begin(), weapons_.end(), [](const WeaponData& a, const WeaponData& b) {
        const unsigned ia = static_cast<unsigned>(CatalogueIndex(a.name));  // unknown names last
        const unsigned ib = static_cast<unsigned>(CatalogueIndex(b.name));
        return ia < ib;
    });
}

WeaponLoadResult LoadWeaponFile(const std::string& path, const WeaponDataSet& known) {
    WeaponLoadResult result;
    Problems problems(path);
    std::ifstream in(path);
    if (!in) {
        problems.Add("", "cannot be read");
        result.errors = std::move(problems.errors());
        return result;
    }
    // The last argument switches exceptions off, so bad syntax gives a discarded value that the
    // next test catches.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problems.Add("", "not a JSON object");
        result.errors = std::move(problems.errors());
        return result;
    }
    FileHeader header;
    if (ReadHeader(doc, header, problems))
        for (const json& entry : doc["weapons"])
            ReadWeapon(entry, header, known, result.data, problems, path);
    if (problems.any()) {
        result.data = {};  // a broken file gives nothing, so no weapon runs on half its numbers
        result.errors = std::move(problems.errors());
    }
    return result;
}

WeaponLoadResult LoadWeaponData(const std::string& dir) {
    WeaponLoadResult result;
    std::vector<std::filesystem::path> files;
    // With an error code the iterator does not throw for an unreadable folder: the loop runs zero
    // times, and the catalogue check then also reports every name as not authored.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    if (ec) result.errors.push_back(dir + ": cannot be read");
    // Folder order is unspecified. Sorting fixes which of two files with the same weapon is read
    // first, and the order of the messages.
    std::sort(files.begin(), files.end());
    // A "like" may point into a later file: read the files that wait on one again afterwards.
    std::vector<std::filesystem::path> pending = files;
    // Say a.json is "like" a weapon of b.json: round one fails a and loads b, round two loads a.
    // Every round that continues has loaded at least one file, so files.size() rounds are enough.
    for (size_t round = 0; round < files.size() && !pending.empty(); ++round) {
        std::vector<std::filesystem::path> waiting;
        // Starts empty each round, so an error that a later round resolves never reaches the
        // result.
        std::vector<std::string> lastErrors;
        for (const auto& file : pending) {
            // Weapons loaded earlier in this same round already count as known, so a reference to
            // a file earlier in name order needs no second round.
            WeaponLoadResult one = LoadWeaponFile(file.string(), result.data);
            if (one.ok()) {
                for (const WeaponData& w : one.data.weapons()) result.data.Add(w);
            } else {
                waiting.push_back(file);
                lastErrors.insert(lastErrors.end(), one.errors.begin(), one.errors.end());
            }
        }
        // No file loaded means another round would fail the same way. This also ends the loop for
        // files that refer to each other in a circle, and both then report their missing base.
        const bool progress = waiting.size() < pending.size();
        pending = std::move(waiting);
        if (!progress || pending.empty()) {
            result.errors.insert(result.errors.end(), lastErrors.begin(), lastErrors.end());
            break;
        }
    }
    CheckCatalogue(result);
    result.data.SortByCatalogue();
    return result;
}

namespace {
struct GameWeaponState {
    bool loaded = false;
    WeaponDataSet data;
};
GameWeaponState& GameState() {
    static GameWeaponState state;
    return state;
}
}  // namespace

const WeaponDataSet& GameWeapons() {
    GameWeaponState& state = GameState();
    if (!state.loaded) {
        // Set before loading, so a load with errors is not tried again on each call. The weapons
        // of the files that did load are served all the same.
        state.loaded = true;
        WeaponLoadResult result = LoadWeaponData(engine::Engine::ContentDir() + "/weapons");
        for (const std::string& e : result.errors) engine::LogError("weapons: " + e);
        state.data = std::move(result.data);
    }
    return state.data;
}

// Destroys the stored records, so pointers taken from GameWeapons().Find() before this call must
// not be used afterwards.
void ForgetGameWeapons() {
    GameState() = {};
}

}  // namespace combat
