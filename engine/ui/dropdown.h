#pragma once
// A drop-down list: shows the chosen option in its caption; a click opens the list of options over
// everything else (a sorting canvas on top of the root canvas, behind it a screen-wide blocker that
// closes the list), and picking an option sets the value.
#include <string>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine::ui {

class Dropdown final : public ComponentT<Dropdown, Selectable> {
  public:
    struct OptionData {
        std::string text;
        SpriteRef image;
    };

    std::vector<OptionData> options;
    Handle<Text> captionText;
    Handle<Image> captionImage;
    Event<int> onValueChanged;

    // How the list looks.
    float itemHeight = 40.0f;
    int itemFontSize = 0;  // 0: the caption's size
    int maxVisibleItems = 6;
    Color listColor{0.12f, 0.12f, 0.12f, 0.96f};
    Color itemColor{0.22f, 0.22f, 0.22f, 1.0f};
    Color selectedItemColor{0.30f, 0.45f, 0.65f, 1.0f};
    Color itemTextColor = Color::white();

    int value() const { return value_; }
    void set_value(int v);
    void SetValueWithoutNotify(int v);
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    bool IsExpanded() const { return list_.get() != nullptr; }
    void Show();
    void Hide();
    // The list object while it is open (tests and the layout editor read it).
    GameObject* listObject() const { return list_.get(); }

    unsigned PointerEventMask() const override { return Selectable::PointerEventMask() | kPointerClick; }
    void OnPointerClick(const PointerEventData& e) override;
    void UiTick(float dt) override;
    void Start() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void Set(int v, bool notify);
    int value_ = 0;
    Handle<GameObject> list_;
};

}  // namespace engine::ui
