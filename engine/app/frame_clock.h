#pragma once
// Where each frame's time comes from: a fixed step (headless runs, --dt), the wall clock (a
// windowed run), or the times a recording ran at. The frame loop asks once before every frame.
#include <functional>
#include <memory>
#include <optional>

namespace engine::app {

// The longest frame the game is handed: a stall of the window (a drag, a slow first frame) slows
// the game down instead of making it jump. Physics catches up within it in its fixed steps.
inline constexpr float kMaxFrameTime = 0.1f;

class FrameClock {
  public:
    virtual ~FrameClock() = default;
    // The time of the frame about to run, in seconds.
    virtual float NextFrameTime() = 0;
};

class FixedFrameClock final : public FrameClock {
  public:
    explicit FixedFrameClock(float dt) : dt_(dt) {}
    float NextFrameTime() override { return dt_; }

  private:
    float dt_;
};

// The real time since the last frame, at most `maxFrameTime`. The first frame, with nothing
// before it to measure from, lasts a 60th of a second.
class WallFrameClock final : public FrameClock {
  public:
    // Monotonic seconds; the steady clock unless a test hands its own.
    using Source = std::function<double()>;
    explicit WallFrameClock(float maxFrameTime = kMaxFrameTime, Source now = {});
    float NextFrameTime() override;

  private:
    float maxFrameTime_;
    Source now_;
    std::optional<double> last_;
};

// The frame times a recording ran at, frame by frame; the `rest` clock once they run out.
class RecordedFrameClock final : public FrameClock {
  public:
    // The time of a frame (counted from 0), or nothing past the recorded ones.
    using Times = std::function<std::optional<float>(long frame)>;
    RecordedFrameClock(Times times, std::unique_ptr<FrameClock> rest);
    float NextFrameTime() override;

  private:
    Times times_;
    std::unique_ptr<FrameClock> rest_;
    long frame_ = 0;
};

}  // namespace engine::app
