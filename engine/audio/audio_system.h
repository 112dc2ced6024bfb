#pragma once
// The engine's audio: one device and the clip library, stepped after LateUpdate every
// frame. The application installs it at start-up:
//
//   engine::audio::AudioSystem::Install(headless ? DeviceKind::Null : DeviceKind::Auto);
//   engine::audio::AudioSystem::Get().LoadVoices(contentDir / "audio" / "voice_lines.json", {});
//
// Anything that asks for it before that (headless tests) gets a null-device system. Do not
// call Get() for the first time from inside another System's hook: it adds a system.
#include <filesystem>
#include <memory>

#include "engine/audio/clip_library.h"
#include "engine/audio/device.h"
#include "engine/audio/voice/voice_bank.h"
#include "engine/core/engine.h"

namespace engine::audio {

class AudioSystem final : public engine::System {
  public:
    explicit AudioSystem(std::unique_ptr<Device> device);

    // Installs the system on the engine once; later calls return the installed one.
    static AudioSystem& Install(DeviceKind kind);
    static AudioSystem& Get();

    Device& device() { return *device_; }
    // The clip library; the synthesised effects are made on first use.
    ClipLibrary& clips();
    // Speaks (or loads from the cache) every voice line of the table into the library.
    // Returns false, keeping the library as it was, when the table cannot be read.
    bool LoadVoices(const std::filesystem::path& table, const VoiceBuildOptions& options);

    void LateFrame() override;

  private:
    std::unique_ptr<Device> device_;
    ClipLibrary clips_;
    bool effectsMade_ = false;
};

// Registers "AudioSource" and "AudioListener" with the component registry (done by Install).
void RegisterAudioComponents();

}  // namespace engine::audio
