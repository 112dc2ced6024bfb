/*
 * Checks vector, quaternion, angle and matrix arithmetic against results known by hand, and random
 * ranges against their bounds. Rounded results go through ExpectNear or a stated tolerance, while
 * the affine matrix products must equal the general product bit for bit. The tests build no scene;
 * the last one seeds the random generator before it draws, so its numbers repeat from run to run.
 */
#include <gtest/gtest.h>
#include <bit>

#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;

namespace {
// Compares component by component with an absolute tolerance, so eps has to suit the size of the
// numbers.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerRotatesLikeTheComponentEngine) {
    struct Case {
        Vector3 euler, input, expected;
    } cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // yaw right
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // pitch down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},       // roll
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        // Z first, then X, then Y: (90, 90, 0) sends forward down and right stays the world forward-turned.
        {{90, 90, 0}, Vector3::right(), Vector3::back()},
        {{30, 0, 0}, Vector3::forward(), {0, -0.5f, 0.8660254f}},
    };
    // The last case by hand: a pitch of 30 turns forward (0, 0, 1) into (0, -sin 30, cos 30) = (0,
    // -0.5, 0.8660254).
    for (const auto& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vector3 samples[] = {{10, 20, 30}, {89.98021f, 0, 0}, {350, 45, 0}, {0, 180, 0}, {45, 270, 15}};
    for (const Vector3& e : samples) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        // Compare rotations, not numbers (several Euler triples give the same rotation).
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0.05f)
            << e.x << "," << e.y;
    }
    // This pitch is far from 90, so the same three numbers come back and can be compared directly.
    Vector3 e = Quaternion::Euler(10, 20, 30).eulerAngles();
    ExpectNear(e, {10, 20, 30}, 1e-3f);
    // A negative pitch comes back a full turn higher: -10 + 360 = 350.
    EXPECT_NEAR(Quaternion::Euler(-10, 0, 0).eulerAngles().x, 350.0f, 1e-3f);
}

TEST(Math, LookRotationAndRotateTowards) {
    Quaternion q = Quaternion::LookRotation(Vector3::right());
    ExpectNear(q * Vector3::forward(), Vector3::right());
    ExpectNear(q * Vector3::up(), Vector3::up());
    EXPECT_NEAR(q.eulerAngles().y, 90.0f, 1e-3f);

    Quaternion from = Quaternion::identity(), to = Quaternion::Euler(0, 90, 0);
    // The third argument is the largest step in degrees: 30 of the 90 are covered here, while the
    // step of 200 below stops at the target and must return it exactly.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(from, to, 30), from), 30.0f, 1e-2f);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 200), to);
}

TEST(Math, AngleHelpers) {
    // The short way from 350 to 10 is +20, so halfway is 350 + 10 = 360; the result is not wrapped
    // to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(1080, 90), 90.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 270), -90.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
}

TEST(Math, MatrixInverseAndProjection) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    ExpectNear((m.inverse() * m).MultiplyPoint({4, 5, 6}), {4, 5, 6});
    Matrix4x4 p = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
    // Depth runs from -1 at the near plane to 1 at the far plane, after the division by w.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.3f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 1000}).z, 1.0f, 1e-4f);
}

TEST(Math, AffineProductMatchesTheGeneralOneToTheBit) {
    // Signed zeros included: a sum that starts from zero turns -0 products into +0.
    const Matrix4x4 cases[][2] = {
        {Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2}),
         Matrix4x4::TRS({-0.5f, 7, 0.25f}, Quaternion::Euler(-80, 33, 171), {0.3f, 1, 4})},
        {Matrix4x4::TRS({0, 0, 0}, Quaternion::identity(), {1, 1, 1}),
         Matrix4x4::TRS({-0.0f, 0, -0.0f}, Quaternion{0, 0, 0, 1}, {-0.0f, 1, 1})},
        {Matrix4x4::TRS({1e6f, -1e-6f, 3}, Quaternion::Euler(90, 180, 270), {1e-3f, 1e3f, -1}),
         Matrix4x4::TRS({3, 1, 4}, Quaternion::Euler(1, 5, 9), {2, 6, 5})},
    };
    for (const auto& [a, b] : cases) {
        // Bits are compared because == holds -0 and +0 to be equal and would let a lost sign pass.
        Matrix4x4 fast = a.MultiplyAffine(b), general = a * b;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(fast.m[i]), std::bit_cast<uint32_t>(general.m[i])) << i;
    }
    // The product with a pose that is never built as a matrix.
    const struct {
        Vector3 t;
        Quaternion r;
        Vector3 s;
    } poses[] = {{{-0.5f, 7, 0.25f}, Quaternion::Euler(-80, 33, 171), {0.3f, 1, 4}},
                 {{-0.0f, 0, -0.0f}, Quaternion{0, 0, 0, 1}, {-0.0f, 1, 1}},
                 {{3, 1, 4}, Quaternion::Euler(1, 5, 9).normalized(), {2, 6, 5}}};
    for (const auto& [a, b] : cases) {
        for (const auto& p : poses) {
            Matrix4x4 fused;
            a.MultiplyAffineTRS(p.t, p.r, p.s, fused);
            const Matrix4x4 built = a * Matrix4x4::TRS(p.t, p.r, p.s);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(std::bit_cast<uint32_t>(fused.m[i]), std::bit_cast<uint32_t>(built.m[i])) << i;
        }
    }
}

TEST(Random, RangesFollowTheirBounds) {
    Random::InitState(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);  // upper bound excluded
        // Both ends must turn up in the 2000 draws, so a range that stays inside its bounds but
        // misses 1 or 3 fails too.
        sawLow |= v == 1;
        sawHigh |= v == 3;
        float f = Random::Range(0.5f, 0.75f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 0.75f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty integer range gives its lower bound, although the upper bound is otherwise
    // excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_FLOAT_EQ(Random::Range(2.0f, 2.0f), 2.0f);

    Random::InitState(7);
    int a = Random::Range(0, 1000000);
    // The same seed must give the same first draw.
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}
