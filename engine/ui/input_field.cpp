/*
 * Edits one line of UTF-8 text with the keyboard and draws it through a Text component. The caret
 * counts code points, while text_ is stored in bytes, so each edit converts between the two before
 * touching the string. Selecting the field starts an edit, OnUpdateSelected feeds it the frame's
 * input events, and DeactivateInputField ends it. Typed changes go through Changed, which redraws
 * first and then notifies. UpdateDisplay builds the visible string and PlaceCaret measures that
 * string, so the text has to be refreshed before the caret is placed.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/input/input.h"
#include "engine/text/utf8.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_render.h"

namespace engine::ui {

using input::EventType;
using input::KeyCode;

namespace {

// Byte offset of code point `index`.
size_t ByteOffset(const std::string& s, int index) {
    // Walks the string from the start, since code points differ in byte length: in "aé", index 2
    // gives byte 3. An index past the end stops at the end of the string.
    size_t pos = 0;
    for (int i = 0; i < index && pos < s.size(); ++i) text::DecodeNext(s, pos);
    return pos;
}

int CodePoints(const std::string& s) {
    return static_cast<int>(text::DecodeUtf8(s).size());
}

}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    if (!textComponent) textComponent = GetComponentInChildren<Text>(true);
}

void InputField::Start() {
    UpdateDisplay();
}

int InputField::Length() const {
    return CodePoints(text_);
}

// Cuts the text to the character limit on whole code points, so a multi-byte character is not
// split. Only the limit is applied here; the contentType rules belong to typed text and live in
// Filter.
void InputField::SetTextWithoutNotify(const std::string& v) {
    std::string filtered;
    std::u32string cps = text::DecodeUtf8(v);
    if (characterLimit > 0 && static_cast<int>(cps.size()) > characterLimit) cps.resize(characterLimit);
    filtered = text::EncodeUtf8(cps);
    text_ = filtered;
    // Has to follow the assignment, because Length reads text_. A caret beyond the new, shorter
    // text would break the range 0 to Length that the editing methods count on.
    caret_ = std::min(caret_, Length());
    UpdateDisplay();
}

// Compares the stored text, after the limit has cut it. With a limit of 3 and "abc" in the field,
// setting "abcd" stores "abc" again and raises no event.
void InputField::set_text(const std::string& v) {
    std::string before = text_;
    SetTextWithoutNotify(v);
    if (text_ != before) onValueChanged.Invoke(text_);
}

// Clamps the position, so the arrow keys can pass caret_ - 1 or caret_ + 1 without checking the
// ends. Restarting the blink keeps the caret visible right after a move.
void InputField::set_caretPosition(int p) {
    caret_ = std::clamp(p, 0, Length());
    blink_ = 0;
    PlaceCaret();
}

// Judges each typed character as if the accepted ones before it were already in the text, by
// advancing length, at, hasMinus and hasPoint along the way. For an integer field holding "5" with
// the caret at 0, typing "-a2" returns "-2": the minus is at the front, the letter is dropped and
// the digit passes.
std::string InputField::Filter(const std::string& typed) const {
    std::string out;
    std::u32string current = text::DecodeUtf8(text_);
    int length = static_cast<int>(current.size());
    int at = caret_;
    bool hasMinus = !current.empty() && current[0] == U'-';
    bool hasPoint = current.find(U'.') != std::u32string::npos;
    for (char32_t c : text::DecodeUtf8(typed)) {
        // A full field ends the loop, since nothing later could fit either; a character of the
        // wrong kind is merely skipped.
        if (characterLimit > 0 && length >= characterLimit) break;
        if (c < 0x20 || c == 0x7F) continue;  // line breaks and control characters stay out
        bool ok = true;
        switch (contentType) {
            case ContentType::IntegerNumber:
                ok = (c >= U'0' && c <= U'9') || (c == U'-' && at == 0 && !hasMinus);
                break;
            case ContentType::DecimalNumber:
                ok = (c >= U'0' && c <= U'9') || (c == U'-' && at == 0 && !hasMinus) ||
                     (c == U'.' && !hasPoint);
                break;
            case ContentType::Pin:
                ok = c >= U'0' && c <= U'9';
                break;
            case ContentType::Alphanumeric:
                ok = (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
                break;
            // Standard and Password take any character that is not a control character.
            default:
                break;
        }
        if (!ok) continue;
        if (c == U'-') hasMinus = true;
        if (c == U'.') hasPoint = true;
        text::AppendUtf8(out, c);
        ++length;
        ++at;
    }
    return out;
}

void InputField::Insert(const std::string& typed) {
    std::string accepted = Filter(typed);
    // When Filter rejects everything, the text is unchanged and onValueChanged stays silent.
    if (accepted.empty()) return;
    // The byte offset is worked out from the old caret, so the insertion has to come before the
    // caret moves past the new characters.
    text_.insert(ByteOffset(text_, caret_), accepted);
    caret_ += CodePoints(accepted);
    Changed();
}

void InputField::Backspace() {
    if (caret_ <= 0) return;
    // Both offsets are taken before the erase, while they still describe the same string. With
    // "aé" and the caret at 2 they are 1 and 3, so both bytes of the last character go.
    size_t from = ByteOffset(text_, caret_ - 1), to = ByteOffset(text_, caret_);
    text_.erase(from, to - from);
    --caret_;
    Changed();
}

// Removes the code point after the caret, which therefore keeps its index. At the end of the text
// nothing happens and no event is raised.
void InputField::DeleteForward() {
    if (caret_ >= Length()) return;
    size_t from = ByteOffset(text_, caret_), to = ByteOffset(text_, caret_ + 1);
    text_.erase(from, to - from);
    Changed();
}

// Listeners run last, when text, caret and display already agree. A listener may set the text
// again or end the edit, so callers should not rely on earlier state after this returns.
void InputField::Changed() {
    blink_ = 0;
    UpdateDisplay();
    onValueChanged.Invoke(text_);
}

void InputField::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);  // selects the field, which activates it
}

void InputField::OnSelect() {
    // Interactability and readOnly are tested here, at selection; ActivateInputField itself tests
    // only focus and whether the component is active.
    if (IsInteractable() && !readOnly) ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled()) return;
    // Set before the event system is told, so that an OnSelect caused by the selection below finds
    // the field focused and returns at once.
    focused_ = true;
    // Escape goes back to this copy, so it has to be taken before any input of the new edit.
    original_ = text_;
    caret_ = Length();
    blink_ = 0;
    Rect r = GetComponent<RectTransform>()->WorldBounds();
    input::Input::StartTextInput(r.x, r.y, r.width, r.height);
    // Activated from code: the field takes the keyboard as if it had been pressed.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != gameObject())
        es->SetSelectedGameObject(gameObject());
    UpdateDisplay();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first, because dropping the selection below can lead back here through OnDeselect.
    // The second call then returns at the top, and onEndEdit fires once per edit.
    focused_ = false;
    input::Input::StopTextInput();
    // The selection is cleared only if this field still holds it; when another object has been
    // selected meanwhile, that choice stands.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        es->SetSelectedGameObject(nullptr);
    UpdateDisplay();
    onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

// Handles text and keys in the order they arrived, so "a", Backspace and "b" within one frame
// leave just "b".
void InputField::OnUpdateSelected() {
    if (!focused_) return;
    const auto& events = input::Input::state().frameEvents();
    for (const input::InputEvent& e : events) {
        // Return, Escape or a listener may have ended the edit during an earlier event. The rest
        // of the frame's input must then not reach the text.
        if (!focused_) return;
        if (e.type == EventType::Text) {
            Insert(e.text);
            continue;
        }
        if (e.type != EventType::Key || !e.down) continue;
        switch (e.key) {
            case KeyCode::Backspace:
                Backspace();
                break;
            case KeyCode::Delete:
                DeleteForward();
                break;
            case KeyCode::LeftArrow:
                set_caretPosition(caret_ - 1);
                break;
            case KeyCode::RightArrow:
                set_caretPosition(caret_ + 1);
                break;
            case KeyCode::Home:
                set_caretPosition(0);
                break;
            case KeyCode::End:
                set_caretPosition(Length());
                break;
            case KeyCode::Return:
            case KeyCode::KeypadEnter:
                // While a composition is open, Return belongs to the input method, which uses it
                // to accept the composed text, so the edit goes on.
                if (input::Input::compositionString().empty()) DeactivateInputField();
                break;
            case KeyCode::Escape:
                if (input::Input::compositionString().empty()) {
                    std::string before = text_;
                    // Restores the text directly, without Filter or the limit. onValueChanged
                    // comes before the edit ends, so listeners hear of the restored text first and
                    // onEndEdit then carries the same text.
                    text_ = original_;
                    caret_ = std::min(caret_, Length());
                    if (text_ != before) onValueChanged.Invoke(text_);
                    DeactivateInputField();
                }
                break;
            default:
                break;
        }
    }
    // Runs even when no event changed text_, because the composition string can change on its own
    // and is part of what is shown.
    UpdateDisplay();
}

void InputField::UpdateDisplay() {
    Text* t = textComponent.get();
    if (t) {
        // Typed markup has to appear as plain characters, and PlaceCaret measures without rich
        // text too.
        t->richText = false;
        std::string shown = text_;
        // One asterisk stands for each code point, so caret_ indexes the masked string just as it
        // does text_.
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            shown = std::string(static_cast<size_t>(Length()), '*');
        // An unfocused field uses an empty string, so a composition meant for another field does
        // not show here. Binding to the const reference keeps the string alive until the block
        // ends.
        const std::string& composing = focused_ ? input::Input::compositionString() : std::string();
        // The composition goes into the shown copy only; text_ changes once the input method
        // delivers a text event.
        if (!composing.empty()) shown.insert(ByteOffset(shown, caret_), composing);
        t->text = shown;
    }
    if (Graphic* p = placeholder.get()) {
        bool empty = text_.empty() && (!focused_ || input::Input::compositionString().empty());
        if (p->enabled() != empty) p->set_enabled(empty);
    }
    PlaceCaret();
}

// Works in the local space of the Text's rectangle. The caret and underline objects are made the
// first time a focused field needs them, as children of the text, and are only hidden and shown
// afterwards.
void InputField::PlaceCaret() {
    Text* t = textComponent.get();
    GameObject* caret = caretObject_.get();
    GameObject* underline = underlineObject_.get();
    if (!focused_ || !t) {
        if (caret) caret->SetActive(false);
        if (underline) underline->SetActive(false);
        return;
    }
    Scene* scene = t->gameObject()->scene();
    if (!caret && scene) {
        caret = scene->CreateGameObject("Caret", t->transform());
        caret->AddComponent<RectTransform>();
        // Neither helper image may catch the pointer, or a press on the caret would miss the field
        // beneath it.
        caret->AddComponent<Image>()->raycastTarget = false;
        caretObject_ = caret;
    }
    if (!underline && scene) {
        underline = scene->CreateGameObject("Composition", t->transform());
        underline->AddComponent<RectTransform>();
        underline->AddComponent<Image>()->raycastTarget = false;
        underlineObject_ = underline;
    }
    if (!caret || !underline) return;
    RectTransform* tr = t->rectTransform();
    Rect r = tr->rect();
    // Widths of the shown text before the caret, with the composition, and in all.
    text::TextStyle style;
    style.pixelSize = std::max(1, t->fontSize);
    style.richText = false;
    text::TextSystem& ts = text::TextSystem::Shared();
    const std::string& shown = t->text;
    const std::string& composing = input::Input::compositionString();
    int composeCps = CodePoints(composing);
    int cursorCps = std::clamp(input::Input::state().compositionCursor(), 0, composeCps);
    std::u32string cps = text::DecodeUtf8(shown);
    // Measures the first count code points as one string, with the count clamped to the shown
    // text. With caret_ at 3 and the input method's cursor 1 into its composition, the caret
    // stands after the first 4.
    auto widthOf = [&](int count) {
        count = std::clamp(count, 0, static_cast<int>(cps.size()));
        return ts.PreferredSize(text::EncodeUtf8(cps.substr(0, static_cast<size_t>(count))), style).width;
    };
    float total = ts.PreferredSize(shown, style).width;
    // The alignment value holds column and row together, three columns to a row. A value of 5
    // gives column 2 and row 1, which is right-aligned and vertically centred.
    int column = static_cast<int>(t->alignment) % 3;
    float left = column == 0 ? r.x : (column == 1 ? r.center().x - total * 0.5f : r.xMax() - total);
    // Without a font the line height is estimated: a font size of 20 gives 24.
    float lineHeight = ts.HasFont() ? ts.Fonts()->Metrics(style.pixelSize).lineHeight : t->fontSize * 1.2f;
    int row = static_cast<int>(t->alignment) / 3;
    float mid =
        row == 0 ? r.yMax() - lineHeight * 0.5f : (row == 1 ? r.center().y : r.yMin() + lineHeight * 0.5f);

    float caretX = left + widthOf(caret_ + cursorCps);
    RectTransform* cr = caret->GetComponent<RectTransform>();
    cr->set_pivot({0.5f, 0.5f});
    cr->set_anchorMin({0.5f, 0.5f});
    cr->set_anchorMax({0.5f, 0.5f});
    cr->set_sizeDelta({caretWidth, lineHeight});
    Vector2 ref = r.center();
    // Anchors at the parent's centre make anchoredPosition relative to that point, so the centre
    // is subtracted. With the centre at x = 100, a caret at x = 30 gets -70.
    cr->set_anchoredPosition(Vector2{caretX, mid} - ref);
    auto* img = caret->GetComponent<Image>();
    img->color = caretColor;
    // The caret shows for the first half of each period. At 0.85 blinks per second a period is
    // about 1.18 seconds, so it is on for about 0.59; a rate of 0 or less keeps it on.
    bool visible = caretBlinkRate <= 0 || std::fmod(blink_ * caretBlinkRate, 1.0f) < 0.5f;
    caret->SetActive(visible);

    bool composingNow = !composing.empty();
    underline->SetActive(composingNow);
    if (composingNow) {
        float x0 = left + widthOf(caret_), x1 = left + widthOf(caret_ + composeCps);
        RectTransform* ur = underline->GetComponent<RectTransform>();
        // The pivot sits on the left edge, so the bar starts at x0 and its width grows to the
        // right.
        ur->set_pivot({0, 0.5f});
        ur->set_anchorMin({0.5f, 0.5f});
        ur->set_anchorMax({0.5f, 0.5f});
        ur->set_sizeDelta({std::max(1.0f, x1 - x0), 1.5f});
        ur->set_anchoredPosition(Vector2{x0, mid - lineHeight * 0.4f} - ref);
        underline->GetComponent<Image>()->color = t->color;
    }
}

void InputField::UiTick(float dt) {
    Selectable::UiTick(dt);
    if (!focused_) return;
    blink_ += dt;
    // Only the blink phase has moved on, so the caret is placed again without rebuilding the text.
    PlaceCaret();
}

void InputField::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ReadSelectableFields(f, ctx);
    ReadReference(f, "textComponent", ctx, gameObject(), textComponent);
    ReadReference(f, "placeholder", ctx, gameObject(), placeholder);
    // A negative limit in the file becomes 0, which means no limit.
    characterLimit = std::max(0, ReadInt(f, "characterLimit", characterLimit));
    // The result is cast to ContentType, so the names have to stay in that enum's order.
    contentType = static_cast<ContentType>(ReadEnum(
        f, "contentType", {"Standard", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Password", "Pin"},
        static_cast<int>(contentType)));
    readOnly = ReadBool(f, "readOnly", readOnly);
    caretColor = ReadColor(f, "caretColor", caretColor);
    caretBlinkRate = ReadFloat(f, "caretBlinkRate", caretBlinkRate);
    caretWidth = ReadFloat(f, "caretWidth", caretWidth);
    onValueChanged.persistent = ReadPersistentCalls(f, "onValueChanged", ctx, gameObject());
    onEndEdit.persistent = ReadPersistentCalls(f, "onEndEdit", ctx, gameObject());
    // Read last, because the limit and the masking set above apply to it. Loading raises no
    // onValueChanged.
    if (f.contains("text")) SetTextWithoutNotify(ReadString(f, "text"));
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(textComponent);
    map.Remap(placeholder);
    RemapCalls(onValueChanged.persistent, map);
    RemapCalls(onEndEdit.persistent, map);
    // A clone must not move the original's caret and underline, so it starts without any and makes
    // its own. It also starts unfocused, since no text input was started for it.
    caretObject_ = nullptr;
    underlineObject_ = nullptr;
    focused_ = false;
}

}  // namespace engine::ui
