/*
 * Moves and scales HUD elements by the lines of the user's layout text. The file call reads the
 * whole file and hands its text to the shorter overload, which supplies the screen size to the
 * overload doing the work. There each line is checked completely before its element is touched, so
 * a rejected line leaves that element as it was and the next line is still tried. One report
 * object per pass counts the complaints and closes with a tally of those left unsaid.
 */
#include "match/session/hud_layout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config/paths.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "save/number_text.h"

namespace match {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Keeps empty fields, so "a,,b" gives three entries and an empty text gives one. The pieces are
// views into `s` and live only as long as its characters.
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
    // "x:120:7" gives 120: the first colon drops the label and a second one cuts off the rest. NaN
    // is refused because it would pass through the clamping below unchanged.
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

namespace {

// Says what was wrong with a line, for the first few lines; Finish counts the others.
class LineReport {
  public:
    void Skip(int line, const std::string& what) { Say(line, what + "; skipped"); }
    void Adjust(int line, const std::string& what) { Say(line, what); }
    void Finish() const {
        if (unsaid_ > 0)
            engine::LogWarning(std::string(kHudLayoutFileName) + ": " + std::to_string(unsaid_) +
                               " more lines with problems");
    }

  private:
    void Say(int line, const std::string& what) {
        // Past the limit, complaints are only counted. A line whose place and scale are both
        // corrected uses up two of the five.
        if (said_ >= kHudLayoutReportedLines) {
            ++unsaid_;
            return;
        }
        ++said_;
        engine::LogWarning(std::string(kHudLayoutFileName) + " line " + std::to_string(line) + ": " + what);
    }
    int said_ = 0, unsaid_ = 0;
};

std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

engine::Transform* FindElement(engine::Transform* ui, const std::string& name) {
    if (!ui) return nullptr;
    return ui->Find(name == "FPSLabel" ? name : "Android/" + name);
}

}  // namespace

int ApplyHudLayoutText(std::string_view text, engine::Transform* ui, float width, float height) {
    LineReport report;
    int placed = 0;
    int number = 0;
    for (std::string_view raw : Split(text, '\n')) {
        // Blank lines are counted too, so the number in the log matches the line in the file.
        ++number;
        std::string_view line = Trim(raw);
        if (line.empty()) continue;
        std::vector<std::string_view> f = Split(line, ',');
        // Fields after the fourth are ignored.
        if (f.size() < 4) {
            report.Skip(number, "needs four fields");
            continue;
        }
        std::optional<float> x = ValueOf(f[1]), y = ValueOf(f[2]), s = ValueOf(f[3]);
        if (!x || !y || !s) {
            report.Skip(number, "needs a number after a colon in fields 2 to 4");
            continue;
        }
        const std::string name(Trim(f[0]));
        // A slash would let the name reach below the direct children of "Android".
        if (name.empty() || name.find('/') != std::string::npos) {
            report.Skip(number, "names no HUD element");
            continue;
        }
        engine::Transform* element = FindElement(ui, name);
        if (!element) {
            report.Skip(number, "no HUD element " + name);
            continue;
        }
        // std::clamp needs a lower bound no greater than the upper one, so a negative width or
        // height is raised to 0 first. On a 1280 x 720 screen, 1500, 300 becomes 1280, 300.
        const float px = std::clamp(*x, 0.0f, std::max(width, 0.0f));
        const float py = std::clamp(*y, 0.0f, std::max(height, 0.0f));
        if (px != *x || py != *y)
            report.Adjust(number, name + " at " + Number(*x) + ", " + Number(*y) + " lies off the " +
                                      Number(width) + " x " + Number(height) + " screen; placed at " +
                                      Number(px) + ", " + Number(py));
        const float scale = std::clamp(*s, kHudLayoutMinScale, kHudLayoutMaxScale);
        if (scale != *s)
            report.Adjust(number, name + " scale " + Number(*s) + " is out of range; using " + Number(scale));
        element->set_position({px, py, 0.0f});
        element->set_localScale({scale, scale, scale});
        ++placed;
    }
    report.Finish();
    return placed;
}

int ApplyHudLayoutText(std::string_view text, engine::Transform* ui) {
    return ApplyHudLayoutText(text, ui, static_cast<float>(engine::ui::ScreenWidth()),
                              static_cast<float>(engine::ui::ScreenHeight()));
}

int ApplyHudLayoutFile(const std::filesystem::path& file, engine::Transform* ui) {
    std::error_code ec;
    // The error-code form does not throw. Having no file is the ordinary case and returns 0
    // silently, unlike a file that exists but cannot be opened.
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
