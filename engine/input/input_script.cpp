/*
 * Reads timed input scripts, feeds them to the shared input state, and writes applied input back
 * out in the same text form. InputScript::Parse cuts the text into lines and words and turns each
 * action into a ScriptEvent; InputScriptSystem then pushes the events into Input::state() on the
 * frames they fall due. In the other direction, InputRecorder passes the events of each frame
 * through ScriptLine, whose lines Parse can read again. Syntax errors travel as ParseError
 * exceptions from the helpers up to Parse, which turns them into a message and an empty result.
 * Click and type actions also need a locator, set with SetWidgetLocator before they fire.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/bounded_file.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"

namespace engine::input {

namespace {

// Holds just the reason; Parse puts the source name and line number in front of it.
struct ParseError {
    std::string message;
};

// The word in double quotes at `open`, with \" and \\ for a quote and a backslash inside it.
// Returns where the word ends.
size_t QuotedWord(std::string_view line, size_t open, std::string& word) {
    // Appends to `word` and does not clear it, so the caller passes an empty one.
    for (size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '"') return i + 1;
        // Steps onto the escaped character so that the append below takes it without testing it as
        // a closing quote. A backslash before anything else stays as it is: "a\b" keeps its
        // backslash, "a\"b" becomes a"b.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
        word += line[i];
    }
    throw ParseError{"unterminated quote"};
}

// Splits a line into words; double quotes keep spaces and '#' inside a word.
std::vector<std::string> Tokenize(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Starts a comment only where a word would start, so a#b is one word.
        if (c == '#') break;
        std::string word;
        // A quote counts only at the start of a word: ab"c d" gives the two words ab"c and d".
        if (c == '"') {
            i = QuotedWord(line, i, word);
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        // An empty quoted word is kept, so "" can stand for an empty text or name.
        words.push_back(std::move(word));
    }
    return words;
}

// A cursor over the words of one line. The vector does not change after construction, so a
// reference returned by Next stays good while later words are read.
class Words {
  public:
    explicit Words(std::vector<std::string> w) : words_(std::move(w)) {}
    bool done() const { return pos_ >= words_.size(); }
    // `what` serves only the message: "missing wheel amount".
    const std::string& Next(const char* what) {
        if (done()) throw ParseError{std::string("missing ") + what};
        return words_[pos_++];
    }
    // Gives an empty string at the end of the line, the same as for a word written as "".
    std::string Peek() const { return done() ? std::string() : words_[pos_]; }
    // Called once an action has all its words, so that extra ones are an error instead of being
    // ignored.
    void End() const {
        if (!done()) throw ParseError{"unexpected '" + words_[pos_] + "'"};
    }

  private:
    std::vector<std::string> words_;
    size_t pos_ = 0;
};

// A decimal of type T; a float is read as a float directly, so a value written by ScriptLine
// comes back bit for bit.
template <typename T>
T Decimal(const std::string& word, const char* what) {
    T v = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    // from_chars accepts no plus sign, so one is skipped here; this lets the time "+0.5s" reach
    // this point as "+0.5" and parse as 0.5.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // The whole word must be used up, so "1.5x" fails. from_chars also reads "inf" and "nan",
    // which the last test turns away.
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        throw ParseError{std::string("bad ") + what + " '" + word + "'"};
    return v;
}

double Number(const std::string& word, const char* what) {
    return Decimal<double>(word, what);
}

float Float(const std::string& word, const char* what) {
    return Decimal<float>(word, what);
}

float Float(Words& w, const char* what) {
    return Float(w.Next(what), what);
}

// "0.0166667s": a frame's length, at most a second.
float ReadFrameLength(Words& w) {
    const std::string& word = w.Next("a frame length");
    const ParseError bad{"bad frame length '" + word + "' (write 0.0166667s)"};
    float v = 0;
    // Points at the closing 's', which is also where the number has to end.
    const char* last = word.data() + word.size() - 1;
    if (word.size() < 2 || *last != 's') throw bad;
    auto [ptr, ec] = std::from_chars(word.data(), last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) throw bad;
    // Both ends are allowed. Infinite and NaN values were already refused above, so the comparison
    // is reliable.
    if (v < 0.0f || v > 1.0f) throw ParseError{"a frame lasts from 0s to 1s, not '" + word + "'"};
    return v;
}

int Int(Words& w, const char* what) {
    const std::string& word = w.Next(what);
    int v = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // Covers trailing characters and overflow alike, since from_chars reports a number too large
    // for int as an error. Negative numbers pass; callers that need a range test it themselves.
    if (ec != std::errc() || ptr != word.data() + word.size())
        throw ParseError{std::string("bad ") + what + " '" + word + "'"};
    return v;
}

bool DownOrUp(Words& w) {
    const std::string& word = w.Next("'down' or 'up'");
    if (word == "down") return true;
    if (word == "up") return false;
    throw ParseError{"expected 'down' or 'up', got '" + word + "'"};
}

// "down", "up" or "repeat" (a held key's repeat).
InputEvent KeyAction(Words& w) {
    const std::string what = w.Next("'down', 'up' or 'repeat'");
    if (what != "down" && what != "up" && what != "repeat")
        throw ParseError{"expected 'down', 'up' or 'repeat', got '" + what + "'"};
    const std::string& name = w.Next("key name");
    auto key = KeyFromName(name);
    if (!key) throw ParseError{"unknown key '" + name + "'"};
    w.End();
    // A repeat is a key that is still down, so it sets both flags: "repeat" gives down = true,
    // repeat = true, and "up" gives false for both.
    return InputEvent::KeyEvent(*key, what != "up", what == "repeat");
}

// "0.5s", "500ms", "2s"; a leading '+' is relative to the previous timed line.
double Seconds(const std::string& word) {
    std::string_view w = word;
    double scale = 1.0;
    // "ms" has to be tested before "s", because "500ms" ends in 's' too. 500ms becomes 500 * 0.001
    // = 0.5 seconds; a number with no unit is an error.
    if (w.size() > 2 && w.substr(w.size() - 2) == "ms") {
        scale = 0.001;
        w.remove_suffix(2);
    } else if (w.size() > 1 && w.back() == 's') {
        w.remove_suffix(1);
    } else {
        throw ParseError{"bad time '" + word + "' (write 0.5s, 500ms or frame N)"};
    }
    // A leading '+' is dropped by Decimal, so the result is the bare amount; Parse looks at the
    // sign itself and adds the earlier time.
    double v = Number(std::string(w), "time") * scale;
    if (v < 0) throw ParseError{"bad time '" + word + "'"};
    return v;
}

int MouseButtonIndex(const std::string& name) {
    if (name == "left") return kMouseLeft;
    if (name == "right") return kMouseRight;
    if (name == "middle") return kMouseMiddle;
    throw ParseError{"unknown mouse button '" + name + "'"};
}

uint64_t Seed(Words& w) {
    const std::string& word = w.Next("a seed");
    uint64_t v = 0;
    // For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping
    // round.
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || ptr != word.data() + word.size()) throw ParseError{"bad seed '" + word + "'"};
    w.End();
    return v;
}

// One locator for the process, created on first use and empty until SetWidgetLocator fills it.
WidgetLocator& Locator() {
    static WidgetLocator locator;
    return locator;
}

// Reads the rest of a line after its time. The result is the event to push; quit, gesture and
// widget go into `ev` instead. For quit and click the returned event is an empty placeholder,
// which Fire never pushes because it tests those fields first.
InputEvent ParseAction(Words& w, ScriptEvent& ev) {
    bool& quit = ev.quit;
    const std::string action = w.Next("an action");
    if (action == "click" || action == "type") {
        ev.gesture = action == "click" ? ScriptEvent::Gesture::Click : ScriptEvent::Gesture::Type;
        ev.widget = w.Next("widget path");
        if (ev.gesture == ScriptEvent::Gesture::Click) {
            w.End();
            return InputEvent{};
        }
        std::string text = w.Next("text");
        w.End();
        // The text is returned as the event, and FireGesture holds it back until the frame after
        // the click.
        return InputEvent::TextTyped(std::move(text));
    }
    if (action == "key") return KeyAction(w);
    if (action == "mouse") {
        const std::string what = w.Next("mouse action");
        if (what == "move") {
            // Declarators are evaluated left to right, so x is read before y. As two arguments of
            // one function call the order would be unspecified and the values could swap.
            float dx = Float(w, "x movement"), dy = Float(w, "y movement");
            w.End();
            return InputEvent::MouseMotionBy({dx, dy});
        }
        if (what == "to") {
            float x = Float(w, "x"), y = Float(w, "y");
            w.End();
            return InputEvent::MouseMoveTo({x, y});
        }
        if (what == "down" || what == "up") {
            int button = w.done() ? kMouseLeft : MouseButtonIndex(w.Next("button"));
            w.End();
            return InputEvent::MouseButtonEvent(button, what == "down");
        }
        if (what == "wheel") {
            float a = Float(w, "wheel amount");
            Vector2 d{0, a};
            // One amount is vertical, two are x then y: "wheel 3" gives (0, 3) and "wheel 1 3"
            // gives (1, 3).
            if (!w.done()) d = {a, Float(w, "wheel amount")};
            w.End();
            return InputEvent::Wheel(d);
        }
        throw ParseError{"unknown mouse action '" + what + "'"};
    }
    if (action == "touch") {
        const std::string what = w.Next("'down', 'move' or 'up'");
        int finger = Int(w, "finger id");
        // Refusing negative ids also keeps a finger from taking the mouse's pointer id, -1.
        if (finger < 0 || finger >= kMaxFingers)
            throw ParseError{"finger ids go from 0 to " + std::to_string(kMaxFingers - 1)};
        if (what == "down" || what == "move") {
            float x = Float(w, "x"), y = Float(w, "y");
            w.End();
            return InputEvent::Touch(what == "down" ? EventType::TouchDown : EventType::TouchMove, finger,
                                     {x, y});
        }
        if (what == "up") {
            // The position may be left out here, matching TouchLine, which omits it for an event
            // that has none.
            if (w.done()) return InputEvent::TouchRelease(finger);
            float x = Float(w, "x"), y = Float(w, "y");
            w.End();
            return InputEvent::Touch(EventType::TouchUp, finger, {x, y});
        }
        throw ParseError{"unknown touch action '" + what + "'"};
    }
    if (action == "axis") {
        std::string name = w.Next("axis name");
        float v = Float(w, "axis value");
        w.End();
        return InputEvent::NamedAxis(std::move(name), v);
    }
    if (action == "button") {
        bool down = DownOrUp(w);
        std::string name = w.Next("button name");
        w.End();
        return InputEvent::NamedButton(std::move(name), down);
    }
    if (action == "gamepad") {
        const std::string what = w.Next("'button' or 'axis'");
        if (what == "button") {
            bool down = DownOrUp(w);
            const std::string& name = w.Next("gamepad button");
            auto b = GamepadButtonFromName(name);
            if (!b) throw ParseError{"unknown gamepad button '" + name + "'"};
            w.End();
            return InputEvent::PadButton(*b, down);
        }
        if (what == "axis") {
            const std::string& name = w.Next("gamepad axis");
            auto a = GamepadAxisFromName(name);
            if (!a) throw ParseError{"unknown gamepad axis '" + name + "'"};
            float v = Float(w, "axis value");
            w.End();
            // Pad axes are limited to -1..1, so 1.5 becomes 1; the named axes above take the value
            // as written.
            return InputEvent::PadAxis(*a, Mathf::Clamp(v, -1.0f, 1.0f));
        }
        throw ParseError{"unknown gamepad action '" + what + "'"};
    }
    if (action == "text") {
        std::string text = w.Next("text");
        w.End();
        return InputEvent::TextTyped(std::move(text));
    }
    if (action == "compose") {
        // "compose" alone gives an empty text, which ends the composition; a text without a cursor
        // puts the cursor at 0.
        std::string text = w.done() ? std::string() : w.Next("text");
        int cursor = w.done() ? 0 : Int(w, "cursor");
        w.End();
        return InputEvent::Composing(std::move(text), cursor);
    }
    if (action == "focus") {
        const std::string& what = w.Next("'lost'");
        if (what != "lost") throw ParseError{"expected 'focus lost'"};
        w.End();
        return InputEvent::LostFocus();
    }
    if (action == "quit") {
        w.End();
        quit = true;
        return InputEvent{};
    }
    throw ParseError{"unknown action '" + action + "'"};
}

}  // namespace

// All or nothing: the first bad line ends the parse and drops what was read before it. `error` may
// be null.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view source,
                                              std::string* error) {
    InputScript script;
    int lineNo = 0;
    double lastTime = 0.0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        try {
            Words w(Tokenize(line));
            // This skips the test at the bottom of the loop, but the loop still ends: after the
            // last line pos is text.size() + 1, which fails the loop condition.
            if (w.done()) continue;
            const std::string& at = w.Next("'at'");
            if (at == "seed") {
                // May stand on any line and has no time; when there are several, the last one
                // counts.
                script.seed_ = Seed(w);
                continue;
            }
            if (at != "at") throw ParseError{"a line starts with 'at', not '" + at + "'"};
            ScriptEvent ev;
            ev.line = lineNo;
            const std::string& when = w.Next("a time");
            if (when == "frame") {
                ev.when = ScriptEvent::When::Frame;
                ev.frame = Int(w, "frame number");
                if (ev.frame < 0) throw ParseError{"frame numbers start at 0"};
            } else {
                ev.when = ScriptEvent::When::Time;
                ev.time = Seconds(when);
                // After "at 1s", "at +500ms" means 1.5 s. Lines with a frame number leave lastTime
                // alone, and a relative first line counts from 0.
                if (!when.empty() && when[0] == '+') ev.time += lastTime;
                lastTime = ev.time;
            }
            // A length is a setting and not an event, so it goes into its own list and never
            // reaches the playback system.
            if (w.Peek() == "lasts") {
                if (ev.when != ScriptEvent::When::Frame) throw ParseError{"'lasts' goes with 'at frame N'"};
                w.Next("'lasts'");
                script.frameLengths_.push_back({ev.frame, ReadFrameLength(w)});
                w.End();
                continue;
            }
            ev.event = ParseAction(w, ev);
            script.events_.push_back(std::move(ev));
        } catch (const ParseError& e) {
            if (error) *error = std::string(source) + ":" + std::to_string(lineNo) + ": " + e.message;
            return std::nullopt;
        }
        if (end == text.size()) break;
    }
    // FrameLength searches the table built here, so this has to follow the last line read.
    script.IndexFrameLengths();
    return script;
}

// Builds a table sorted by frame in which each entry holds the length in force from that frame on.
// Where lines overlap, the one later in the file wins.
void InputScript::IndexFrameLengths() {
    std::vector<size_t> order(frameLengths_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return frameLengths_[a].frame < frameLengths_[b].frame; });
    lengthFrom_.clear();
    size_t latest = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // Indexes are file positions, so the highest seen so far is the latest line that has taken
        // effect. With "frame 10 lasts 0.02s" followed by "frame 5 lasts 0.01s", the entries
        // become 5: 0.01 and 10: 0.01, as the second line overrides the first from frame 5
        // onwards.
        if (k == 0 || order[k] > latest) latest = order[k];
        lengthFrom_.push_back({frameLengths_[order[k]].frame, frameLengths_[latest].seconds});
    }
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::string why;
    std::optional<std::string> text = ReadFileBounded(path, kMaxScriptBytes, why);
    if (!text) {
        // The reader names the file first; the reason follows it.
        const std::string reason = why.starts_with(path + ": ") ? why.substr(path.size() + 2) : why;
        if (error) *error = path + ": cannot open the input script (" + reason + ")";
        return std::nullopt;
    }
    // Messages about the content name the file without its folders.
    return Parse(*text, std::filesystem::path(path).filename().string(), error);
}

InputScriptSystem::InputScriptSystem(InputScript script) : pending_(script.events()) {
    // The two lists hold indexes into pending_, which itself stays in file order; BeginFrame
    // relies on that to restore the order of the lines.
    for (size_t i = 0; i < pending_.size(); ++i)
        (pending_[i].when == ScriptEvent::When::Frame ? byFrame_ : byTime_).push_back(i);
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [this](size_t a, size_t b) { return pending_[a].frame < pending_[b].frame; });
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [this](size_t a, size_t b) { return pending_[a].time < pending_[b].time; });
}

void InputScriptSystem::BeginFrame() {
    // The first call is frame 0 at time 0, so the length of that first frame is not added.
    // Unscaled time keeps a script on schedule when the game slows or pauses its clock.
    if (started_) {
        ++frame_;
        time_ += Time::unscaledDeltaTime;
    }
    started_ = true;
    // Text held back by last frame's type gestures goes in ahead of this frame's events. The list
    // is cleared before Fire runs, since new gestures add to it for the next frame.
    for (InputEvent& e : nextFrame_) Input::state().Push(std::move(e));
    nextFrame_.clear();
    // Tolerance for frame times that do not sum exactly (30 x 1/60 s in float).
    const double now = time_ + 1e-5;
    std::vector<size_t> due;
    // The cursors only move forward, so an event fires once, and a long frame fires all the timed
    // events it passed.
    for (; nextByFrame_ < byFrame_.size() && pending_[byFrame_[nextByFrame_]].frame <= frame_; ++nextByFrame_)
        due.push_back(byFrame_[nextByFrame_]);
    for (; nextByTime_ < byTime_.size() && pending_[byTime_[nextByTime_]].time <= now; ++nextByTime_)
        due.push_back(byTime_[nextByTime_]);
    // The events of one frame fire in the order of the file.
    std::sort(due.begin(), due.end());
    for (size_t i : due) Fire(pending_[i]);
}

// Quit and gestures are tested first because the event they carry is a placeholder or, for type,
// has to wait.
void InputScriptSystem::Fire(const ScriptEvent& ev) {
    if (ev.quit)
        Engine::Get().Quit();
    else if (ev.gesture != ScriptEvent::Gesture::None)
        FireGesture(ev);
    else
        Input::state().Push(ev.event);
}

std::optional<float> InputScript::FrameLength(long frame) const {
    // Finds the first entry beyond `frame`; the one before it is in force. With entries at 3 and
    // 10, frame 7 uses the entry at 3, frame 10 its own, and frame 2 has none. For equal frames
    // this picks the last entry, which holds the later line.
    auto after = std::upper_bound(lengthFrom_.begin(), lengthFrom_.end(), frame,
                                  [](long f, const Length& l) { return f < l.frame; });
    if (after == lengthFrom_.begin()) return std::nullopt;
    return std::prev(after)->seconds;
}

namespace {

// The shortest text that reads back as the same float.
std::string Exact(float v) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : "0";
}

std::string Point(Vector2 p) {
    return Exact(p.x) + " " + Exact(p.y);
}

// A word as Tokenize reads it back: in quotes when it holds a space, '#', a quote or nothing.
std::string Word(std::string_view text) {
    // An empty text needs quotes too, or the word would vanish from the line and the next one
    // would be read in its place.
    if (!text.empty() && text.find_first_of(" \t\r\"#\\") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // These are the two escapes QuotedWord undoes, so the pair must change together: a "b" is
        // written as "a \"b\"".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

const char* UpOrDown(bool down) {
    return down ? "down" : "up";
}

std::optional<std::string> MouseButtonLine(const InputEvent& e) {
    // Indexed by button id, so the order has to follow the kMouse constants and there must be a
    // name for each id below kMouseButtonCount.
    static const char* const kNames[] = {"left", "right", "middle"};
    if (e.id < 0 || e.id >= kMouseButtonCount) return std::nullopt;
    return std::string("mouse ") + UpOrDown(e.down) + " " + kNames[e.id];
}

std::string TouchLine(const InputEvent& e) {
    const char* what = e.type == EventType::TouchDown   ? "down"
                       : e.type == EventType::TouchMove ? "move"
                                                        : "up";
    std::string line = "touch ";
    line.append(what).append(" ").append(std::to_string(e.id));
    if (e.hasPosition) line.append(" ").append(Point(e.position));
    return line;
}

}  // namespace

// The counterpart of ParseAction: a change to the wording or word order of either needs the same
// change in the other. An empty result means the event has no script form, and the recorder leaves
// it out.
std::optional<std::string> ScriptLine(const InputEvent& e) {
    switch (e.type) {
        case EventType::Key:
            // Repeat is tested before down, because a repeat is also down and would otherwise play
            // back as a fresh press.
            return std::string("key ") + (e.repeat ? "repeat" : UpOrDown(e.down)) + " " + KeyName(e.key);
        case EventType::MouseMove:
            return "mouse to " + Point(e.position);
        case EventType::MouseMotion:
            return "mouse move " + Point(e.delta);
        case EventType::MouseButton:
            return MouseButtonLine(e);
        case EventType::MouseWheel:
            return "mouse wheel " + Point(e.delta);
        case EventType::TouchDown:
        case EventType::TouchMove:
        case EventType::TouchUp:
            return TouchLine(e);
        case EventType::GamepadAxis:
            return std::string("gamepad axis ") + GamepadAxisName(static_cast<GamepadAxis>(e.id)) + " " +
                   Exact(e.value);
        case EventType::GamepadButton:
            return std::string("gamepad button ") + UpOrDown(e.down) + " " +
                   GamepadButtonName(static_cast<GamepadButton>(e.id));
        case EventType::Text:
            return "text " + Word(e.text);
        case EventType::Composition:
            // The cursor is dropped with the text, and ParseAction fills in 0 for it.
            if (e.text.empty()) return "compose";
            return "compose " + Word(e.text) + " " + std::to_string(e.cursor);
        case EventType::Axis:
            return "axis " + Word(e.text) + " " + Exact(e.value);
        case EventType::Button:
            return std::string("button ") + UpOrDown(e.down) + " " + Word(e.text);
        case EventType::FocusLost:
            return "focus lost";
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum. Without
    // a default case, compilers can warn when a new event type is not handled.
    return std::nullopt;
}

// An existing file at `path` is overwritten. The result is null when the file cannot be opened.
InputRecorder* InputRecorder::Start(const std::string& path, uint64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        LogError("recording: cannot write " + path);
        return nullptr;
    }
    // The first line starts with '#', so Tokenize skips it on playback; the seed line is read by
    // Parse.
    out << "# A recorded run: play it back with --input " << std::filesystem::path(path).filename().string()
        << " (and the run's --scene, --width and --height).\n"
        << "seed " << seed << "\n";
    auto* recorder = new InputRecorder(std::move(out));
    // The engine takes ownership here; the pointer returned to the caller is for calling Finish
    // and must not be deleted.
    Engine::Get().AddSystem(std::unique_ptr<System>(recorder), kRecordPriority);
    LogInfo("recording the input to " + path);
    return recorder;
}

void InputRecorder::BeginFrame() {
    if (finished_) return;
    const std::string at = "at frame " + std::to_string(frames_) + " ";
    // A length is written only when it changes, since FrameLength keeps the last one in force. The
    // exact comparison matters: even a tiny difference would make the replayed times drift.
    if (Time::unscaledDeltaTime != lastLength_) {
        lastLength_ = Time::unscaledDeltaTime;
        out_ << at << "lasts " << Exact(lastLength_) << "s\n";
    }
    // Takes the events already applied this frame, so the queue must be applied before this runs.
    // Events pushed by a script are recorded along with those of the devices.
    for (const InputEvent& e : Input::state().frameEvents())
        if (auto line = ScriptLine(e)) out_ << at << *line << "\n";
    // Flushing each frame leaves the frames so far in the file if the program dies before Finish.
    out_.flush();
    ++frames_;
}

// Can be called again: later calls return the first result and write nothing, and BeginFrame stops
// recording.
bool InputRecorder::Finish() {
    if (finished_) return written_;
    finished_ = true;
    // frames_ is a count, so the last recorded frame is one less: after three frames (0, 1, 2) the
    // quit lands on frame 2.
    if (frames_ > 0) out_ << "at frame " << frames_ - 1 << " quit\n";
    out_.close();
    // Checked after close, because the final flush can fail too. The stream keeps its error state,
    // so an earlier failed write also shows here.
    written_ = static_cast<bool>(out_);
    return written_;
}

void Play(InputScript script) {
    InstallCore();
    Engine::Get().AddSystem(std::make_unique<InputScriptSystem>(std::move(script)), kScriptPriority);
}

void InputScriptSystem::FireGesture(const ScriptEvent& ev) {
    // The widget is looked up when the gesture fires, not when the script is parsed, so it can be
    // created during the run. An unset locator is treated like a widget that was not found.
    std::optional<Vector2> centre = Locator() ? Locator()(ev.widget) : std::nullopt;
    if (!centre) {
        LogError("input script line " + std::to_string(ev.line) + ": no active widget at '" + ev.widget +
                 "'");
        // Drops the whole gesture, including the text of a type action, and the script goes on.
        return;
    }
    // The move comes first so that the press lands on the widget's centre. Press and release go
    // into the same frame, whose queue is applied in order.
    Input::state().Push(InputEvent::MouseMoveTo(*centre));
    Input::state().Push(InputEvent::MouseButtonEvent(kMouseLeft, true));
    Input::state().Push(InputEvent::MouseButtonEvent(kMouseLeft, false));
    // Waits a frame so that the click has been handled, and the widget can have taken the focus,
    // before the text arrives.
    if (ev.gesture == ScriptEvent::Gesture::Type) nextFrame_.push_back(ev.event);
}

void SetWidgetLocator(WidgetLocator locator) {
    Locator() = std::move(locator);
}

// Nothing is added to the engine unless the whole script loads, so after false the run goes on
// without it.
bool PlayScript(const std::string& path) {
    std::string error;
    auto script = InputScript::Load(path, &error);
    if (!script) {
        LogError("input script: " + error);
        return false;
    }
    Play(std::move(*script));
    LogInfo("input script: playing " + path);
    return true;
}

}  // namespace engine::input
