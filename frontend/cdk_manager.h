#pragma once
// The redeem panel (`CDKManager`): the player types a code, the server checks it and answers, and
// on success the game grants an item's uses (999: permanent) or RZ points. The game never judges
// a code itself: only the server's own answer (Server.CDKuseCallBack) grants anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/input_field.h"

namespace frontend {

// What a server's positive answer grants; nothing when `day` is not a decimal number.
struct RedeemGrant {
    bool rz = false;
    std::int32_t amount = 0;
};
std::optional<RedeemGrant> ReadRedeemAnswer(std::string_view weapon, std::string_view day);
// Applies the grant: RZ points are added (and mirrored in the session); an item's record is raised
// to the amount, never lowered nor added to.
void ApplyRedeemGrant(std::string_view weapon, const RedeemGrant& grant);
// The failure text for a refusal reason of the server ("" when it gave none).
std::string_view RedeemRefusalText(std::string_view reason);

class CDKManager final : public engine::ComponentT<CDKManager> {
  public:
    static inline engine::Handle<CDKManager> _this;

    engine::Handle<engine::ui::InputField> inputField;
    engine::Handle<engine::GameObject> UI;
    // Seconds to wait for the server's answer before saying it did not come.
    float answerWait = 8.0f;

    void Awake() override;
    void OnDestroy() override;

    void Use();
    void Success(const std::string& weapon, const std::string& day);
    void Lost();
    // The result panel in its failure form with `text`.
    void ShowFailure(const std::string& text);
    void Close();

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Task WaitForAnswer(std::uint32_t asked);
    void ShowResult(bool success);
    std::string failureText_;  // the panel's own failure text, for refusals without a reason
    std::uint32_t asked_ = 0;
    std::uint32_t answered_ = 0;
};

}  // namespace frontend
