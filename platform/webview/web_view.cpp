/*
 * Builds a panel with an address label and a button out of UI objects, and keeps the label in step
 * with the address last loaded. Awake creates the children and shows the start address; Load
 * changes url, shown_ and the label together. No page is fetched: a click on the button passes
 * shown_ to the system browser.
 */
#include "platform/webview/web_view.h"

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/ui/canvas.h"
#include "platform/webview/browser.h"

namespace platform {

namespace {

engine::ui::RectTransform* Child(engine::GameObject* parent, const char* name) {
    engine::GameObject* go = parent->scene()->CreateGameObject(name, parent->transform());
    return engine::ui::RequireRect(go);
}

}  // namespace

void WebView::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    url = engine::ReadString(fields, "url", url);
    caption = engine::ReadString(fields, "caption", caption);
}

void WebView::Awake() {
    // Must come first: it sets address_, which the line after next fills.
    MakeStandIn();
    shown_ = url;
    if (address_) address_->text = url;
}

// The rectangle: a dark panel, the address across its upper part, the open button below it.
void WebView::MakeStandIn() {
    engine::GameObject* go = gameObject();
    engine::ui::RequireRect(go);
    // An Image already on the object keeps its own colour.
    if (!go->GetComponent<engine::ui::Image>())
        go->AddComponent<engine::ui::Image>()->color = {0.06f, 0.07f, 0.09f, 0.92f};
    engine::ui::RectTransform* text = Child(go, "Address");
    // The lower margin of 64 clears the button, whose top edge is at 10 + 48 = 58.
    text->StretchToParent({16, 64}, {-16, -12});
    auto* label = text->gameObject()->AddComponent<engine::ui::Text>();
    label->fontSize = 22;
    label->alignment = engine::ui::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    address_ = label;
    engine::ui::RectTransform* button = Child(go, "Open");
    button->set_anchorMin({0.5f, 0.0f});
    button->set_anchorMax({0.5f, 0.0f});
    button->set_pivot({0.5f, 0.0f});
    button->set_sizeDelta({260, 48});
    button->set_anchoredPosition({0, 10});
    button->gameObject()->AddComponent<engine::ui::Image>()->color = {0.18f, 0.42f, 0.78f, 1.0f};
    open_ = button->gameObject()->AddComponent<engine::ui::Button>();
    engine::ui::RectTransform* buttonText = Child(button->gameObject(), "Text");
    buttonText->StretchToParent();
    auto* buttonLabel = buttonText->gameObject()->AddComponent<engine::ui::Text>();
    buttonLabel->text = caption;
    buttonLabel->fontSize = 22;
    buttonLabel->alignment = engine::ui::TextAnchor::MiddleCenter;
    // The listener holds a handle instead of a bare this, and does nothing when the handle no
    // longer yields a view.
    engine::Handle<WebView> self(this);
    open_->onClick.AddListener([self] {
        if (WebView* view = self.get()) view->OpenInBrowser();
    });
}

void WebView::Load(const std::string& address) {
    url = address;
    shown_ = address;
    // Stays true until Stop is called; nothing here reports the end of a load.
    loading_ = true;
    // Before Awake there is no label yet; the address is then kept in url, and Awake puts it on
    // screen.
    if (address_) address_->text = address;
}

void WebView::Stop() {
    loading_ = false;
}

// Both arguments are ignored, as there is no fade here.
void WebView::Show(bool, float) {
    gameObject()->SetActive(true);
}

void WebView::Hide() {
    gameObject()->SetActive(false);
}

// Copies the frame's values once, so a later move of the frame needs another call. Without a frame
// or an own rectangle the view stays where it is.
void WebView::PlaceIn(const engine::ui::RectTransform* frame) {
    auto* rect = gameObject()->GetComponent<engine::ui::RectTransform>();
    if (!frame || !rect) return;
    rect->set_anchorMin(frame->anchorMin());
    rect->set_anchorMax(frame->anchorMax());
    rect->set_pivot(frame->pivot());
    rect->set_sizeDelta(frame->sizeDelta());
    rect->set_anchoredPosition(frame->anchoredPosition());
}

bool WebView::OpenInBrowser() const {
    if (shown_.empty()) return false;
    // The qualifier is needed: the bare name would find this member, which takes no address.
    return platform::OpenInBrowser(shown_);
}

}  // namespace platform
