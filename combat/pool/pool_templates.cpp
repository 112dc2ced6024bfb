/*
 * Turns JSON descriptions into template objects and registers a builder for each template name
 * with the engine's resources. RegisterPoolTemplates has to run first; PoolTemplates::Get then
 * looks under the scene's holder and instantiates by name only when the template is not there yet.
 * A builder reads its file through a process-wide cache, fills in the tokens and builds under a
 * temporary inactive holder. Files are therefore read on first use, not at registration.
 */
#include "combat/pool/pool_templates.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "combat/catalogue/catalogue.h"
#include "combat/catalogue/weapon_art.h"
#include "combat/pool/pool.h"
#include "combat/pool/pooled_items.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"

namespace combat {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using nlohmann::json;

constexpr const char* kHolderName = "PoolTemplates";
constexpr const char* kPickupFile = "Pickup";
constexpr const char* kMarkFile = "Mark";
constexpr const char* kSlashMark = "Mark_Slash";

// A template file of content/weapons/pool, read once. Null (logged) when missing or broken.
const json* TemplateFile(const std::string& file) {
    // A std::map keeps its elements in place, so the pointers returned stay valid as more files
    // are added. A failed file is stored as null, so it is logged once and not tried again.
    static std::map<std::string, json> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second.is_object() ? &it->second : nullptr;
    const std::string path = engine::Engine::ContentDir() + "/weapons/pool/" + file + ".json";
    std::ifstream in(path);
    // With exceptions off, a missing or malformed file gives a discarded value, which the next
    // test catches.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::LogError("pool templates: " + path + " is not an object file");
        doc = json();
    }
    json& slot = cache[file] = std::move(doc);
    return slot.is_object() ? &slot : nullptr;
}

GameObject* BuildFromFile(Scene& scene, Transform* parent, const std::string& file, const std::string& name,
                          const std::string& weapon) {
    const json* doc = TemplateFile(file);
    if (!doc) return nullptr;
    json desc = FillTemplate(*doc, {{"name", name}, {"weapon", weapon}});
    // Needs the filled copy, in which the tokens have already been replaced.
    RegisterArtPicturesIn(desc);
    return BuildTemplate(scene, parent, desc);
}

GameObject* BuildPickup(Scene& scene, Transform* parent, const std::string& weapon) {
    RegisterWeaponArt(weapon);
    return BuildFromFile(scene, parent, kPickupFile, ThrownTemplateName(weapon), weapon);
}

template <class T>
void RegisterComponent(const char* name) {
    auto& registry = engine::ComponentRegistry::Get();
    // Skips a name already registered, so a repeated call does not register the component twice.
    if (!registry.Has(name)) registry.Register<T>(name);
}

}  // namespace

std::string ThrownTemplateName(std::string_view weapon) {
    return std::string(weapon) + "_P";
}

std::vector<std::string> PoolTemplateNames() {
    std::vector<std::string> names(std::begin(kMarkTemplates), std::end(kMarkTemplates));
    for (const char* n : {kKillRecordTemplate, kKillDisplayTemplate, kGrenadeFxTemplate, kFlashFxTemplate})
        names.emplace_back(n);
    // Melee weapons are left out because no builder is registered for them below.
    for (const CatalogueEntry& e : WeaponCatalogue())
        if (e.kind != WeaponKind::Melee) names.push_back(ThrownTemplateName(e.name));
    return names;
}

GameObject* PoolTemplates::Get(Scene& scene, const std::string& name) {
    GameObject* holder = scene.Find(kHolderName, true);
    if (!holder || holder->transform()->parent()) {
        holder = scene.CreateGameObject(kHolderName);
        holder->InitActiveSelf(false);
    }
    for (Transform* child : holder->transform()->children())
        if (child->gameObject()->name() == name && child->gameObject()->IsAlive()) return child->gameObject();
    GameObject* made = engine::Instantiate(name, holder->transform());
    // The lookup above goes by name, so a template under another name would be built again at the
    // next call.
    if (made) made->set_name(name);
    return made;
}

GameObject* BuildTemplate(Scene& scene, Transform* parent, const json& desc,
                          const std::function<void(GameObject*)>& finish) {
    GameObject* holder = scene.CreateGameObject("__building", parent);
    holder->InitActiveSelf(false);
    engine::SceneLoadContext ctx(scene);
    GameObject* root = engine::BuildObject(desc, scene, holder->transform(), ctx);
    if (root) {
        ctx.AddRoot(root);
        engine::ApplyPendingFields(ctx);
        if (finish) finish(root);
        // Leaving the inactive holder is what can wake the object, so it comes after the fields
        // and finish. It must also come before the holder is destroyed, or the root would go with
        // it.
        root->transform()->SetParent(parent, false);
    }
    scene.DestroyImmediate(holder);
    return root;
}

// Recurses through arrays and object values into a new document; object keys, numbers, booleans
// and null are copied unchanged.
json FillTemplate(const json& desc, const std::vector<std::pair<std::string, std::string>>& values) {
    if (desc.is_string()) {
        std::string s = desc.get<std::string>();
        for (const auto& [key, value] : values) {
            const std::string token = "${" + key + "}";
            // Resumes after the inserted text, so a value that holds its own token cannot loop
            // forever: "${name}" at 0 filled with Mark_Wood continues at 9. Later pairs do see
            // text put in by earlier ones.
            for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + value.size()))
                s.replace(at, token.size(), value);
        }
        return s;
    }
    if (desc.is_array()) {
        json out = json::array();
        for (const json& e : desc) out.push_back(FillTemplate(e, values));
        return out;
    }
    if (desc.is_object()) {
        json out = json::object();
        for (const auto& [k, v] : desc.items()) out[k] = FillTemplate(v, values);
        return out;
    }
    return desc;
}

void RegisterPoolTemplates() {
    RegisterComponent<Pool>("Pool");
    RegisterComponent<Destroy>("Destroy");
    RegisterComponent<Lookat>("Lookat");
    RegisterComponent<KillRecord>("KillRecord");
    auto fromFile = [](const std::string& name, const std::string& file) {
        // The strings are captured by value because the builder runs after these locals are gone.
        engine::Resources::RegisterBuilder(name, [name, file](Scene& scene, Transform* parent) {
            return BuildFromFile(scene, parent, file, name, "");
        });
    };
    // Mark_Slash has its own file; the other three marks share Mark.json and differ by the name
    // filled in.
    for (const char* mark : kMarkTemplates)
        fromFile(mark, mark == std::string(kSlashMark) ? kSlashMark : kMarkFile);
    for (const char* name : {kKillRecordTemplate, kKillDisplayTemplate, kGrenadeFxTemplate, kFlashFxTemplate})
        fromFile(name, name);
    for (const CatalogueEntry& e : WeaponCatalogue()) {
        const std::string weapon(e.name);
        if (e.kind == WeaponKind::Grenade) {
            engine::Resources::RegisterBuilder(ThrownTemplateName(weapon),
                                               [weapon](Scene& scene, Transform* parent) {
                                                   RegisterWeaponArt(weapon);
                                                   const std::string name = ThrownTemplateName(weapon);
                                                   // The template name doubles as the file name, so
                                                   // each grenade has its own file, while main and
                                                   // minor weapons share Pickup.json.
                                                   return BuildFromFile(scene, parent, name, name, weapon);
                                               });
        } else if (e.kind == WeaponKind::Main || e.kind == WeaponKind::Minor) {
            engine::Resources::RegisterBuilder(
                ThrownTemplateName(weapon),
                [weapon](Scene& scene, Transform* parent) { return BuildPickup(scene, parent, weapon); });
        }
    }
}

}  // namespace combat
