#pragma once
// Input scripts: timed device events read from a text file, fed through the same queue as the
// devices (format in docs/input-scripts.md).
//
//   at 0.5s key down W
//   at frame 120 key up W
//   at 2s touch down 1 960 540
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
};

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
    std::vector<ScriptEvent> pending_;  // in the order they fire
    std::vector<bool> fired_;
    size_t next_ = 0;  // first event not yet fired (all before it have fired)
    long frame_ = 0;
    double time_ = 0.0;
    bool started_ = false;
};

// Loads a script and adds its player to the engine. Returns false (logged) when the file is bad.
bool PlayScript(const std::string& path);

}  // namespace engine::input
