/*
 * Compares the input field on its own object with the pass text and, on an exact match, activates
 * "OP".
 */
#include "settings/assist/op_cons.h"

#include "engine/config/settings.h"
#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/ui/input_field.h"

namespace settings {

void OPcons::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    PASS = engine::ReadString(fields, "PASS", PASS);
}

void OPcons::Awake() {
    // The scene's value wins over the setting.
    if (PASS.empty()) PASS = engine::config::Current().GetString("debug.pass");
}

void OPcons::oBStart() {
    auto* field = gameObject()->GetComponent<engine::ui::InputField>();
    // The test for an empty PASS matters: without it, an empty field would match a pass that was
    // never set.
    if (!field || PASS.empty() || field->text() != PASS) return;
    engine::Transform* parent = transform()->parent();
    engine::Transform* grandparent = parent ? parent->parent() : nullptr;
    if (engine::Transform* op = grandparent ? grandparent->Find("OP") : nullptr)
        op->gameObject()->SetActive(true);
}

}  // namespace settings
