#pragma once
// Toasts: short notices drawn over every scene near the bottom of the screen for about two seconds,
// with line breaks and Chinese, never catching a touch. The device bridge keeps the queue; the
// interface only draws what it is handed.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/drawlist.h"

namespace engine::ui {

struct ToastView {
    std::string text;
    float age = 0.0f;       // seconds shown so far
    float duration = 2.0f;  // seconds it stays
};

// Where DrawToasts(list, w, h) gets the active toasts from, oldest first (the device bridge).
using ToastProvider = std::function<std::vector<ToastView>()>;
void SetToastProvider(ToastProvider provider);

// Appends the active toasts, centred near the bottom, the newest lowest. Call after the interface
// so they lie on top.
void DrawToasts(DrawList& list, int w, int h);
void DrawToasts(DrawList& list, int w, int h, const std::vector<ToastView>& toasts);

}  // namespace engine::ui
