#pragma once
// Input scripts: timed device events read from a text file, fed through the same queue as the
// devices (format in docs/input-scripts.md).
//
//   at 0.5s key down W
//   at frame 120 key up W
//   at 2s touch down 1 960 540
//   at 3s click UI/PlayButton
//   at 4s type UI/NameField "alpha"
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine::input {

struct ScriptEvent {
    enum class When { Time, Frame };
    When when = When::Time;
    double time = 0.0;  // seconds since the script started
    long frame = 0;     // frames since the script started
    int line = 0;
    bool quit = false;  // "quit": ask the engine to stop
    InputEvent event;
    // "click PATH" and "type PATH TEXT": a left click at the centre of the widget at PATH (found
    // when the line fires); a typed text follows in the next frame.
    enum class Gesture { None, Click, Type };
    Gesture gesture = Gesture::None;
    std::string widget;
};

// Finds the centre of the active widget at an object path, in screen pixels (bottom-left, y up).
// The interface sets it; without one, click and type lines fire nothing (logged).
using WidgetLocator = std::function<std::optional<Vector2>(std::string_view path)>;
void SetWidgetLocator(WidgetLocator locator);

class InputScript {
  public:
    // Reads a script file. On a bad line returns nothing and sets `error` to "<file>:<line>: <what>".
    static std::optional<InputScript> Load(const std::string& path, std::string* error = nullptr);
    // Reads script text; `source` names it in error messages.
    static std::optional<InputScript> Parse(std::string_view text, std::string_view source,
                                            std::string* error = nullptr);

    const std::vector<ScriptEvent>& events() const { return events_; }
    bool empty() const { return events_.empty(); }

  private:
    std::vector<ScriptEvent> events_;
};

// Plays a script: in every frame, before the input is applied, pushes the events that are due.
// Frame 0 is the first frame the system runs; its time is 0 and each later frame's time is the
// unscaled time that has passed since (the time at the start of the frame).
class InputScriptSystem final : public System {
  public:
    explicit InputScriptSystem(InputScript script);
    void BeginFrame() override;
    bool finished() const { return next_ >= pending_.size(); }
    long framesRun() const { return frame_; }

  private:
    void FireGesture(const ScriptEvent& ev);

    std::vector<ScriptEvent> pending_;   // in the order they fire
    std::vector<InputEvent> nextFrame_;  // the texts of type lines, after their click
    std::vector<bool> fired_;
    size_t next_ = 0;  // first event not yet fired (all before it have fired)
    long frame_ = 0;
    double time_ = 0.0;
    bool started_ = false;
};

// Loads a script and adds its player to the engine. Returns false (logged) when the file is bad.
bool PlayScript(const std::string& path);

}  // namespace engine::input
