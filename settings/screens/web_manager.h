#pragma once
// The live-stream view of the lobby. When its scene starts it fetches the server file
// "直播推荐.txt": line 0 "开" shows the live-stream panel with the web view on the address of line
// 1; line 2 "开" lets the sponsor panel be opened.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/rect_transform.h"
#include "platform/webview/web_view.h"

namespace settings {

class WebManager final : public engine::ComponentT<WebManager> {
  public:
    static constexpr const char* kFileName = "直播推荐.txt";
    static constexpr float kShowTime = 0.4f;

    engine::Handle<platform::WebView> uniWeb;
    engine::Handle<engine::ui::RectTransform> showrect, hidrect;
    engine::Handle<engine::GameObject> ZBPanel;

    void Start() override;
    void OnClose();
    void OnFull();

    // What the live-stream file says (the file as fetched; an empty text when the fetch failed).
    void Apply(std::string_view file);
    // "http://" + host + [":" + port] + "/RZ服务器文件/" + name, from the settings of the build.
    static std::string ServerFileAddress(std::string_view name);

    // Fields: "uniWeb", "showrect", "hidrect", "ZBPanel" (paths).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Task Wait();
};

}  // namespace settings
