/*
 * Builds the first-person and third-person game objects of weapons by combining a family's prefab
 * JSON, the weapon's authored record and the attachment points of its art model.
 * RegisterWeaponTemplates stores two builders per catalogue weapon, and both lead to
 * BuildWeaponModel, which picks the prefab, fills in a description, registers its art and builds
 * it. A hook on the new root then places anchors and, in first person, adds clips and the thrown
 * model. Prefabs stay in a cache for the whole run, while weapon records are looked up through
 * GameWeapons on each build. BagPictureName makes the same first-person description but only reads
 * a picture name from it.
 */
#include "combat/catalogue/weapon_templates.h"

#include <fstream>
#include <map>
#include <memory>

#include "combat/catalogue/weapon_art.h"
#include "combat/catalogue/weapon_data.h"
#include "combat/frame/weapon_item.h"
#include "combat/pool/pool_templates.h"
#include "content/art/library.h"
#include "engine/anim/animation.h"
#include "engine/anim/library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"

namespace combat {

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Scene;
using engine::Transform;
using engine::Vector3;
using nlohmann::json;

// Used for the template list, the builder names and the bare model alike, so that all three agree
// on the third-person name.
constexpr std::string_view kThirdPersonSuffix = "_3P";

// `select` is one of the entries in `clips`, held a second time for AddClips, or null when the
// prefab has no clip named "Select".
struct ClipSet {
    std::vector<engine::anim::ClipPtr> clips;
    engine::anim::ClipPtr select;
};

// The descriptions are kept as read, before any weapon is filled in, because every weapon of the
// family starts from them. The anchor maps go from a child of the model to the name of an
// attachment on the art model.
struct FamilyPrefab {
    json firstPerson, thirdPerson, premiumParts;
    std::map<std::string, std::string> anchors, thirdPersonAnchors;
    ClipSet clips;
};

// Anything but a list of exactly three gives a default vector without an error; three entries that
// are not numbers make get<> throw.
Vector3 ReadVec(const json& v) {
    if (!v.is_array() || v.size() != 3) return {};
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// A clip of the root's pose: the rest pose moved by each key's offsets.
engine::anim::ClipPtr MakeClip(const json& desc, const json& root) {
    const std::string state = desc.value("state", "");
    auto clip = std::make_shared<engine::anim::AnimationClip>(state, desc.value("length", 0.0f));
    const std::string wrap = desc.value("wrap", "once");
    // An unknown wrap word is not reported and plays once.
    clip->set_wrapMode(engine::anim::ParseWrapMode(wrap).value_or(engine::anim::WrapMode::Once));
    const Vector3 restPosition = root.contains("position") ? ReadVec(root["position"]) : Vector3{};
    const Quaternion restRotation =
        Quaternion::Euler(root.contains("rotation") ? ReadVec(root["rotation"]) : Vector3{});
    // Offsets are metres; the root's scale undoes the weapon holder's.
    const float metres = root.contains("scale") ? ReadVec(root["scale"]).x : 1.0f;
    // A key is [time, position offset, rotation offset in Euler angles]. With a rest position of x
    // 1 and a root scale of 2, an offset of 0.1 puts the key at x 1.2. Only the scale's x is used,
    // so the root is taken to be scaled evenly.
    for (const json& k : desc.value("keys", json::array())) {
        const float t = k[0].get<float>();
        clip->AddPositionKey("", t, restPosition + ReadVec(k[1]) * metres, engine::anim::Interp::Smooth);
        clip->AddRotationKey("", t, restRotation * Quaternion::Euler(ReadVec(k[2])),
                             engine::anim::Interp::Smooth);
    }
    for (const json& e : desc.value("events", json::array()))
        clip->AddEvent(e[0].get<float>(), e[1].get<std::string>());
    return clip;
}

// A missing key gives an empty map, and entries that are not strings are skipped without a
// message.
std::map<std::string, std::string> ReadAnchors(const json& doc, const char* key) {
    std::map<std::string, std::string> out;
    if (auto it = doc.find(key); it != doc.end() && it->is_object())
        for (const auto& [child, attachment] : it->items())
            if (attachment.is_string()) out[child] = attachment.get<std::string>();
    return out;
}

// The family prefab, read once per content folder. Null (logged once) when the file is missing or
// broken.
const FamilyPrefab* FindPrefab(const std::string& name) {
    static std::map<std::string, std::unique_ptr<FamilyPrefab>> cache;
    // The content folder is part of the key, so switching folders reads that folder's own prefabs.
    // ForgetGameWeapons does not clear this cache: a prefab edited on disk is not read again under
    // the same path.
    const std::string path = engine::Engine::ContentDir() + "/weapons/prefabs/" + name + ".json";
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    // Creates the entry as null before reading. The early return below leaves it so, and later
    // calls get null without another read or log line.
    auto& slot = cache[path];
    std::ifstream in(path);
    // A file that did not open reads as empty input, which is discarded like bad syntax, so a
    // single test covers both.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("firstPerson") ||
        !doc.contains("thirdPerson")) {
        engine::LogError("weapon templates: " + path +
                         " is not a weapon prefab (needs firstPerson and thirdPerson)");
        return nullptr;
    }
    auto prefab = std::make_unique<FamilyPrefab>();
    prefab->firstPerson = doc["firstPerson"];
    prefab->thirdPerson = doc["thirdPerson"];
    prefab->premiumParts = doc.value("premiumParts", json());
    prefab->anchors = ReadAnchors(doc, "anchors");
    prefab->thirdPersonAnchors = ReadAnchors(doc, "thirdPersonAnchors");
    try {
        for (const json& c : doc.value("clips", json::array())) {
            // Clips are made from the first-person root's rest pose, and only first-person models
            // receive them.
            prefab->clips.clips.push_back(MakeClip(c, prefab->firstPerson));
            if (prefab->clips.clips.back()->name() == "Select")
                prefab->clips.select = prefab->clips.clips.back();
        }
    } catch (const json::exception& e) {
        engine::LogError("weapon templates: " + path + ": a clip is malformed: " + e.what());
        // One malformed clip costs the family all its clips, but the prefab stays usable and its
        // models are built without them.
        prefab->clips = {};
    }
    slot = std::move(prefab);
    return slot.get();
}

// Returns a new description, so the cached prefab never takes on the names of one weapon.
json Fill(const json& j, const std::string& weapon, const std::string& shape) {
    return FillTemplate(j, {{"weapon", weapon}, {"shape", shape}});
}

// Used for weapons without a loaded record. The names have to match files in weapons/prefabs/, and
// shapes not listed fall to "Rifle".
std::string PrefabOfShape(art::WeaponShape shape) {
    switch (shape) {
        case art::WeaponShape::SniperRifle:
            return "Sniper";
        case art::WeaponShape::Shotgun:
            return "Shotgun";
        case art::WeaponShape::Pistol:
            return "Pistol";
        case art::WeaponShape::Knife:
        case art::WeaponShape::Axe:
        case art::WeaponShape::Shovel:
        case art::WeaponShape::Club:
            return "Melee";
        case art::WeaponShape::Grenade:
        case art::WeaponShape::SmokeGrenade:
        case art::WeaponShape::Flashbang:
            return "Grenade";
        default:
            return "Rifle";
    }
}

// A child or attachment that is not found is skipped, and the child keeps the position the prefab
// gave it.
void PlaceAnchors(GameObject* root, const std::map<std::string, std::string>& anchors,
                  const art::WeaponModel& model) {
    for (const auto& [child, attachment] : anchors) {
        Transform* t = root->transform()->Find(child);
        const art::Attachment* a = model.Find(attachment);
        if (t && a) t->set_localPosition(a->position);
    }
}

// Hands the same cached clips to every model of the family; a root without an Animation component
// is left as it is.
void AddClips(GameObject* root, const ClipSet& set) {
    auto* animation = root->GetComponent<engine::anim::Animation>();
    if (!animation) return;
    for (const auto& clip : set.clips) animation->AddClip(clip);
    // Showing the model draws it: the draw clip plays whenever it is switched on.
    if (set.select) animation->set_clip(set.select);
}

// What leaves the hand: the grenade, or the pickup of a gun.
void SetThrownModel(GameObject* root, const std::string& weapon, Scene& scene) {
    auto* item = root->GetComponent<WeaponItme>();
    const CatalogueEntry* entry = FindCatalogueEntry(weapon);
    if (!item || !entry) return;
    // Melee weapons match none of these kinds, so their P_Model is left alone.
    if (entry->kind == WeaponKind::Main || entry->kind == WeaponKind::Minor ||
        entry->kind == WeaponKind::Grenade)
        item->P_Model = PoolTemplates::Get(scene, ThrownTemplateName(weapon));
}

json FirstPersonDesc(const FamilyPrefab& prefab, const WeaponData* data, const std::string& weapon,
                     const std::string& shape) {
    json desc = Fill(prefab.firstPerson, weapon, shape);
    json* item = nullptr;
    // `item` points into the components list. Adding to "children" further down changes another
    // member of the object, so the pointer stays good.
    for (json& c : desc["components"])
        if (c.value("type", "") == "WeaponItme") item = &c;
    // The authored record wins over the prefab for the fields it has; keys outside the record,
    // such as BAGWeaponUI, keep the prefab's value.
    if (item && data) item->update(data->fields);
    // Needs both a scope of 1 to 3 in the record and a premiumParts object in the prefab; with
    // either absent the model is the plain one. A part named "VVIP" is listed in VVIPHids as
    // "./VVIP".
    if (data && data->scope > 0 && prefab.premiumParts.is_object()) {
        desc["children"].push_back(Fill(prefab.premiumParts, weapon, shape));
        if (item) (*item)["VVIPHids"] = json::array({"./" + prefab.premiumParts.value("name", "VVIP")});
    }
    return desc;
}

// Without a layout to follow: a model that still carries the weapon's record.
GameObject* BuildBareModel(Scene& scene, Transform* parent, const WeaponData* data, const std::string& weapon,
                           bool thirdPerson) {
    if (thirdPerson)
        return BuildTemplate(scene, parent, json{{"name", weapon + std::string(kThirdPersonSuffix)}});
    json item = data ? data->fields : json::object();
    item["type"] = "WeaponItme";
    return BuildTemplate(scene, parent, json{{"name", weapon}, {"components", json::array({item})}});
}

}  // namespace

// The record decides when there is one, so a weapon may use a prefab that its art shape alone
// would not suggest.
std::string PrefabOf(std::string_view weapon) {
    if (const WeaponData* data = GameWeapons().Find(weapon)) return data->prefab;
    return PrefabOfShape(art::ShapeOf(weapon));
}

// Never gives up for lack of data: without a record the prefab's own values stand, and without a
// prefab a bare model is built. The hooks capture locals by reference, so BuildTemplate has to run
// them before it returns.
GameObject* BuildWeaponModel(Scene& scene, Transform* parent, std::string_view weaponName, bool thirdPerson) {
    const std::string weapon(weaponName);
    const WeaponData* data = GameWeapons().Find(weapon);
    const FamilyPrefab* prefab = FindPrefab(PrefabOf(weapon));
    const art::WeaponModel& model = art::Library::Get().GetWeaponModel(weapon);
    const std::string shape(art::ShapeName(model.shape));
    // Weapon art and the pictures named in the description are registered before the build that
    // uses the description.
    RegisterWeaponArt(weapon, data && data->scope > 0);
    if (!prefab) return BuildBareModel(scene, parent, data, weapon, thirdPerson);
    const json desc = thirdPerson ? Fill(prefab->thirdPerson, weapon, shape)
                                  : FirstPersonDesc(*prefab, data, weapon, shape);
    RegisterArtPicturesIn(desc);
    if (thirdPerson)
        return BuildTemplate(scene, parent, desc, [&](GameObject* root) {
            PlaceAnchors(root, prefab->thirdPersonAnchors, model);
        });
    return BuildTemplate(scene, parent, desc, [&](GameObject* root) {
        PlaceAnchors(root, prefab->anchors, model);
        AddClips(root, prefab->clips);
        SetThrownModel(root, weapon, scene);
    });
}

// Goes through FirstPersonDesc so that the name matches what a built model carries, but creates no
// game object. The result is empty when the prefab, its WeaponItme component or the BAGWeaponUI
// key is absent.
std::string BagPictureName(std::string_view weaponName) {
    const std::string weapon(weaponName);
    const FamilyPrefab* prefab = FindPrefab(PrefabOf(weapon));
    if (!prefab) return {};
    const std::string shape(art::ShapeName(art::Library::Get().GetWeaponModel(weapon).shape));
    const json desc = FirstPersonDesc(*prefab, GameWeapons().Find(weapon), weapon, shape);
    RegisterArtPicturesIn(desc);
    for (const json& c : desc.value("components", json::array()))
        if (c.value("type", "") == "WeaponItme") return c.value("BAGWeaponUI", "");
    return {};
}

std::vector<std::string> WeaponTemplateNames() {
    // Entry 0 is only ever the fallback: a look-up never finds a weapon there, so the first
    // weapon of the catalogue must not stand in that place.
    std::vector<std::string> names{std::string(kFallbackWeaponTemplate)};
    // Each weapon takes two places, first person before third: the first weapon has entries 1 and
    // 2, the second 3 and 4. The strings must equal the builder names in RegisterWeaponTemplates.
    for (const CatalogueEntry& e : WeaponCatalogue()) {
        names.emplace_back(e.name);
        names.push_back(std::string(e.name) + std::string(kThirdPersonSuffix));
    }
    return names;
}

// Only stores builders, so no weapon or prefab file is read here; that waits until a model is
// built.
void RegisterWeaponTemplates() {
    WeaponItme::Register();
    RegisterPoolTemplates();
    for (const CatalogueEntry& e : WeaponCatalogue()) {
        const std::string name(e.name);
        // The closure keeps its own copy of the name and no record pointer, so a build after
        // ForgetGameWeapons picks up the newly read data.
        engine::Resources::RegisterBuilder(name, [name](Scene& scene, Transform* parent) {
            return BuildWeaponModel(scene, parent, name, false);
        });
        engine::Resources::RegisterBuilder(
            name + std::string(kThirdPersonSuffix),
            [name](Scene& scene, Transform* parent) { return BuildWeaponModel(scene, parent, name, true); });
    }
}

}  // namespace combat
