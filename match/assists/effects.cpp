/*
 * Independent components that each move, turn, scroll or sound something by themselves. Their
 * settings come from Deserialize, mostly with the present value as the default, and the per-frame
 * work is in Update. Missing targets, sources or clips make them do nothing rather than fail.
 */
#include "match/assists/effects.h"

#include <nlohmann/json.hpp>

#include "combat/seam/scene_fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/random.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"

namespace match {

using engine::Vector3;

void ShotRadialMove::Awake() {
    if (!ThisTrans) ThisTrans = transform();
}

void ShotRadialMove::Update() {
    // Scaled by the frame time, so Speed is in units per second.
    if (ThisTrans) ThisTrans->Translate(Vector3::forward() * (Speed * engine::Time::deltaTime));
}

void ShotRadialMove::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    Speed = engine::ReadFloat(f, "Speed", Speed);
}

void ShotRadialMove::RemapReferences(const engine::CloneMap& map) {
    map.Remap(ThisTrans);
}

// Runs at every enabling, so a mark that is switched off and on again draws a new random clip.
void MarkSound::OnEnable() {
    if (!Sound) Sound = GetComponent<engine::audio::AudioSource>();
    if (!Sound || Clip.empty()) return;
    // The index relies on Range leaving out its upper bound: three clips give 0 to 2. The empty
    // check above keeps the range from being empty.
    Sound->set_clip(Clip[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Clip.size())))]);
    Sound->Play();
}

void MarkSound::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    if (f.contains("Clip")) Clip = engine::audio::ReadClips(f, "Clip");
}

void MarkSound::RemapReferences(const engine::CloneMap& map) {
    map.Remap(Sound);
}

// No frame time enters here, so the pace follows the frame rate: Speed 2 gives 120 degrees a
// second at 60 frames. With several axes set, the turns are applied one after another, X first.
void Rot::Update() {
    if (!_transfrom) return;
    if (X) _transfrom->Rotate({Speed, 0, 0});
    if (Y) _transfrom->Rotate({0, Speed, 0});
    if (Z) _transfrom->Rotate({0, 0, Speed});
}

void Rot::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    Speed = engine::ReadFloat(f, "Speed", Speed);
    X = engine::ReadBool(f, "X", X);
    Y = engine::ReadBool(f, "Y", Y);
    Z = engine::ReadBool(f, "Z", Z);
}

// The pointer events just set the flag; the turning happens here, 50 degrees for a hold of half a
// second. L wins when both are set.
void PlayerRotate::Update() {
    if (!isPointerDown || !PlayerModel) return;
    if (L) {
        PlayerModel->Rotate({0, 0, -100.0f * engine::Time::deltaTime});
    } else if (R) {
        PlayerModel->Rotate({0, 0, 100.0f * engine::Time::deltaTime});
    }
}

void PlayerRotate::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    L = engine::ReadBool(f, "L", L);
    R = engine::ReadBool(f, "R", R);
    combat::fields::ReadComponent(f, "PlayerModel", ctx, gameObject(), PlayerModel);
}

void PlayerRotate::RemapReferences(const engine::CloneMap& map) {
    map.Remap(PlayerModel);
}

void kaihuaanimation::Update() {
    // One value drives both axes, so the texture slides diagonally, by a whole texture in ten
    // seconds. It advances even without a material.
    f += 0.1f * engine::Time::deltaTime;
    if (m) m->mainTextureOffset = {f, f};
}

void kaihuaanimation::Play() {
    if (!audioSource) audioSource = GetComponent<engine::audio::AudioSource>();
    if (!audioSource || cps.empty()) return;
    audioSource->set_clip(cps[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cps.size())))]);
    audioSource->Play();
}

void kaihuaanimation::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    if (fields.contains("cps")) cps = engine::audio::ReadClips(fields, "cps");
    combat::fields::ReadMaterial(fields, "m", m);
    f = engine::ReadFloat(fields, "f", f);
}

void kaihuaanimation::RemapReferences(const engine::CloneMap& map) {
    map.Remap(audioSource);
}

}  // namespace match
