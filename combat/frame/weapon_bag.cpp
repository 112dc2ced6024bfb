/*
 * Keeps up to three weapon bags for a soldier, shows them in the bag panel and swaps the chosen
 * one into the weapon frame. Start finds the soldier and frame, loads the bags from the stored
 * preferences (bots get one default bag), then wires the panel. While the panel is open, Update
 * previews the bag under the pointer; a number key or a confirm button leads to Equip, which
 * replaces the models and stores the choice. In each bag slot 1 is the main weapon, 2 the minor, 3
 * the melee and 4 the grenade.
 */
#include "combat/frame/weapon_bag.h"

#include <unordered_map>

#include "combat/catalogue/weapon_templates.h"
#include "combat/frame/weapon_frame.h"
#include "combat/seam/soldier.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "save/records.h"
#include "settings/screens/pointer_handlers.h"

namespace combat {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;

namespace {

// Names listed twice, here AK47 and 黄金M4A1, come up twice as often: 2 in 20 against 1 in 20. The
// array sizes are repeated as plain numbers in BotStartRangeWeapon, so a change in length must be
// made there too.
constexpr const char* kBotMains[20] = {"AK47",     "M16",       "M60",       "MP5",       "XM1014",
                                       "黄金M4A1", "AK47",      "AK47-茉莉", "AK47-圣诞", "黄金AK47",
                                       "M4A1",     "M4A1-A",    "M4A1-Pink", "M4A1-S",    "M4A1-战龙",
                                       "M4A1-樱",  "M4A1-纯金", "黄金M4A1",  "M60-A",     "MP5-圣诞"};
constexpr const char* kBotMinors[3] = {"沙漠之鹰-QT", "黄金沙漠之鹰", "Glock18"};
constexpr const char* kBotMelees[18] = {
    "KNIFE",    "万圣节军刀",   "军用铁锹",        "军用铁锹-H",      "军用铁锹-QT",     "军用铁锹-圣诞",
    "圣诞手斧", "尼泊尔军刀",   "尼泊尔军刀-战龙", "尼泊尔军刀-烈焰", "尼泊尔军刀-翡翠", "尼泊尔红水晶",
    "火鹰手斧", "纯金军用铁锹", "翔龙手斧",        "轻型军用手斧",    "黄金手斧",        "KNIFE"};

template <class T>
T* WidgetAt(Transform* root, std::string_view path) {
    Transform* t = root ? root->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// A weapon's bag picture, worked out once per name.
engine::ui::SpriteRef BagPicture(const std::string& weapon) {
    static std::unordered_map<std::string, engine::ui::SpriteRef> pictures;
    auto it = pictures.find(weapon);
    // Whatever the lookup returns is kept for the rest of the run, including an empty result, so a
    // name is not searched for again.
    if (it == pictures.end())
        it = pictures.emplace(weapon, engine::ui::SpriteLibrary::Find(BagPictureName(weapon))).first;
    return it->second;
}

}  // namespace

void WeaponBAG::Load(bool isPlayer) {
    // The first call wins, and its isPlayer decides where the bags come from. BotStartRangeWeapon
    // writes into BAG_1, so Load has to come before it: a first Load afterwards would put the
    // defaults back, while a repeated one does no harm.
    if (loaded_) return;
    loaded_ = true;
    if (!engine::Prefs::HasKey(rec::kFrontBag)) engine::Prefs::SetInt(rec::kFrontBag, 1);
    Bag defaults;
    for (size_t s = 0; s < rec::kBagSlots.size(); ++s)
        defaults[s + 1] = std::string(rec::kBagSlotDefaults[s]);
    if (!isPlayer) {
        BAG_1 = defaults;
        FrontBAG = 1;
        return;
    }
    Bag* bags[] = {&BAG_1, &BAG_2, &BAG_3};
    for (int n = 1; n <= rec::kBagCount; ++n) {
        Bag& bag = *bags[n - 1];
        for (size_t s = 0; s < rec::kBagSlots.size(); ++s) {
            const std::string key = rec::BagSlotRecord(n, rec::kBagSlots[s]);
            // Records count slots from 0 and bags from 1, hence s + 1. A slot without a stored
            // record takes its default in memory; the default is not written to the preferences.
            bag[s + 1] = engine::Prefs::HasKey(key) ? engine::Prefs::GetString(key) : defaults[s + 1];
        }
    }
    FrontBAG = engine::Prefs::GetInt(rec::kFrontBag);
}

const WeaponBAG::Bag* WeaponBAG::BagAt(int n) const {
    switch (n) {
        case 1:
            return &BAG_1;
        case 2:
            return &BAG_2;
        case 3:
            return &BAG_3;
        default:
            return nullptr;
    }
}

void WeaponBAG::Start() {
    if (!Move) Move = GetComponentInParent<Soldier>();
    if (!Weapon && Move) Weapon = Move->WeaponFrameOf();
    // Move must be looked up before this line. A bag with no soldier above it is loaded as the
    // user's, from the preferences.
    Load(!Move || Move->isPlayer);
    FindPanel();
    UpdateBAGImage();
}

void WeaponBAG::FindPanel() {
    // wired_ stops a second call from adding the click listeners again, which would run each
    // action twice. It stays false without a soldier, so a later call can still wire the panel.
    if (wired_ || !Move) return;
    wired_ = true;
    UI = Move->HudRoot();
    Transform* root = UI.get();
    if (Transform* panel = root ? root->Find("BagUI") : nullptr) BagUI = panel->gameObject();
    BAGButton_1 = WidgetAt<engine::ui::Button>(root, "BagUI/BAG 1 Button");
    BAGButton_2 = WidgetAt<engine::ui::Button>(root, "BagUI/BAG 2 Button");
    BAGButton_3 = WidgetAt<engine::ui::Button>(root, "BagUI/BAG 3 Button");
    HidBAGButton_1 = WidgetAt<engine::ui::Button>(root, "BagUI/BAG 1 Button (1)");
    HidBAGButton_2 = WidgetAt<engine::ui::Button>(root, "BagUI/BAG 2 Button (1)");
    HidBAGButton_3 = WidgetAt<engine::ui::Button>(root, "BagUI/BAG 3 Button (1)");
    BAGEcsButton = WidgetAt<engine::ui::Button>(root, "BagUI/BAGEcsButton");
    BAGMain = WidgetAt<engine::ui::Image>(root, "BagUI/BAGMain");
    BAGMinor = WidgetAt<engine::ui::Image>(root, "BagUI/BAGMinor");
    BAGMelee = WidgetAt<engine::ui::Image>(root, "BagUI/BAGMelee");
    BAGGrenade = WidgetAt<engine::ui::Image>(root, "BagUI/BAGGrenade");
    engine::Handle<WeaponBAG> self(this);
    auto wire = [self](engine::ui::Button* button, void (WeaponBAG::*op)()) {
        if (!button) return;
        // The listener holds a handle and not a bare pointer, because the button may outlive this
        // component; a click after that finds the handle empty and does nothing.
        button->onClick.AddListener([self, op] {
            if (WeaponBAG* bag = self.get()) (bag->*op)();
        });
    };
    wire(HidBAGButton_1.get(), &WeaponBAG::DownBAG_1);
    wire(HidBAGButton_2.get(), &WeaponBAG::DownBAG_2);
    wire(HidBAGButton_3.get(), &WeaponBAG::DownBAG_3);
    wire(BAGEcsButton.get(), &WeaponBAG::EcsButton);
}

void WeaponBAG::Update() {
    GameObject* panel = BagUI.get();
    if (!panel || !panel->activeInHierarchy()) return;
    engine::Input::SetCursorLocked(false);
    using engine::KeyCode;
    if (engine::Input::GetKeyDown(KeyCode::Alpha1)) return Equip(1);
    if (engine::Input::GetKeyDown(KeyCode::Alpha2)) return Equip(2);
    if (engine::Input::GetKeyDown(KeyCode::Alpha3)) return Equip(3);
    // The bag under the pointer or finger, when it is over exactly one.
    int over = 0, count = 0;
    for (int n = 1; n <= 3; ++n)
        if (PointerOver(BagButton(n))) {
            over = n;
            ++count;
        }
    // With the pointer over no button, or over overlapping ones, the last preview stays. A preview
    // changes pictures and buttons but not FrontBAG; the bag in use changes in Equip.
    if (count != 1) return;
    ShowPictures(over, true, true, true);
    MarkButton(over);
}

// The button's pointer handler says whether the pointer is over it (the button itself when the
// interface was built without one).
bool WeaponBAG::PointerOver(engine::ui::Button* button) {
    if (!button) return false;
    if (auto* input = button->gameObject()->GetComponent<settings::ButtonInput>()) return input->isEnter;
    return button->isPointerInside();
}

engine::ui::Button* WeaponBAG::BagButton(int n) const {
    return n == 1 ? BAGButton_1.get() : (n == 2 ? BAGButton_2.get() : (n == 3 ? BAGButton_3.get() : nullptr));
}

engine::ui::Button* WeaponBAG::ConfirmButton(int n) const {
    return n == 1 ? HidBAGButton_1.get()
                  : (n == 2 ? HidBAGButton_2.get() : (n == 3 ? HidBAGButton_3.get() : nullptr));
}

void WeaponBAG::ShowPictures(int n, bool main, bool minor, bool grenade) {
    const Bag* bag = BagAt(n);
    WeaponFrame* frame = Weapon.get();
    if (!bag || !frame) return;
    // A model of that name among the frame's templates gives the picture.
    auto picture = [frame](const std::string& name) -> engine::ui::SpriteRef {
        if (name.empty()) return nullptr;
        // The frame's own children are searched first, so a model's BAGWeaponUI takes precedence
        // over the shared picture for its name. An empty name or a missing picture leaves the
        // image as it was.
        for (Transform* child : frame->transform()->children())
            if (child->gameObject()->name() == name)
                if (auto* item = child->gameObject()->GetComponent<WeaponItme>()) return item->BAGWeaponUI;
        return BagPicture(name);
    };
    auto set = [&picture](engine::ui::Image* image, const std::string& name) {
        if (!image) return;
        if (engine::ui::SpriteRef s = picture(name)) image->sprite = s;
    };
    if (main) set(BAGMain.get(), (*bag)[1]);
    if (minor) set(BAGMinor.get(), (*bag)[2]);
    set(BAGMelee.get(), (*bag)[3]);
    if (grenade) set(BAGGrenade.get(), (*bag)[4]);
}

// The marked bag's own button stops responding and its confirm button appears in its place; the
// other two bags get the reverse. An n outside 1 to 3 would enable all the bag buttons and hide
// the confirm ones.
void WeaponBAG::MarkButton(int n) {
    for (int k = 1; k <= 3; ++k) {
        if (engine::ui::Button* button = BagButton(k)) button->set_interactable(k != n);
        if (engine::ui::Button* confirm = ConfirmButton(k)) Show(confirm->gameObject(), k == n);
    }
}

void WeaponBAG::UpdateBAGImage() {
    // FrontBAG comes from the preferences for the user, so it can hold a number for which no bag
    // exists.
    if (FrontBAG < 1 || FrontBAG > 3) return;
    ShowPictures(FrontBAG, true, true, true);
    MarkButton(FrontBAG);
}

void WeaponBAG::ClosePanel() {
    Show(BagUI.get(), false);
    if (Soldier* move = Move.get()) move->isBanMouse = false;
    if (Move && Move->isPlayer) engine::Input::SetCursorLocked(true);
}

void WeaponBAG::EcsButton() {
    ClosePanel();
}

// A bag number outside 1 to 3 or a missing frame returns before the panel closes or a model is
// touched. Otherwise the old models go first, then the four names are stored and built, and
// FindWeapon runs once all four have been created.
void WeaponBAG::Equip(int n) {
    const Bag* bag = BagAt(n);
    WeaponFrame* frame = Weapon.get();
    if (!bag || !frame) return;
    ClosePanel();
    // The old models are out of the way at once; they are gone at the end of the frame.
    for (std::uint8_t kind = WeaponFrame::kMain; kind <= WeaponFrame::kGrenade; ++kind)
        for (GameObject* model : {frame->ModelOf(kind), frame->Model3POf(kind)})
            if (model) {
                model->SetActive(false);
                // Until it is really destroyed, an old model could still be found by name, as in
                // the search in ShowPictures. Clearing the name keeps it from being taken for the
                // new model of the same weapon.
                model->set_name("");
                engine::Destroy(model);
            }
    frame->FrontBagMain = (*bag)[1];
    frame->FrontBagMinor = (*bag)[2];
    frame->FrontBagMelee = (*bag)[3];
    frame->FrontBagGrenade = (*bag)[4];
    frame->CreateWeapon(frame->FrontBagMain);
    frame->CreateWeapon(frame->FrontBagMinor);
    frame->CreateWeapon(frame->FrontBagMelee);
    frame->CreateWeapon(frame->FrontBagGrenade);
    frame->FindWeapon();
    const Match* game = frame->Game.get();
    const bool pistols = game && game->IsPistolMode();
    const bool knives = game && game->IsKnifeMode();
    // Pistol mode leaves out the main weapon's picture; knife mode leaves out main, minor and
    // grenade, so the melee picture alone is updated.
    ShowPictures(n, !pistols && !knives, !knives, !knives);
    MarkButton(n);
    engine::Prefs::SetInt(rec::kFrontBag, n);
    FrontBAG = n;
    engine::LogInfo("打开了" + std::to_string(n) + "号背包");
}

void WeaponBAG::BotStartRangeWeapon() {
    BAG_1[1] = kBotMains[engine::Random::Range(0, 20)];
    BAG_1[2] = kBotMinors[engine::Random::Range(0, 3)];
    // Earlier candidates are likelier; with no match the authored melee weapon stays.
    for (int k = 0; k < 18; ++k)
        if (engine::Random::Range(0, 18) == k) {
            // A new number is drawn at each k, with a 1 in 18 chance to match. The first name is
            // therefore picked about 5.6% of the time, the second about 5.2%, and in about 36% of
            // runs none matches.
            BAG_1[3] = kBotMelees[k];
            break;
        }
    const int grenade = engine::Random::Range(2, 9);
    // The draw gives 2 to 8: five of the seven values mean "Grenade", 7 means 闪光弹 and 8 means 烟雾弹.
    BAG_1[4] = grenade <= 6 ? "Grenade" : (grenade == 7 ? "闪光弹" : "烟雾弹");
}

}  // namespace combat
