#pragma once
// Small self-running effects: the shot tracer, the impact sound of bullet marks, rotating and
// scrolling decorations and the press-and-hold model turner of a display.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/components.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/resources.h"
#include "engine/ui/event_system.h"

namespace match {

class ShotRadialMove final : public engine::ComponentT<ShotRadialMove> {
  public:
    float Speed = 0.0f;
    engine::Handle<engine::Transform> ThisTrans;

    void Awake() override;
    void Update() override;
    // Fields: "Speed".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

class MarkSound final : public engine::ComponentT<MarkSound> {
  public:
    engine::Handle<engine::audio::AudioSource> Sound;
    std::vector<engine::audio::ClipPtr> Clip;

    void OnEnable() override;
    // Fields: "Clip" (clip names).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

class Rot final : public engine::ComponentT<Rot> {
  public:
    float Speed = 0.0f;  // degrees per frame
    bool X = false, Y = false, Z = false;
    engine::Transform* _transfrom = nullptr;

    void Awake() override { _transfrom = transform(); }
    void Update() override;
    // Fields: "Speed", "X", "Y", "Z".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

class PlayerRotate final : public engine::ComponentT<PlayerRotate>, public engine::ui::PointerReceiver {
  public:
    bool L = false, R = false;
    engine::Handle<engine::Transform> PlayerModel;
    bool isPointerDown = false;

    unsigned PointerEventMask() const override { return engine::ui::kPointerDown | engine::ui::kPointerUp; }
    void OnPointerDown(const engine::PointerEventData&) override { isPointerDown = true; }
    void OnPointerUp(const engine::PointerEventData&) override { isPointerDown = false; }
    void Update() override;
    // Fields: "L", "R", "PlayerModel" (path).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

class kaihuaanimation final : public engine::ComponentT<kaihuaanimation> {
  public:
    std::vector<engine::audio::ClipPtr> cps;
    engine::Handle<engine::audio::AudioSource> audioSource;
    engine::render::MaterialPtr m;
    float f = 0.0f;

    void Update() override;
    // Plays one random clip of cps.
    void Play();
    // Fields: "cps" (clip names), "m" (material name), "f".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace match
