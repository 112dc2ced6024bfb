#include "match/session/hud_layout.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config/paths.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "save/number_text.h"

namespace match {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// The number after the first ":" (up to a second one).
std::optional<float> ValueOf(std::string_view field) {
    size_t colon = field.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view rest = field.substr(colon + 1);
    rest = rest.substr(0, rest.find(':'));
    std::optional<float> v = save::ParseFloat(Trim(rest));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

}  // namespace

std::filesystem::path HudLayoutFile() {
    return engine::config::DataDir() / kHudLayoutFileName;
}

int ApplyHudLayoutText(std::string_view text, engine::Transform* ui) {
    int placed = 0;
    int number = 0;
    for (std::string_view raw : Split(text, '\n')) {
        ++number;
        std::string_view line = Trim(raw);
        if (line.empty()) continue;
        const std::string where = std::string(kHudLayoutFileName) + " line " + std::to_string(number) + ": ";
        std::vector<std::string_view> f = Split(line, ',');
        if (f.size() < 4) {
            engine::LogWarning(where + "needs four fields; skipped");
            continue;
        }
        std::optional<float> x = ValueOf(f[1]), y = ValueOf(f[2]), s = ValueOf(f[3]);
        if (!x || !y || !s) {
            engine::LogWarning(where + "needs a number after a colon in fields 2 to 4; skipped");
            continue;
        }
        const std::string name(Trim(f[0]));
        engine::Transform* element = nullptr;
        if (ui) element = ui->Find(name == "FPSLabel" ? name : "Android/" + name);
        if (!element) {
            engine::LogWarning(where + "no HUD element " + name + "; skipped");
            continue;
        }
        element->set_position({*x, *y, 0.0f});
        element->set_localScale({*s, *s, *s});
        ++placed;
    }
    return placed;
}

int ApplyHudLayoutFile(const std::filesystem::path& file, engine::Transform* ui) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::LogWarning(std::string("cannot read ") + kHudLayoutFileName + "; the HUD keeps its places");
        return 0;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ApplyHudLayoutText(ss.str(), ui);
}

}  // namespace match
