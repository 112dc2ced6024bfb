#pragma once
// The sponsor panel (the component sits on the panel): two QR pictures, WeChat and QQ, with a
// save button and an open button each. It opens only while the live-stream file allows it.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"

namespace settings {

class Sponsor final : public engine::ComponentT<Sponsor> {
  public:
    static constexpr const char* kClosedToast = "赞助功能已关闭";
    static constexpr const char* kScreenshotToast = "麻烦请手动截图二维码，，，";

    static inline engine::Handle<Sponsor> _this;
    engine::Handle<engine::GameObject> WXP, QQP;

    void Awake() override;
    void OnDestroy() override;

    void OpenSponsorUI();
    void CloseSponsorUI();
    void OPEN_WXP();
    void OPEN_QQP();
    void SponsorSaveWXButton();
    void SponsorSaveQQButton();
    void SponsorOpenWXButton();
    void SponsorOpenQQButton();

    // Fields: "WXP", "QQP" (paths).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace settings
