/*
 * Generates random text for two independent widgets. A click on regxiufu stores a new nickname in
 * the protected profile, announces it and then refreshes the lobby's entries, while RandomID fills
 * the Text beside it once at Start and stores nothing.
 */
#include "frontend/nickname_repair.h"

#include "engine/core/gameobject.h"
#include "engine/core/random.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "frontend/house.h"
#include "online/session/server.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"

namespace frontend {

namespace {

constexpr int kRepairNumbersEnd = 99999;
constexpr int kIdFirst = 1000000000;
constexpr int kIdCount = 111111112;  // above 999999999, at most 1111111111
constexpr int kIdTailFirst = 11111;
constexpr int kIdTailEnd = 99999;

}  // namespace

void regxiufu::OnClick() {
    // A button without a parent skips the hiding and still gives the nickname.
    if (engine::Transform* panel = transform()->parent()) panel->gameObject()->SetActive(false);
    std::string name = "rzline" + std::to_string(engine::Random::Range(0, kRepairNumbersEnd));
    save::PlayerPrefs_MD5::SetString(save::records::kUserName, name);
    online::Server::Ensure().ShowAndrodHelp("已为你随机生成昵称:" + name + ",请进入商城再返回仓库刷新武器");
    // The lobby may not exist at this moment; the nickname is already stored by then, so just the
    // refresh is skipped.
    if (House* lobby = House::_this.get()) lobby->UserItmeUpdate();
}

// The numbers are joined as digits, not added: 1000000005 and 11111 give "id:100000000511111".
std::string RandomIdText(bool isIDName, int a, int b) {
    return (isIDName ? "id:" : "") + std::to_string(a) + std::to_string(b);
}

void RandomID::Start() {
    // The upper bound is exclusive, so the largest draw is 111111111 and the sum ends at
    // 1111111111, which still fits an int.
    int a = kIdFirst + engine::Random::Range(0, kIdCount);
    int b = engine::Random::Range(kIdTailFirst, kIdTailEnd);
    if (auto* text = gameObject()->GetComponent<engine::ui::Text>())
        text->text = RandomIdText(isIDName, a, b);
}

void RandomID::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    isIDName = engine::ReadBool(f, "isIDName", isIDName);
}

}  // namespace frontend
