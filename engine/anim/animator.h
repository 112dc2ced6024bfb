#pragma once
// State-based animator: a controller's layers each play one state (or blend two during a
// transition); layers are blended bottom-up by weight onto the bones below the object.
//
//   auto* anim = go->AddComponent<engine::anim::Animator>();
//   anim->set_controller(engine::anim::AnimationLibrary::Get().FindController("Soldier"));
//   anim->SetLayerWeight(0, 0.0f);
//   anim->Play("Woman_Run_Up", 2);                    // keeps running if it already plays
//   anim->GetCurrentAnimatorStateInfo(2).IsName("Woman_Run_Up");
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/anim_system.h"
#include "engine/anim/controller.h"
#include "engine/anim/rig.h"
#include "engine/core/component.h"

namespace engine::anim {

struct AnimatorStateInfo {
    std::string name;  // empty when the layer has no state
    std::string layerName;
    std::string tag;
    float normalizedTime =
        0.0f;             // whole part: completed loops; holds growing past 1 on a state that does not loop
    float length = 0.0f;  // seconds of the state's clip (1 for a state without a clip)
    float speed = 1.0f;   // the state's own speed
    float speedMultiplier = 1.0f;  // the animator's speed
    bool loop = false;

    // True for the state's name or "Layer.State".
    bool IsName(std::string_view stateName) const;
    bool IsTag(std::string_view t) const { return !name.empty() && tag == t; }
};

struct AnimatorClipInfo {
    ClipPtr clip;
    float weight = 0.0f;
};

class Animator final : public ComponentT<Animator>, public Ticker {
  public:
    // Play's default: continue a state that already plays, start any other one from its beginning.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    Animator(const Animator& other);
    ~Animator() override;

    void set_controller(ControllerPtr controller);
    const ControllerPtr& controller() const { return controller_; }

    // Multiplies the time of every layer; 0 freezes the pose.
    float speed() const { return speed_; }
    void set_speed(float s) { speed_ = s; }
    UpdateMode updateMode = UpdateMode::Normal;
    // CullUpdateTransforms: the bones keep their pose while no camera sees anything below the
    // animator (a soldier's visible model off screen, or any model in a headless run).
    CullingMode cullingMode = CullingMode::AlwaysAnimate;
    // Off: re-enabling (or re-activating the object) starts over from the controller's defaults.
    bool keepAnimatorStateOnDisable = false;

    // Layer -1: the first layer that has the state. With a normalized time the state (re)starts there.
    // A state or layer that does not exist is logged and changes nothing.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    // Blends into the state over `normalizedDuration` of the current state's length.
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = kKeepTime);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                              float offsetSeconds = 0.0f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, std::string_view stateName) const;

    int layerCount() const { return static_cast<int>(layers_.size()); }
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Finds the bones again (after bones were added or replaced below the object).
    void Rebind();
    // Advances every layer by `dt` seconds (times the animator's speed), poses the bones and fires
    // the clip events. The engine calls it every frame while the animator is enabled.
    void Tick(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;
    void TickFrame() override;

    // Names for calls by name: Play(state), SetTrigger(name), ResetTrigger(name).
    void PlayByName(const std::string& stateName) { Play(stateName); }
    void SetTriggerByName(const std::string& name) { SetTrigger(name); }
    void ResetTriggerByName(const std::string& name) { ResetTrigger(name); }

  private:
    struct Playing {
        int state = -1;
        double time = 0.0;   // seconds since the state started, not wrapped
        bool fresh = true;   // its first step counts events at its start time
        bool muted = false;  // a cross-fade left it: its events no longer fire
    };
    struct LayerState {
        float weight = 1.0f;
        Playing current;
        Playing next;  // state == -1: no transition
        float transitionElapsed = 0.0f;
        float transitionDuration = 0.0f;
    };

    void ResetToDefaults();
    int ResolveLayer(std::string_view stateName, int layer, const char* what);
    const AnimatorStateDef* StateDef(int layer, int state) const;
    const ClipPtr& ClipOf(int layer, int state) const;
    float StateLength(int layer, int state) const;
    bool StateLoops(int layer, int state) const;
    AnimatorStateInfo Info(int layer, const Playing& p) const;
    void StartTransition(int layer, int state, float seconds, double startTime);
    void CheckTransitions(int layer);
    bool ConditionsHold(const AnimatorTransitionDef& t) const;
    void ConsumeTriggers(const AnimatorTransitionDef& t);
    void Advance(int layer, Playing& p, double dt);
    void Pose();
    int Parameter(std::string_view name, const char* what) const;
    void WarnOnce(const std::string& key, const std::string& line) const;

    ControllerPtr controller_;
    std::string controllerName_;  // as named in a scene file, for Serialize
    float speed_ = 1.0f;
    std::vector<LayerState> layers_;
    std::vector<float> parameters_;
    // What a state's clip tells, found the first time the clip is there.
    struct StateClip {
        ClipPtr clip;
        bool loops = false;
        bool known = false;
    };
    // The transitions of a layer that may leave each of its states (in their order), and the
    // state each transition goes to.
    struct LayerRoutes {
        std::vector<std::vector<int>> leaving;  // per state + 1 (0: the layer plays no state)
        std::vector<int> to;                    // per transition
    };
    const StateClip& Resolved(int layer, int state) const {
        if (layer >= 0 && static_cast<size_t>(layer) < clips_.size() && state >= 0 &&
            static_cast<size_t>(state) < clips_[layer].size() && clips_[layer][state].known)
            return clips_[layer][state];
        return Resolve(layer, state);
    }
    const StateClip& Resolve(int layer, int state) const;
    mutable std::vector<std::vector<StateClip>> clips_;  // per layer, per state
    std::vector<LayerRoutes> routes_;                    // per layer
    bool wasDisabled_ = false;
    Rig rig_;
    std::vector<PendingEvent> pending_;
    std::vector<int> scratch_;
    mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine::anim
