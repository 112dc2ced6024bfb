/*
 * Turns the session's ranking text into rows on screen: the text is split into lines, a line into
 * comma-separated fields, and line i goes to child i of Content. The rows already exist there and
 * are only hidden, filled and shown again, so their number caps the list. Filling runs once at the
 * start and again on the session's RankingsChanged hook, which holds this component's pointer
 * until OnDestroy clears it.
 */
#include "frontend/sort_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/text/utf8.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "frontend/widgets.h"
#include "online/session/hooks.h"
#include "online/session/server.h"
#include "save/number_text.h"

namespace frontend {

namespace {

constexpr size_t kShortestList = 6;
constexpr float kBackDelay = 0.2f;
constexpr std::string_view kOwnColour = "<color=#00FF00>";
constexpr std::string_view kColourEnd = "</color>";

// Gives comma-separated field i, counted from 0, or an empty text when the line has too few
// commas. For "Ann,1200,7" and i = 1, start moves past the first comma to 4 and the result is
// "1200". For the last field find gives npos, and substr cuts the oversized length at the end of
// the line.
std::string Field(const std::string& line, size_t i) {
    size_t start = 0;
    for (size_t f = 0; f < i; ++f) {
        start = line.find(',', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return line.substr(start, line.find(',', start) - start);
}

std::string Green(const std::string& text) {
    return std::string(kOwnColour) + text + std::string(kColourEnd);
}

}  // namespace

// Empty lines stay in the result, even the one after a closing "\n": "a\n" gives two lines. Fill
// relies on this, since a line's index picks its row.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

RankingRow ReadRankingRow(const std::string& line) {
    RankingRow row{Field(line, 0), Field(line, 1), 0};
    if (std::optional<std::int32_t> level = save::ParseInt(Field(line, 2)); level && *level > 0)
        row.level = *level;
    return row;
}

void SortManager::Start() {
    online::Hooks().RankingsChanged = [this] { Fill(); };
    Fill();
}

void SortManager::OnDestroy() {
    online::Hooks().RankingsChanged = nullptr;
}

void SortManager::Fill() {
    const std::string& text = online::Server::Ensure().DailyRankings;
    std::vector<std::string> lines = SplitLines(text);
    engine::GameObject* content = Content.get();
    if (!content) return;
    if (auto* rect = content->GetComponent<engine::ui::RectTransform>()) {
        engine::Vector2 size = rect->sizeDelta();
        size.y = rowHeight * static_cast<float>(lines.size());
        rect->set_sizeDelta(size);
    }
    engine::Transform* rows = content->transform();
    const size_t rowCount = static_cast<size_t>(std::max(rows->childCount(), 0));
    // Hides every row first, so that rows left from a longer ranking, or belonging to lines
    // skipped below, don't keep their old contents on screen.
    for (size_t i = 0; i < rowCount; ++i) rows->GetChild(static_cast<int>(i))->gameObject()->SetActive(false);
    // Counted in characters rather than bytes: two Chinese characters take six bytes in UTF-8 but
    // are still too short.
    const bool tooShort = text::DecodeUtf8(text).size() < kShortestList;
    Show(Empty, tooShort);
    if (tooShort) return;
    std::string own = online::UserNickname();
    for (size_t i = 0; i < lines.size(); ++i) {
        RankingRow entry = ReadRankingRow(lines[i]);
        if (entry.name.empty()) {
            if (!lines[i].empty())
                engine::LogWarning("ranking line " + std::to_string(i + 1) + " has no name");
            continue;
        }
        // No later line can have a row either, so one warning is enough.
        if (i >= rowCount) {
            engine::LogWarning("ranking line " + std::to_string(i + 1) + " has no row to show it");
            break;
        }
        ShowRow(rows->GetChild(static_cast<int>(i))->gameObject(), entry, !own.empty() && entry.name == own);
    }
}

void SortManager::ShowRow(engine::GameObject* row, const RankingRow& entry, bool own) {
    row->SetActive(true);
    ShowChild(row, "ME", own);
    SetChildText(row, "Name", own ? Green(entry.name + "（你）") : entry.name);
    SetChildText(row, "Score", own ? Green(entry.score) : entry.score);
    // This text comes from the row, not from the ranking, so after an earlier fill it may still
    // carry the colour tags. They are taken off before being put on again; otherwise each refill
    // would nest another pair, and a row that passed to another player would stay green.
    if (engine::Transform* note = row->transform()->Find("Text (2)"))
        if (auto* t = note->gameObject()->GetComponent<engine::ui::Text>()) {
            std::string plain = t->text;
            if (plain.starts_with(kOwnColour)) plain = plain.substr(kOwnColour.size());
            if (plain.ends_with(kColourEnd)) plain.resize(plain.size() - kColourEnd.size());
            t->text = own ? Green(plain) : plain;
        }
    engine::Transform* badge = row->transform()->Find("Level");
    bool hasBadge = entry.level > 0 && static_cast<size_t>(entry.level) < levelsprs.size() &&
                    !levelsprs[static_cast<size_t>(entry.level)].empty();
    if (!badge) return;
    badge->gameObject()->SetActive(hasBadge);
    if (hasBadge)
        SetPicture(engine::Handle<engine::ui::Image>(badge->gameObject()->GetComponent<engine::ui::Image>()),
                   levelsprs[static_cast<size_t>(entry.level)]);
}

void SortManager::ToHouse() {
    Invoke("Wait", kBackDelay);
}

void SortManager::Wait() {
    engine::Engine::Get().LoadScene("House");
}

void SortManager::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    ReadObject(f, "Content", ctx, gameObject(), Content);
    ReadObject(f, "Empty", ctx, gameObject(), Empty);
    rowHeight = engine::ReadFloat(f, "rowHeight", rowHeight);
    // The badges: a list of picture names, or {"pattern": "Level_{}", "from": 1, "to": 100}.
    if (const nlohmann::json* it = engine::FindField(f, "levelsprs"); it && it->is_object()) {
        std::string pattern = it->value("pattern", std::string("{}"));
        int from = it->value("from", 0);
        int to = it->value("to", -1);
        size_t at = pattern.find("{}");
        // One slot more than `to`, so that the level itself is the index: from 1 to 100 makes 101
        // slots, where slot 0 stays empty and slot 7 holds "Level_7". An empty slot hides the
        // badge in ShowRow, which is also the result for every level when the pattern has no "{}".
        levelsprs.assign(static_cast<size_t>(std::max(to + 1, 0)), std::string());
        for (int n = std::max(from, 0); n <= to && at != std::string::npos; ++n)
            levelsprs[static_cast<size_t>(n)] =
                pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
    } else {
        levelsprs = ReadTextList(f, "levelsprs");
    }
}

void SortManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(Content);
    map.Remap(Empty);
}

}  // namespace frontend
