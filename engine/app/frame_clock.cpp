/*
 * Measures frames by the steady clock or hands out recorded lengths, each call moving the clock's
 * own state on by one frame.
 */
#include "engine/app/frame_clock.h"

#include <algorithm>
#include <chrono>

namespace engine::app {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

WallFrameClock::WallFrameClock(float maxFrameTime, Source now)
    : maxFrameTime_(maxFrameTime), now_(now ? std::move(now) : Source(SteadySeconds)) {}

float WallFrameClock::NextFrameTime() {
    const double now = now_();
    const double passed = last_ ? std::max(0.0, now - *last_) : 1.0 / 60.0;
    // Keeps the uncapped time, so a stall is dropped, not carried over: after 2 s the frame gets
    // 0.1 s and the next is measured from here.
    last_ = now;
    return static_cast<float>(std::min(passed, static_cast<double>(maxFrameTime_)));
}

RecordedFrameClock::RecordedFrameClock(Times times, std::unique_ptr<FrameClock> rest)
    : times_(std::move(times)), rest_(std::move(rest)) {}

float RecordedFrameClock::NextFrameTime() {
    std::optional<float> recorded = times_(frame_++);
    return recorded ? *recorded : rest_->NextFrameTime();
}

}  // namespace engine::app
