#pragma once
// The embedded web view: an address loaded into a placed rectangle, shown, hidden and stopped.
// A phone build embeds the platform's browser here. The desktop has no browser to embed: its
// stand-in draws the rectangle with the address in it and a button that opens the address in the
// system browser (platform/webview/browser.h).
//
// Scene fields: "url" (the start address), "caption" (the button's text).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace platform {

class WebView final : public engine::ComponentT<WebView> {
  public:
    std::string url;
    std::string caption = "在浏览器中打开";

    void Awake() override;
    // Loads `address` (and makes it the start address).
    void Load(const std::string& address);
    // Loads the start address again.
    void Reload() { Load(url); }
    void Stop();
    // Shows the view, with a fade of `duration` seconds (the desktop shows it at once).
    void Show(bool fade, float duration);
    void Hide();
    // Puts the view into the rectangle `frame` (its size and place on screen).
    void PlaceIn(const engine::ui::RectTransform* frame);
    bool OpenInBrowser() const;

    bool loading() const { return loading_; }
    const std::string& shownAddress() const { return shown_; }

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

  private:
    void MakeStandIn();
    engine::Handle<engine::ui::Text> address_;
    engine::Handle<engine::ui::Button> open_;
    std::string shown_;
    bool loading_ = false;
};

}  // namespace platform
