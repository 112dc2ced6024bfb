#pragma once
// The rankings scene "Sort": every entry of the daily ranking in its ready-made row, the user's
// own row marked and green. The list is filled again whenever the session fetches a new ranking.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace frontend {

// One ranking line as the list shows it; a line without a name is shown as no row.
struct RankingRow {
    std::string name;
    std::string score;
    std::int32_t level = 0;  // 0 when the line gives no level that a badge covers
};
// Lines at "\n", a "\r" before it dropped; no lines in an empty text.
std::vector<std::string> SplitLines(const std::string& text);
RankingRow ReadRankingRow(const std::string& line);

class SortManager final : public engine::ComponentT<SortManager> {
  public:
    engine::Handle<engine::GameObject> Content;
    // Shown while the list is empty.
    engine::Handle<engine::GameObject> Empty;
    // Level badges by level: `levelsprs[n]` is the picture of level n.
    std::vector<std::string> levelsprs;
    std::vector<std::int32_t> sorts;
    // Units of list height per line.
    float rowHeight = 100.0f;

    void Start() override;
    void OnDestroy() override;
    void ToHouse();
    void Wait();
    // Fills the list from the session's ranking.
    void Fill();

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void ShowRow(engine::GameObject* row, const RankingRow& entry, bool own);
};

}  // namespace frontend
