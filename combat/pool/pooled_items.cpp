/*
 * Runs one kill-feed row from the moment it is enabled until it is parked again. OnEnable clears
 * the names and starts Life, which waits for them to be filled in, checks the row's place among
 * its siblings, has Place lay it out and later returns it to the pool. RemapReferences redirects
 * the handles read by Deserialize when the template is cloned, so a copy moves its own icons.
 */
#include "combat/pool/pooled_items.h"

#include <nlohmann/json.hpp>

#include "combat/pool/pool.h"
#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace combat {

namespace {

using nlohmann::json;

template <class T>
void ReadRef(const json& f, std::string_view key, engine::SceneLoadContext& ctx, engine::GameObject* self,
             engine::Handle<T>& out) {
    std::string path;
    // An absent field keeps the old handle, but a path that leads nowhere sets it to null.
    if (!engine::ReadPathField(f, key, path)) return;
    engine::GameObject* go = engine::ResolvePath(ctx, self, path);
    if constexpr (std::is_same_v<T, engine::GameObject>)
        out = go;
    else if constexpr (std::is_same_v<T, engine::Transform>)
        out = go ? go->transform() : nullptr;
    else
        out = go ? go->GetComponent<T>() : nullptr;
}

std::vector<engine::ui::SpriteRef> ReadSprites(const json& f, std::string_view key) {
    std::vector<engine::ui::SpriteRef> out;
    // An entry that is not a string still takes a null slot, so later pictures keep their index.
    if (auto it = f.find(key); it != f.end() && it->is_array())
        for (const json& e : *it)
            out.push_back(e.is_string() ? engine::ui::SpriteLibrary::Find(e.get<std::string>()) : nullptr);
    return out;
}

}  // namespace

void KillRecord::Deserialize(const json& f, engine::SceneLoadContext& ctx) {
    ReadRef(f, "WeaponUpImage", ctx, gameObject(), WeaponUpImage);
    ReadRef(f, "Text_0", ctx, gameObject(), Text_0);
    ReadRef(f, "Text_1", ctx, gameObject(), Text_1);
    ReadRef(f, "Hand", ctx, gameObject(), Hand);
    ReadRef(f, "KillIocn", ctx, gameObject(), KillIocn);
    if (f.contains("UpKillIocn")) UpKillIocn = ReadSprites(f, "UpKillIocn");
    _transform = transform();
}

void KillRecord::OnEnable() {
    if (Text_0) Text_0->text.clear();
    if (Text_1) Text_1->text.clear();
    _transform = transform();
    StartCoroutine(Life());
}

engine::Task KillRecord::Life() {
    co_await engine::WaitSeconds{kLayoutWait};
    // Only the four newest rows of the feed stay.
    if (transform()->GetSiblingIndex() > 3) {
        Pool::Destroy_Pool(transform());
        co_return;
    }
    Place();
    co_await engine::WaitSeconds{kShownSeconds};
    if (!gameObject()->activeInHierarchy()) co_return;
    // Taking a row from the pool does not reset these two, so they are switched off before it is
    // parked here.
    if (KillIocn) KillIocn->set_enabled(false);
    if (Hand) Hand->SetActive(false);
    Pool::Destroy_Pool(transform());
}

void KillRecord::Place() {
    // The places are measured from the row's middle; the feed may pivot its rows elsewhere.
    float middle = 0.0f;
    // A pivot of 0 on a row 300 wide gives an offset of 150; a centred pivot gives 0.
    if (auto* row = GetComponent<engine::ui::RectTransform>())
        middle = (0.5f - row->pivot().x) * row->rect().width;
    auto setX = [middle](engine::Transform* t, float x) {
        if (!t) return;
        engine::Vector3 p = t->localPosition();
        t->set_localPosition({x + middle, p.y, 0.0f});
    };
    const float victim = Text_1 ? Text_1->preferredWidth() : 0.0f;
    const float killer = Text_0 ? Text_0->preferredWidth() : 0.0f;
    if (WeaponUpImage) setX(WeaponUpImage->transform(), victim * -0.25f + 42.0f);
    engine::Transform* icon = KillIocn ? KillIocn->transform() : nullptr;
    // For a killer's name 90 wide, the icon goes to about -109.3 and the mark to -99.3; without
    // the mark the icon goes to -97.3, each before the middle offset.
    if (Hand && Hand->activeSelf()) {
        setX(icon, killer / -3.0f - 79.30001f);
        setX(Hand->transform(), killer / -4.5f - 79.30001f);
    } else {
        setX(icon, killer / -5.0f - 79.30001f);
    }
}

// UpKillIocn is not remapped, as it holds library pictures and not objects of the cloned tree.
void KillRecord::RemapReferences(const engine::CloneMap& map) {
    map.Remap(WeaponUpImage);
    map.Remap(Text_0);
    map.Remap(Text_1);
    map.Remap(_transform);
    map.Remap(Hand);
    map.Remap(KillIocn);
}

}  // namespace combat
