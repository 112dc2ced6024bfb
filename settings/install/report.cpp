/*
 * Builds the settings section of a JSON report from the state found at the moment of the call.
 * WriteReport, the callback that AddReport hands to the app, gathers the stored records first and
 * then asks the current Option, UserTouchManager and Server objects, with each helper returning
 * one JSON value. Parts whose owner object does not exist are left out, so an absent key means
 * there was nothing to ask. The helpers change no setting, though ControlPlaces makes the canvases
 * lay themselves out.
 */
#include "settings/install/report.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/window/quality.h"
#include "engine/window/screen.h"
#include "online/session/server.h"
#include "save/records.h"
#include "settings/desktop/full_screen.h"
#include "settings/options/option.h"
#include "settings/options/stored_settings.h"
#include "settings/touch/user_touch_manager.h"

namespace settings {

namespace {

namespace rec = save::records;

// The stored type picks the getter, so a number stays a number in the report. A record that does
// not exist gives null, which keeps it apart from a stored 0 or an empty string.
nlohmann::json Stored(std::string_view name) {
    engine::PrefType type = engine::PrefType::String;
    if (!engine::Prefs::GetType(name, type)) return nullptr;
    switch (type) {
        case engine::PrefType::Int:
            return engine::Prefs::GetInt(name);
        case engine::PrefType::Float:
            return engine::Prefs::GetFloat(name);
        case engine::PrefType::String:
            return engine::Prefs::GetString(name);
    }
    return nullptr;
}

// A listed name gets its key even when nothing is stored under it; the value is then null.
nlohmann::json Records() {
    nlohmann::json r;
    for (std::string_view name :
         {rec::kKillVibration, rec::kHighResolution, rec::kHdr, rec::kThirdPerson, rec::kBulletHoles,
          rec::kEnemyNames, rec::kWeaponHand, rec::kLookSpeed, rec::kScopedLookSpeed, rec::kCrosshairShape,
          rec::kCrosshairColour, rec::kRenderScale, kFullScreenRecord, kQualityRecord})
        r[std::string(name)] = Stored(name);
    for (std::string_view control : rec::kTouchControls) {
        const std::string name = rec::TouchRecord(control);
        r[name] = Stored(name);
    }
    return r;
}

// Holds what the soldier link reports rather than what is stored, so comparing it with the records
// shows whether a setting has reached the game.
nlohmann::json Applied(const SoldierLink& link) {
    const AppliedSettings a = link.Applied();
    nlohmann::json j = {{"is3P", a.is3P},
                        {"mouseSense", a.mouseSense},
                        {"mouseSense_1", a.mouseSense_1},
                        {"isShotMark", a.isShotMark},
                        {"isEnemyName", a.isEnemyName},
                        {"CrossHairType", a.CrossHairType},
                        {"CrossHairColour", a.CrossHairColour},
                        {"isFly", a.isFly},
                        {"isNoRecoil", a.isNoRecoil},
                        {"isAutoShoot", a.isAutoShoot},
                        {"isInSetButton", a.isInSetButton},
                        {"is杀敌震动", a.is杀敌震动}};
    // Without a weapon both keys are absent. In third person, Option::PlaceWeapon puts the model
    // at y 9999 and z 0, and that is what appears here.
    if (engine::Transform* weapon = link.WeaponRoot()) {
        const engine::Vector3 p = weapon->localPosition(), s = weapon->localScale();
        j["weaponLocalPosition"] = {p.x, p.y, p.z};
        j["weaponLocalScale"] = {s.x, s.y, s.z};
    }
    return j;
}

// Asks for activity in the hierarchy, so a panel that is active under a hidden parent counts as
// not shown. A missing panel or HUD also gives false.
bool Shown(engine::Transform* ui, std::string_view path) {
    engine::Transform* t = ui ? ui->Find(path) : nullptr;
    return t && t->gameObject()->activeInHierarchy();
}

nlohmann::json Screen(const Option& option) {
    nlohmann::json j = {{"qualityLevel", engine::QualitySettings::GetQualityLevel()},
                        {"resolution", {engine::Screen::width(), engine::Screen::height()}},
                        {"fullScreen", engine::Screen::fullScreen()}};
    engine::Transform* ui = option.UI.get();
    if (auto* scaler = ui ? ui->gameObject()->GetComponent<engine::ui::CanvasScaler>() : nullptr)
        j["referenceResolution"] = {scaler->referenceResolution.x, scaler->referenceResolution.y};
    // This camera sits below the Option's own object, not below the HUD. Bloom alone is read
    // because the HDR switch sets it together with the colour and vignette effects.
    if (engine::Transform* camera = option.transform()->Find("WeaponCamera/Camera"))
        if (auto* bloom = camera->gameObject()->GetComponent<engine::render::Bloom>())
            j["hdrEffects"] = bloom->enabled();
    j["低画质模式"] = Shown(ui, "低画质模式");
    if (option.渲染分辨率滑条text) j["renderScaleText"] = option.渲染分辨率滑条text->text;
    return j;
}

nlohmann::json Panels(engine::Transform* ui) {
    nlohmann::json j;
    for (const char* path :
         {"EcsUI", "Option", "OP", "OP/Image", "UserTouchPanel", "HelpInGame", "ETCButtwnew"})
        j[path] = Shown(ui, path);
    return j;
}

// Climbs from t and stops before root, whose name is left out, so the result can be given to
// root->Find. SaveButton inside Option under the HUD root gives "Option/SaveButton".
std::string PathUnder(engine::Transform* root, engine::Transform* t) {
    std::string path = t->gameObject()->name();
    for (engine::Transform* p = t->parent(); p && p != root; p = p->parent())
        path = p->gameObject()->name() + "/" + path;
    return path;
}

// Where each control of the menus is on the screen (input scripts click there) while it is shown.
nlohmann::json ControlPlaces(engine::Transform* ui) {
    // Starts as an object so that a report without controls holds {} rather than null.
    nlohmann::json j = nlohmann::json::object();
    if (!ui) return j;
    // The layout has to come before the bounds are read, or changes made since the last layout
    // would be missed.
    engine::ui::Canvas::LayoutAll();
    for (const char* panel : {"EcsUI", "Option", "OP", "UserTouchPanel"}) {
        engine::Transform* root = ui->Find(panel);
        if (!root || !root->gameObject()->activeInHierarchy()) continue;
        for (auto* widget : root->gameObject()->GetComponentsInChildren<engine::ui::Selectable>()) {
            auto* rect = widget->gameObject()->GetComponent<engine::ui::RectTransform>();
            if (!rect) continue;
            // The centre is rounded to whole numbers: 100.5 becomes 101.
            const engine::Vector2 c = rect->WorldBounds().center();
            j[PathUnder(ui, widget->transform())] = {std::lround(c.x), std::lround(c.y)};
        }
    }
    return j;
}

// The index is shared by Touchs and Placement, so empty entries are skipped without renumbering
// the rest.
nlohmann::json TouchControls(const UserTouchManager& editor) {
    nlohmann::json j;
    for (size_t i = 0; i < editor.Touchs.size(); ++i) {
        if (!editor.Touchs[i]) continue;
        const TouchPlacement p = editor.Placement(i);
        j[editor.Touchs[i]->gameObject()->name()] = {
            {"x", p.x}, {"y", p.y}, {"scale", p.scale}, {"alpha", p.alpha}};
    }
    return j;
}

}  // namespace

void WriteReport(nlohmann::json& report) {
    nlohmann::json s;
    s["records"] = Records();
    if (Option* option = Option::_this.get()) {
        if (option->link()) s["applied"] = Applied(*option->link());
        s["screen"] = Screen(*option);
        s["panels"] = Panels(option->UI.get());
        s["controlPlaces"] = ControlPlaces(option->UI.get());
    }
    // The editor is asked independently of Option, so its part can be present without the other.
    if (UserTouchManager* editor = UserTouchManager::_this.get()) {
        s["touchControls"] = TouchControls(*editor);
        if (editor->FrontTouch) s["selected"] = editor->FrontTouch->gameObject()->name();
    }
    if (online::Server* server = online::Server::_this.get()) s["GameisFZ"] = server->GameisFZ;
    // Assigned as one value at the end, replacing an earlier "settings" entry in the same report.
    report["settings"] = std::move(s);
}

void AddReport() {
    // The flag outlives the call, so a second call does not add the section again.
    static bool added = false;
    if (added) return;
    added = true;
    engine::app::AddReportSection(WriteReport);
}

}  // namespace settings
