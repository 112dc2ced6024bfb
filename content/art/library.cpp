/*
 * Makes pictures, skins and models on demand and keeps each result in a map under its name. The
 * constructor fills the recipe map, Make runs a recipe the first time its picture is wanted, and
 * recipes call back into the same library for the models, skins and other pictures they are built
 * from, so shared inputs are made once. Entries are never erased, and map nodes do not move, so
 * returned references and pointers stay valid as long as the library does. There is no locking,
 * and even a plain lookup may write to the maps.
 */
#include "content/art/library.h"

#include <algorithm>

#include "content/art/items.h"
#include "content/art/model_pictures.h"
#include "content/art/props.h"
#include "content/art/soldier_models.h"
#include "content/art/weapon_models.h"
#include "engine/core/log.h"

namespace art {

namespace {

constexpr std::string_view kItemIcon = "ItemIcon_";
constexpr std::string_view kSilhouette = "Silhouette_";
constexpr std::string_view kSkin = "Skin_";
constexpr std::string_view kThirdPerson = "_3P";
// FindMesh spells out the same two codes when it takes a soldier mesh name apart, so a new team
// has to be added there as well.
constexpr const char* kTeams[] = {"GR", "BL"};

// Squares of 8 pixels in a 4 by 4 pattern: pixel (0, 0) is black and pixel (8, 0) is magenta.
engine::Image Checker() {
    engine::Image image(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            image.SetPixel(x, y,
                           ((x / 8 + y / 8) % 2) ? engine::Color(1, 0, 1, 1) : engine::Color(0, 0, 0, 1));
    }
    return image;
}

// substr stops at the end of s, so a string shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// "AK47_3P" becomes "AK47". The length test is strict, so the bare suffix "_3P" is kept rather
// than turned into an empty name.
std::string_view WithoutThirdPerson(std::string_view name) {
    if (name.size() > kThirdPerson.size() && name.substr(name.size() - kThirdPerson.size()) == kThirdPerson) {
        return name.substr(0, name.size() - kThirdPerson.size());
    }
    return name;
}

// The weapon drawn for each kind of kill icon.
const std::pair<WeaponShape, std::string_view> kKindWeapons[] = {
    {WeaponShape::Rifle, "AK47"},          {WeaponShape::MachineGun, "M60"},
    {WeaponShape::Gatling, "加特林-炼狱"}, {WeaponShape::SubMachineGun, "MP5"},
    {WeaponShape::Shotgun, "XM1014"},      {WeaponShape::SniperRifle, "AWM"},
    {WeaponShape::Pistol, "沙漠之鹰"},     {WeaponShape::Knife, "KNIFE"},
    {WeaponShape::Axe, "轻型军用手斧"},    {WeaponShape::Shovel, "军用铁锹"},
    {WeaponShape::Club, "开花♂棒"},        {WeaponShape::Grenade, "Grenade"},
    {WeaponShape::SmokeGrenade, "烟雾弹"}, {WeaponShape::Flashbang, "闪光弹"},
};

}  // namespace

// Registers recipes without drawing any of them; only the checker is made at once. Many makers
// capture this, so they keep referring to the object they were created in, and a copied or moved
// library would still call into the first one.
Library::Library() : missing_(Checker()) {
    Recipes recipes;
    AddHudPictures(recipes);
    AddKillPictures(recipes);
    AddBadgePictures(recipes);
    AddUiPictures(recipes);
    for (PictureRecipe& r : recipes) {
        // The key is copied out first because the recipe that holds the name is moved in the same
        // call.
        std::string name = r.name;
        // emplace keeps the first recipe when a name occurs twice, while the assignments further
        // down replace an earlier one.
        recipes_.emplace(std::move(name), std::move(r));
    }
    for (const WeaponEntry& w : WeaponCatalogue()) AddItemRecipes(w.name);
    for (const auto& [shape, weapon] : kKindWeapons) {
        // An owned copy for the maker to capture, since it runs after the loop is over.
        const std::string source(weapon);
        // Kind icons are plain white, whatever the skin of the weapon that stands for the kind.
        recipes_["Kill_" + std::string(ShapeName(shape))] = {
            "Kill_" + std::string(ShapeName(shape)),
            [this, source] { return WeaponSilhouette(GetWeaponModel(source), Skin{}); },
            {}};
    }
    // The lambda returns by value, so this name keeps its own copy of the knife picture.
    recipes_["Kill_Melee"] = {"Kill_Melee", [this] { return GetImage("Kill_Knife"); }, {}};
    recipes_["Kill_Headshot"] = {"Kill_Headshot", [this] { return GetImage("KillFeed_Headshot"); }, {}};
    for (const SoldierEntry& s : SoldierCatalogue()) {
        const std::string name(s.name);
        // The portraits build on each other: "Up" adds a rim to "Down", and the item icon uses
        // "Down" with the model. Asking for any of them first makes and stores what it needs. All
        // three show the GR side.
        recipes_[name + "Down"] = {
            name + "Down", [this, name] { return SoldierBust(GetSoldierModel(name, "GR")); }, {}};
        recipes_[name + "Up"] = {
            name + "Up",
            [this, name] { return SoldierPortraitRim(GetImage(name + "Down"), LookOf(name, "GR").accent); },
            {}};
        recipes_[std::string(kItemIcon) + name] = {
            std::string(kItemIcon) + name,
            [this, name] { return SoldierItemIcon(GetSoldierModel(name, "GR"), GetImage(name + "Down")); },
            {}};
        // Arm textures depend on the team, so each soldier gets a hand and an arm picture for both
        // codes, for example "刀锋HandGR" and "刀锋ArmBL".
        for (const char* team : kTeams) {
            const std::string t(team);
            recipes_[name + "Hand" + t] = {
                name + "Hand" + t,
                [this, name, t] { return ArmTexture(GetSoldierModel(name, t), true); },
                {}};
            recipes_[name + "Arm" + t] = {
                name + "Arm" + t,
                [this, name, t] { return ArmTexture(GetSoldierModel(name, t), false); },
                {}};
        }
    }
}

// Built on the first call, and the same object is returned from then on.
Library& Library::Get() {
    static Library library;
    return library;
}

// Adds the icon, silhouette and skin recipes together. The name is copied into a string because
// the makers outlive the view passed in. Calling it again for the same weapon just replaces the
// recipes with equal ones.
void Library::AddItemRecipes(std::string_view weapon) {
    const std::string name(weapon);
    recipes_[std::string(kItemIcon) + name] = {
        std::string(kItemIcon) + name,
        [this, name] { return WeaponItemIcon(GetWeaponModel(name), GetSkin(name), GetSkinTexture(name)); },
        {}};
    recipes_[std::string(kSilhouette) + name] = {
        std::string(kSilhouette) + name,
        [this, name] { return WeaponSilhouette(GetWeaponModel(name), GetSkin(name)); },
        {}};
    recipes_[std::string(kSkin) + name] = {
        std::string(kSkin) + name, [this, name] { return SkinTexture(GetSkin(name)); }, {}};
}

// Looks for a finished picture, then for a recipe, then for a weapon prefix from which recipes can
// be added. Null means that none of the three applied.
const engine::Image* Library::Make(std::string_view name) {
    if (auto it = images_.find(name); it != images_.end()) return &it->second;
    auto recipe = recipes_.find(name);
    if (recipe == recipes_.end()) {
        // Pictures of weapons outside the catalogue are made on request.
        for (std::string_view prefix : {kItemIcon, kSilhouette, kSkin}) {
            // A bare prefix such as "Skin_" names no weapon and is passed over.
            if (!StartsWith(name, prefix) || name.size() == prefix.size()) continue;
            const std::string_view weapon = name.substr(prefix.size());
            // Soldier icons already have recipes from the constructor, so only a silhouette or
            // skin of a soldier gets here, and those do not exist.
            if (IsSoldierModel(weapon)) break;
            // Asking for "Skin_X" registers the icon and silhouette of X too, so ImageNames lists
            // all three from then on.
            AddItemRecipes(weapon);
            recipe = recipes_.find(name);
            break;
        }
        if (recipe == recipes_.end()) return nullptr;
    }
    // Copy the maker first: making one picture may make others (and so add to the maps).
    const auto make = recipe->second.make;
    engine::Image image = make();
    // The picture is stored only once its maker has returned. A recipe must therefore never ask
    // for its own name, directly or through another picture, or it would recurse without end.
    return &images_.insert_or_assign(std::string(name), std::move(image)).first->second;
}

// The quiet lookup: a missing name gives null and leaves no line in the log.
const engine::Image* Library::FindImage(std::string_view name) {
    return Make(name);
}

const engine::Image& Library::GetImage(std::string_view name) {
    if (const engine::Image* image = Make(name)) return *image;
    // operator[] adds a false entry for a new name, so the first miss logs and later ones stay
    // silent.
    if (!warned_[std::string(name)]) {
        warned_[std::string(name)] = true;
        engine::LogWarning("art: no picture named " + std::string(name));
    }
    return missing_;
}

// Reads the recipe only and draws nothing. A name that has no recipe yet gets the zero border.
SliceBorder Library::GetSliceBorder(std::string_view name) const {
    auto it = recipes_.find(name);
    return it == recipes_.end() ? SliceBorder{} : it->second.border;
}

// The warning is keyed by the bare item name, apart from the full picture names GetImage uses. An
// unknown item is still drawn, but an empty one leaves just the prefix, which Make refuses, so it
// ends as the checker.
const engine::Image& Library::GetItemIcon(std::string_view item) {
    if (!IsCatalogueWeapon(item) && !IsSoldierModel(item) && !warned_[std::string(item)]) {
        warned_[std::string(item)] = true;
        engine::LogWarning("art: " + std::string(item) + " is not a known item, drawing it as a " +
                           std::string(ShapeName(ShapeOf(item))));
    }
    return GetImage(std::string(kItemIcon) + std::string(item));
}

const engine::Image& Library::GetSilhouette(std::string_view weapon) {
    return GetImage(std::string(kSilhouette) + std::string(weapon));
}

const engine::Image& Library::GetSkinTexture(std::string_view weapon) {
    return GetImage(std::string(kSkin) + std::string(weapon));
}

const engine::Image& Library::GetCrosshair(int shape, int spread) {
    // Clamping keeps the name within the registered range, so a shape or spread of -1 uses entry 0
    // instead of the checker.
    shape = std::clamp(shape, 0, kCrosshairShapes - 1);
    spread = std::clamp(spread, 0, kCrosshairSpreads - 1);
    return GetImage("Crosshair_" + std::to_string(shape) + "_" + std::to_string(spread));
}

const engine::Image& Library::GetLevelBadge(int level) {
    return GetImage("Level_" + std::to_string(std::clamp(level, 1, kLevelCount)));
}

// The suffix is removed before the lookup, so both views of a weapon share one entry.
const Skin& Library::GetSkin(std::string_view weapon) {
    weapon = WithoutThirdPerson(weapon);
    if (auto it = skins_.find(weapon); it != skins_.end()) return it->second;
    return skins_.emplace(std::string(weapon), SkinFor(weapon)).first->second;
}

const WeaponModel& Library::GetWeaponModel(std::string_view weapon) {
    weapon = WithoutThirdPerson(weapon);
    if (auto it = weapons_.find(weapon); it != weapons_.end()) return it->second;
    // Any name is accepted: ShapeOf guesses for unknown ones. The model is finished before it
    // enters the map, and the skin is fetched through the cache the pictures use.
    WeaponModel model = BuildWeaponModel(weapon, ShapeOf(weapon), GetSkin(weapon));
    return weapons_.emplace(std::string(weapon), std::move(model)).first->second;
}

const engine::MeshData& Library::GetWeaponMesh(std::string_view weapon) {
    return GetWeaponModel(weapon).mesh;
}

const SoldierModel& Library::GetSoldierModel(std::string_view model, std::string_view team) {
    // The bar keeps model and team apart in the key, as in "刀锋|GR".
    const std::string key = std::string(model) + "|" + std::string(team);
    if (auto it = soldiers_.find(key); it != soldiers_.end()) return it->second;
    return soldiers_.emplace(key, BuildSoldierModel(model, team)).first->second;
}

// Tries stored meshes, then props, then catalogue weapons, then soldiers. A prop therefore wins
// over a weapon of the same name.
const engine::MeshData* Library::FindMesh(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return &it->second;
    const auto& props = PropNames();
    if (std::find(props.begin(), props.end(), name) != props.end()) {
        return &meshes_.emplace(std::string(name), BuildProp(name)).first->second;
    }
    // Weapon meshes stay inside their models and are not copied into meshes_. An unknown weapon
    // gives null here, although GetWeaponMesh would build one for it.
    if (IsCatalogueWeapon(WithoutThirdPerson(name))) return &GetWeaponMesh(name);
    constexpr std::string_view kModel = "Model";
    // Requires at least one byte before the team code, which also keeps the subtractions below
    // from wrapping. "刀锋GRModel" splits into model "刀锋" and team "GR".
    if (name.size() > kModel.size() + 2 && name.substr(name.size() - kModel.size()) == kModel) {
        const std::string_view rest = name.substr(0, name.size() - kModel.size());
        const std::string_view team = rest.substr(rest.size() - 2);
        const std::string_view model = rest.substr(0, rest.size() - 2);
        if ((team == "GR" || team == "BL") && IsSoldierModel(model)) {
            return &meshes_.emplace(std::string(name), GetSoldierModel(model, team).RestPoseMesh())
                        .first->second;
        }
    }
    return nullptr;
}

// The names come out in map order and include weapons added on request so far.
std::vector<std::string> Library::ImageNames() const {
    std::vector<std::string> names;
    for (const auto& [name, recipe] : recipes_) {
        (void)recipe;
        names.push_back(name);
    }
    return names;
}

// The "_3P" names are left out because they lead to the same meshes.
std::vector<std::string> Library::MeshNames() const {
    std::vector<std::string> names = PropNames();
    for (const WeaponEntry& w : WeaponCatalogue()) names.emplace_back(w.name);
    for (const SoldierEntry& s : SoldierCatalogue()) {
        for (const char* team : kTeams) names.push_back(std::string(s.name) + team + "Model");
    }
    return names;
}

void Library::BuildAll() {
    // Works through a copied list of names, so makers are free to touch the maps while the loop
    // runs.
    for (const std::string& name : ImageNames()) Make(name);
    for (const std::string& name : MeshNames()) FindMesh(name);
}

}  // namespace art
