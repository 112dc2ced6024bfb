#pragma once
// The authored numbers of every weapon, read from content/weapons/*.json. One file per family:
//
//   { "family": "Rifle", "kind": "main", "prefab": "Rifle",
//     "defaults": { every WeaponItme field the family shares },
//     "weapons": [
//       { "name": "AK47", "bot": true, "MainDamage": 30, ... },
//       { "name": "AK47-圣诞", "like": "AK47", "add": { "MainDamage": 2 }, "bot": true } ] }
//
// A weapon is the family's defaults with its own fields on top; "like" starts from another
// weapon's record instead (any file), and "add" raises or lowers numbers of the result. Besides
// the WeaponItme fields (weapon_fields.h) an entry may say "bot" (bots draw it), "default" (a
// fresh bag holds it) and "scope" (the overlay of a premium scope, 1 to 3).
//
// A file with a missing, unknown or mistyped field loads nothing; the error names the file, the
// weapon and the field. The catalogue check also wants each of the 76 names exactly once, in a
// family of its kind.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/catalogue/catalogue.h"

namespace combat {

struct WeaponData {
    std::string name;
    std::string family;  // "Rifle", "Sniper", ...: the file's family
    std::string prefab;  // the model layout shared by the family (content/weapons/prefabs/)
    std::string file;    // where it was authored
    WeaponKind kind = WeaponKind::None;
    std::string like;  // the weapon it was made from, or empty
    bool bot = false;
    bool isDefault = false;
    int scope = 0;
    // Every WeaponItme field, checked: the WeaponItme component's own fields.
    nlohmann::json fields;

    float Float(std::string_view field) const;
    int Int(std::string_view field) const;
    bool Bool(std::string_view field) const;
    std::string String(std::string_view field) const;
};

class WeaponDataSet {
  public:
    // In catalogue order once checked (LoadWeaponData); in file order otherwise.
    const std::vector<WeaponData>& weapons() const { return weapons_; }
    const WeaponData* Find(std::string_view name) const;
    bool empty() const { return weapons_.empty(); }

    void Add(WeaponData data) { weapons_.push_back(std::move(data)); }
    void SortByCatalogue();

  private:
    std::vector<WeaponData> weapons_;
};

struct WeaponLoadResult {
    WeaponDataSet data;
    std::vector<std::string> errors;  // "<file>: <weapon>: field "MainDamage": missing"
    bool ok() const { return errors.empty(); }
};

// One family file. `known` holds weapons of files read before, for "like".
WeaponLoadResult LoadWeaponFile(const std::string& path, const WeaponDataSet& known = {});
// Every *.json of a folder (name order; "like" may point into any of them), then the catalogue
// check. Weapons of files that failed are absent.
WeaponLoadResult LoadWeaponData(const std::string& dir);

// The game's weapons from the content folder's weapons/, read once; errors go to the log.
const WeaponDataSet& GameWeapons();
// Reads them again on the next GameWeapons() (tests that change the content folder).
void ForgetGameWeapons();

}  // namespace combat
