/*
 * Plays button sounds and tracks whether the pointer is over a control. ButtonSound resolves its
 * clips while the scene loads and plays them on pointer events; ButtonInput just keeps a flag for
 * others to read.
 */
#include "settings/screens/pointer_handlers.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/components.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"

namespace settings {

namespace {

// An absent or empty name keeps the current clip. An unknown name is reported and gives a null
// clip, which PlayAtCamera later passes over silently.
engine::audio::ClipPtr ReadClip(const nlohmann::json& fields, std::string_view key,
                                engine::audio::ClipPtr current) {
    const std::string name = engine::ReadString(fields, key);
    if (name.empty()) return current;
    engine::audio::ClipPtr clip = engine::audio::AudioSystem::Get().clips().Find(name);
    if (!clip) engine::ReportFieldError("no sound named '" + name + "'");
    return clip;
}

void PlayAtCamera(const engine::audio::ClipPtr& clip) {
    engine::render::Camera* camera = engine::render::Camera::main();
    if (!clip || !camera) return;
    engine::audio::AudioSource::PlayClipAtPoint(clip, camera->transform()->position());
}

}  // namespace

void ButtonSound::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    Sound_0 = ReadClip(fields, "Sound_0", Sound_0);
    Sound_1 = ReadClip(fields, "Sound_1", Sound_1);
}

void ButtonSound::OnPointerEnter(const engine::PointerEventData&) {
    PlayAtCamera(Sound_0);
}

void ButtonSound::OnPointerClick(const engine::PointerEventData&) {
    PlayAtCamera(Sound_1);
}

void ButtonInput::OnPointerEnter(const engine::PointerEventData&) {
    isEnter = true;
}

void ButtonInput::OnPointerExit(const engine::PointerEventData&) {
    isEnter = false;
}

// A control disabled under the pointer may get no exit event, so the flag is cleared here to keep
// it from staying true.
void ButtonInput::OnDisable() {
    isEnter = false;
}

}  // namespace settings
