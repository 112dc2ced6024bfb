/*
 * Keeps one audio system on the engine and steps its device once a frame. Install registers the
 * components and adds the system, while Get falls back to a null device when nothing was
 * installed. Clips are reached through clips(), which fills in the effects first.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/components.h"
#include "engine/audio/synth/effects.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace engine::audio {

AudioSystem::AudioSystem(std::unique_ptr<Device> device) : device_(std::move(device)) {}

AudioSystem& AudioSystem::Install(DeviceKind kind) {
    RegisterAudioComponents();
    Engine& engine = Engine::Get();
    // An installed system wins, and `kind` is then ignored: the device is not reopened.
    if (AudioSystem* existing = engine.GetSystem<AudioSystem>()) return *existing;
    auto system = std::make_unique<AudioSystem>(Device::Open(kind));
    // The reference stays good after the move, since only the pointer changes hands.
    AudioSystem& ref = *system;
    // After the other late systems, so sources and the listener have moved for this frame.
    engine.AddSystem(std::move(system), 100);
    return ref;
}

AudioSystem& AudioSystem::Get() {
    if (AudioSystem* existing = Engine::Get().GetSystem<AudioSystem>()) return *existing;
    return Install(DeviceKind::Null);
}

// Effects enter the library before the caller can add anything, so a later clip of the same name
// replaces the effect and is not overwritten by it.
ClipLibrary& AudioSystem::clips() {
    if (!effectsMade_) {
        effectsMade_ = true;
        clips_.AddAll(synth::MakeAllEffects());
    }
    return clips_;
}

bool AudioSystem::LoadVoices(const std::filesystem::path& table, const VoiceBuildOptions& options) {
    VoiceTableResult loaded = LoadVoiceTable(table);
    if (!loaded.table) {
        LogError("audio: " + loaded.error);
        return false;
    }
    // Reached only with a readable table, so a failed load changes no clips.
    clips().AddAll(BuildVoiceClips(*loaded.table, options));
    return true;
}

void AudioSystem::LateFrame() {
    // Sound runs on unscaled time: pausing the game clock does not freeze a playing clip.
    device_->Update(Time::unscaledDeltaTime);
}

// Install calls this every time, so each type is checked first and registered once.
void RegisterAudioComponents() {
    ComponentRegistry& registry = ComponentRegistry::Get();
    if (!registry.Has("AudioSource")) {
        registry.Register<AudioSource>("AudioSource");
        registry.RegisterMethod<AudioSource>("Play", &AudioSource::Play);
        registry.RegisterMethod<AudioSource>("Stop", &AudioSource::Stop);
    }
    if (!registry.Has("AudioListener")) registry.Register<AudioListener>("AudioListener");
}

}  // namespace engine::audio
