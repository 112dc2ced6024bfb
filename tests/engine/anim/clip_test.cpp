/*
 * Checks the data side of animation: how curves interpolate between keys, how a clip maps
 * unbounded time to its own, and which events a span of time fires. Curves and clips are built in
 * code, with no scene behind them. Expected values are worked out by hand or reached by a second
 * route, such as a full search against a cursor search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/clip.h"

using namespace engine;
using namespace engine::anim;

namespace {

TEST(CurveTest, InterpolationShapesTheSegmentAfterEachKey) {
    struct Case {
        Interp interp;
        float at;
        float expected;
    };
    // From 0 at t=0 to 10 at t=1.
    const Case cases[] = {
        {Interp::Linear, 0.25f, 2.5f},    {Interp::Linear, 0.5f, 5.0f},
        {Interp::Smooth, 0.25f, 1.5625f}, {Interp::Smooth, 0.5f, 5.0f},  // 3u²-2u³
        {Interp::Step, 0.25f, 0.0f},      {Interp::Step, 0.99f, 0.0f},
    };
    // Smooth at 0.25 is 3·0.0625 - 2·0.015625 = 0.15625 of the way, so 1.5625 out of 10.
    for (const Case& c : cases) {
        Vector3Curve curve;
        curve.AddKey(1.0f, {10, 0, 0});
        // The shape sits on the key at 0 because a key governs the segment that follows it.
        curve.AddKey(0.0f, {0, 0, 0}, c.interp);  // added out of order on purpose
        EXPECT_NEAR(curve.Evaluate(c.at).x, c.expected, 1e-4f)
            << static_cast<int>(c.interp) << " at " << c.at;
        EXPECT_EQ(curve.Evaluate(-1.0f).x, 0.0f);  // holds the ends
        EXPECT_EQ(curve.Evaluate(5.0f).x, 10.0f);
    }
}

TEST(CurveTest, EulerKeysAreSlerpedTheShortWay) {
    AnimationClip clip("turn");
    clip.AddEulerKey("Bone", 0.0f, {0, 350, 0});
    clip.AddEulerKey("Bone", 1.0f, {0, 10, 0});
    EXPECT_FLOAT_EQ(clip.length(), 1.0f);
    // The keys are 20 degrees apart through 0, so halfway is 0 and a quarter is 355. Blending the
    // raw angles would give 180 and 265.
    Quaternion mid = clip.FindTrack("Bone")->rotation.Evaluate(0.5f);
    EXPECT_LT(Quaternion::Angle(mid, Quaternion::Euler(0, 0, 0)), 0.01f);
    Quaternion quarter = clip.FindTrack("Bone")->rotation.Evaluate(0.25f);
    EXPECT_LT(Quaternion::Angle(quarter, Quaternion::Euler(0, 355, 0)), 0.01f);
}

TEST(CurveTest, SearchFromTheLastSegmentFindsWhatAFullSearchFinds) {
    // Two keys share a time (a jump), and times go forward, wrap, jump and go back.
    Vector3Curve curve;
    const float keys[][2] = {{0, 0}, {0.2f, 1}, {0.5f, 4}, {0.5f, -2}, {0.9f, 3}, {1.4f, 8}, {2, 0}};
    for (const auto& k : keys) curve.AddKey(k[0], {k[1], 2 * k[1], 0}, Interp::Smooth);
    const float times[] = {0.1f,  0.15f, 0.3f, 0.5f, 0.55f, 1.0f, 1.9f,  0.05f, 1.2f,  0.5f,
                           0.45f, 0.0f,  2.0f, 2.5f, -1.0f, 0.7f, 0.21f, 0.2f,  1.99f, 1.4f};
    // One cursor serves all the samples, so each search starts from wherever the last one ended; a
    // new cursor per sample would leave that untested.
    CurveCursor cursor;
    for (float t : times) {
        const Vector3 expected = curve.Evaluate(t), found = curve.Evaluate(t, cursor);
        // The comparison is bit for bit, stricter than ==, which would let 0.0 and -0.0 pass as
        // equal.
        EXPECT_EQ(std::memcmp(&expected, &found, sizeof expected), 0) << "at " << t;
    }
}

TEST(ClipTest, LocalTimeWrapsLoopsAndHoldsOnceClips) {
    AnimationClip clip("c", 2.0f);
    EXPECT_FLOAT_EQ(clip.LocalTime(5.0, true), 1.0f);
    EXPECT_FLOAT_EQ(clip.LocalTime(-0.5, true), 1.5f);
    EXPECT_FLOAT_EQ(clip.LocalTime(5.0, false), 2.0f);
    EXPECT_FLOAT_EQ(clip.LocalTime(-1.0, false), 0.0f);
}

// Steps that partition a timeline fire every event instant exactly once.
TEST(ClipTest, ConsecutiveStepsFireEachInstantOnce) {
    AnimationClip clip("c", 1.0f, WrapMode::Loop);
    clip.AddEvent(0.0f, "a");
    clip.AddEvent(1.0f, "b");
    clip.AddEvent(0.5f, "m");
    std::vector<int> fired;
    // The fifth argument says whether the start instant itself counts. Only the first step sets
    // it; later steps exclude their start, which the step before already fired as its end.
    CollectEvents(clip, true, 0.0, 0.5, true, fired);   // a, m
    CollectEvents(clip, true, 0.5, 1.0, false, fired);  // b, a (next cycle)
    CollectEvents(clip, true, 1.0, 3.2, false, fired);  // m b a, m b a
    std::vector<std::string> names;
    for (int i : fired) names.push_back(clip.events()[i].functionName);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "m", "b", "a", "m", "b", "a", "m", "b", "a"}));

    // Once: the end is reached once, however far the time runs.
    fired.clear();
    CollectEvents(clip, false, 0.0, 7.0, true, fired);
    CollectEvents(clip, false, 7.0, 9.0, false, fired);
    EXPECT_EQ(fired.size(), 3u);
}

}  // namespace

namespace {

TEST(CurveTest, RotationBlendStaysOnTheArc) {
    const Quaternion from = Quaternion::Euler(10, 20, 5);
    const Vector3 axis = Vector3(0.3f, 0.8f, 0.1f).normalized();
    for (float degrees : {1.0f, 30.0f, 90.0f, 150.0f, 179.0f}) {
        Quaternion to = from * Quaternion::AngleAxis(degrees, axis);
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            Quaternion fast = SlerpRotation(from, to, t);
            Quaternion exact = from * Quaternion::AngleAxis(degrees * t, axis);
            // A quaternion and its negative are the same rotation, hence the absolute value; the
            // min below keeps rounding above 1 from turning acos into NaN.
            float d = std::fabs(Quaternion::Dot(fast, exact));
            float errorDegrees = 2.0f * std::acos(std::min(1.0f, d)) * Mathf::Rad2Deg;
            EXPECT_LT(errorDegrees, 0.05f) << degrees << " at " << t;
        }
    }
}

}  // namespace
