#pragma once
// A fresh engine with the interface, a screen of a chosen size and helpers that
// build widgets and feed pointer events through the input queue.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/install.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace uitest {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::input::EventType;
using engine::input::Input;
using engine::input::InputEvent;

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::ui::Install();
        engine::ui::SetScreenSize(800, 600);
        scene = &engine::ActiveScene();
        canvasObject = scene->CreateGameObject("UI");
        canvas = canvasObject->AddComponent<engine::ui::Canvas>();
        engine::ui::Canvas::LayoutAll();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // A child rectangle: anchors at one point (the parent's centre by default).
    GameObject* Rect(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size,
                     Vector2 anchor = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* go = scene->CreateGameObject(name, parent->transform());
        auto* r = go->AddComponent<engine::ui::RectTransform>();
        r->set_anchorMin(anchor);
        r->set_anchorMax(anchor);
        r->set_pivot(pivot);
        r->set_sizeDelta(size);
        r->set_anchoredPosition(pos);
        return go;
    }
    // A rectangle with a plain image that catches pointers.
    GameObject* Panel(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
        GameObject* go = Rect(parent, name, pos, size);
        go->AddComponent<engine::ui::Image>();
        return go;
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
    }
    static void Push(const InputEvent& e) { Input::state().Push(e); }
    static void TouchDown(int id, Vector2 p) { Push(InputEvent::Touch(EventType::TouchDown, id, p)); }
    static void TouchMove(int id, Vector2 p) { Push(InputEvent::Touch(EventType::TouchMove, id, p)); }
    static void TouchUp(int id, Vector2 p) { Push(InputEvent::Touch(EventType::TouchUp, id, p)); }
    // A tap within one frame.
    void Tap(Vector2 p, int id = 0) {
        TouchDown(id, p);
        TouchUp(id, p);
        Frame();
    }

    engine::Scene* scene = nullptr;
    GameObject* canvasObject = nullptr;
    engine::ui::Canvas* canvas = nullptr;
};

}  // namespace uitest
