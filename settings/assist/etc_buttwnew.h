#pragma once
// The unlock dialog of the assist panel: the user watches a rewarded video and gets the debug
// button "OP" (a sibling of the dialog) for this match. It counts down from 10 seconds on its
// decline button and closes itself at the end.
//
// The viewing rule: one second after the video was started, the time since its start counts as
// watched when its seconds part is above 8 or its minutes part above 1 (12 s unlock; 5 s and
// 1 min 5 s do not).
#include <chrono>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/graphic.h"

namespace settings {

class ETCButtwnew final : public engine::ComponentT<ETCButtwnew> {
  public:
    static constexpr float kCountdown = 10.0f;
    static constexpr const char* kNotReadyToast = "错误，请多次点击[开启]尝试";
    static constexpr const char* kUnlockedToast = "开启成功";

    engine::Handle<engine::ui::Text> HelpText;
    float _time = kCountdown;
    std::string md;
    std::chrono::system_clock::time_point adtime;

    void Start() override;
    void Update() override;
    void On_Yes();
    void On_No();

    // Whether a video that ran for `d` counts as watched.
    static bool Watched(std::chrono::system_clock::duration d);

    // Fields: "HelpText" (path), "md" (the unit id; the setting adverts.unit_id when absent).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Task ResultTask();
};

}  // namespace settings
