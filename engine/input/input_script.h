#pragma once
// Input scripts: timed device events read from a text file, fed through the same queue as the
// devices (format in docs/input-scripts.md).
//
//   at 0.5s key down W
//   at frame 120 key up W
//   at 2s touch down 1 960 540
//   at 3s click UI/PlayButton
//   at 4s type UI/NameField "alpha"
//
// A recording (InputRecorder) adds the seed of its run and the length of its frames:
//
//   seed 1234
//   at frame 0 lasts 0.0166667s
#include <cstddef>
#include <cstdint>
#include <fstream>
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

// The largest script file read: hours of recorded play. A longer one (or a device that never ends,
// such as /dev/zero) is refused before it is read.
inline constexpr std::size_t kMaxScriptBytes = 16u * 1024u * 1024u;
// Finger ids a script may use: more fingers than any screen tracks.
inline constexpr int kMaxFingers = 32;

class InputScript {
  public:
    // Reads a script file, at most kMaxScriptBytes of a regular file. On a bad line returns nothing
    // and sets `error` to "<file>:<line>: <what>"; on a file that cannot be read, to
    // "<path>: cannot open the input script (<why>)".
    static std::optional<InputScript> Load(const std::string& path, std::string* error = nullptr);
    // Reads script text; `source` names it in error messages.
    static std::optional<InputScript> Parse(std::string_view text, std::string_view source,
                                            std::string* error = nullptr);

    const std::vector<ScriptEvent>& events() const { return events_; }
    bool empty() const { return events_.empty(); }

    // The random seed the script was recorded with, when it says.
    std::optional<uint64_t> seed() const { return seed_; }
    // Whether it says how long its frames last (a recording does).
    bool hasFrameLengths() const { return !frameLengths_.empty(); }
    // How long frame `frame` lasts: the last 'lasts' line at or before it; nothing before the first.
    std::optional<float> FrameLength(long frame) const;

  private:
    struct Length {
        long frame;
        float seconds;
    };
    // Orders the lengths for FrameLength, once the whole file is read.
    void IndexFrameLengths();

    std::vector<ScriptEvent> events_;
    std::vector<Length> frameLengths_;  // in the order of the file
    // The same ordered by frame, each with the length that holds from it: the one latest in the
    // file among it and those before it. A frame finds its length without reading them all.
    std::vector<Length> lengthFrom_;
    std::optional<uint64_t> seed_;
};

// The action of a script line for an event ("key down W", "touch up 0 10 20"), which Parse reads
// back to the same event bit for bit; nothing for an event no line can say (a fourth mouse button).
std::optional<std::string> ScriptLine(const InputEvent& event);

// Writes what the devices did in a run as an input script: the run's seed, every frame's length
// and every input event applied in each frame, so that playing the file back with --input runs the
// same frames. It runs right after the input is applied (kInputPriority + 1) and writes each frame
// out as it goes, so a run that crashes leaves its recording behind.
class InputRecorder final : public System {
  public:
    // False (logged) when the file cannot be written.
    static InputRecorder* Start(const std::string& path, uint64_t seed);
    void BeginFrame() override;
    // Ends the recording after the frames run so far: playing it back stops there too. False
    // when some of it could not be written (a full disk).
    bool Finish();
    long framesRecorded() const { return frames_; }

  private:
    explicit InputRecorder(std::ofstream out) : out_(std::move(out)) {}
    std::ofstream out_;
    long frames_ = 0;
    float lastLength_ = -1.0f;
    bool finished_ = false;
    bool written_ = false;
};

// Plays a script: in every frame, before the input is applied, pushes the events that are due.
// Frame 0 is the first frame the system runs; its time is 0 and each later frame's time is the
// unscaled time that has passed since (the time at the start of the frame).
class InputScriptSystem final : public System {
  public:
    explicit InputScriptSystem(InputScript script);
    void BeginFrame() override;
    bool finished() const { return nextByFrame_ >= byFrame_.size() && nextByTime_ >= byTime_.size(); }
    long framesRun() const { return frame_; }

  private:
    void Fire(const ScriptEvent& ev);
    void FireGesture(const ScriptEvent& ev);

    std::vector<ScriptEvent> pending_;   // in the order of the file
    std::vector<InputEvent> nextFrame_;  // the texts of type lines, after their click
    // Indices into pending_ in the order they come due, and the first of each not yet fired: a
    // frame looks at the events it fires and no others, however long the script.
    std::vector<size_t> byFrame_, byTime_;
    size_t nextByFrame_ = 0, nextByTime_ = 0;
    long frame_ = 0;
    double time_ = 0.0;
    bool started_ = false;
};

// Adds a player of `script` to the engine.
void Play(InputScript script);
// Loads a script and adds its player to the engine. Returns false (logged) when the file is bad.
bool PlayScript(const std::string& path);

}  // namespace engine::input
