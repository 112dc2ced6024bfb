#pragma once
// The animation step of the frame: after Update, delayed calls and coroutines, every enabled Animator
// and Animation advances its time, poses its bones and fires its clip events.
//
//   engine::anim::Install();   // once at start-up, and again after Engine::Reset()
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/engine.h"

namespace engine::anim {

// Registers "Animator" and "Animation" with the component registry and adds the AnimationSystem to
// the engine when it is not there yet.
void Install();

class AnimationSystem final : public engine::System {
  public:
    void PostUpdate() override;
};

// Anything the system steps. Components add themselves while enabled.
class Ticker {
  public:
    virtual ~Ticker();
    virtual void TickFrame() = 0;

  protected:
    Ticker() = default;
    Ticker(const Ticker&) : listed_(false) {}
    Ticker& operator=(const Ticker&) { return *this; }
    void StartTicking();
    void StopTicking();

  private:
    bool listed_ = false;
};

// Whether anything below an object was drawn by a camera in the last frame drawn. The renderer
// answers while a window is open; with none (headless runs) nothing is ever seen.
using VisibilityProbe = bool (*)(const GameObject* root);
void SetVisibilityProbe(VisibilityProbe probe);
bool SeenLastFrame(const GameObject* root);

// Whether an animator poses its bones when nothing below it is seen (the state machine, its
// clocks and its events run either way).
enum class CullingMode { AlwaysAnimate, CullUpdateTransforms };

// Which clock a component follows.
enum class UpdateMode { Normal, UnscaledTime };
float FrameTime(UpdateMode mode);

// Events collected during a step, sent once the pose is written.
struct PendingEvent {
    ClipPtr clip;
    int index;
};

// Sends each event to the components of `self`'s object (GameObject::SendMessage), in order. Stops
// if a receiver destroys `self`. A method nobody receives is reported once per name in `warned`.
void DispatchEvents(Component& self, std::vector<PendingEvent>& events,
                    std::unordered_set<std::string>& warned);

}  // namespace engine::anim
