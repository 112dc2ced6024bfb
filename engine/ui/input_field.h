#pragma once
// A one-line text entry. A press focuses it and turns keyboard text input on (with the input
// method's composition shown underlined at the caret); Return or a press elsewhere ends the edit,
// Escape ends it and restores the text it had. The limit counts characters (code points), so a
// Chinese character counts as one.
#include <string>

#include "engine/ui/selectable.h"

namespace engine::ui {

class InputField final : public ComponentT<InputField, Selectable> {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };

    Handle<Text> textComponent;   // shows the text (rich text is switched off on it)
    Handle<Graphic> placeholder;  // shown while the text is empty
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    int characterLimit = 0;  // 0: no limit
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    Color caretColor{0.196f, 0.196f, 0.196f, 1.0f};
    float caretBlinkRate = 0.85f;  // blinks per second; 0 keeps it on
    float caretWidth = 2.0f;

    const std::string& text() const { return text_; }
    void set_text(const std::string& v);
    void SetTextWithoutNotify(const std::string& v);
    bool isFocused() const { return focused_; }
    int caretPosition() const { return caret_; }
    void set_caretPosition(int p);
    void ActivateInputField();
    void DeactivateInputField();

    unsigned PointerEventMask() const override { return Selectable::PointerEventMask() | kPointerClick; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void UiTick(float dt) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    // Keeps what the text may hold; returns the accepted part of `typed`.
    std::string Filter(const std::string& typed) const;
    void Insert(const std::string& typed);
    void Backspace();
    void DeleteForward();
    void Changed();
    void UpdateDisplay();
    void PlaceCaret();
    int Length() const;

    std::string text_;
    std::string original_;
    int caret_ = 0;  // in code points
    bool focused_ = false;
    float blink_ = 0;
    Handle<GameObject> caretObject_;
    Handle<GameObject> underlineObject_;
};

}  // namespace engine::ui
