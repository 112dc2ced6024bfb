/*
 * Provides the number helpers and small value types that the mesh and prefab code calculates with.
 * The scalar functions come first because the vector, quaternion and colour types build on them
 * for clamping, signs and degree conversion. Most operations return a new value and leave their
 * operands alone; compound assignments and Normalize change the object itself. Default values are
 * ready to use: zero vectors, the identity rotation, opaque black and the identity matrix.
 * Degenerate input such as a vector of almost no length gets a fixed answer in the normalising and
 * projecting functions instead of a division by nearly zero.
 */
#pragma once
// Vector, quaternion and matrix types with the conventions of a Unity-style component engine:
// left-handed, Y up, Z forward; Euler angles in degrees applied Z, then X, then Y.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal float, not the gap between neighbouring floats near 1. It only tells values
// that are practically zero from the rest.
inline constexpr float Epsilon = 1.17549435e-38f;

// A NaN fails both comparisons and comes back unchanged, so clamping does not remove it. The
// bounds must satisfy lo <= hi.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    // Because t is clamped, the result stays between the ends: a = 0, b = 10 and t = 1.5 give 10,
    // where LerpUnclamped gives 15.
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    // The test for equal ends prevents a division by zero. A reversed range works too: a = 10, b =
    // 0, v = 7.5 gives -2.5 / -10 = 0.25.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// Loops t so that it is never larger than length and never smaller than 0.
inline float Repeat(float t, float length) {
    // floor rounds towards minus infinity, so negative input wraps upwards: t = -30 with length
    // 360 gives -30 + 360 = 330. The clamp catches rounding at the edges, so a tiny negative t can
    // yield length itself. length must be positive.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Folds a sawtooth of twice the length into a triangle wave. With length 3, t = 4 stays 4
    // after Repeat and becomes 3 - |4 - 3| = 2, already on the way back.
    return length - std::fabs(t - length);
}
// Shortest difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // Repeat gives the turn in the positive direction only; past half a turn the other way is
    // shorter. From 10 to 350 the difference is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
// Interpolates between angles in degrees, taking the short way round.
inline float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    // The result is not wrapped back into one turn. From 350 to 10 the delta is 20, so t = 1 gives
    // 370, the same direction as 10 but a different number.
    return a + delta * Clamp01(t);
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // Snapping to the target within the last step prevents overshooting and swinging around it. A
    // negative maxDelta never passes this test and moves the value away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Returns the target as given, not current + delta, so the number may jump by a full turn on
    // arrival. From 350 to 10 the delta is 20: a maxDelta of 30 returns 10, while 5 goes on to
    // MoveTowards and returns 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t² - 2t³ keeps 0 and 1 fixed and has zero slope at both, which eases the motion
    // in and out. t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, so 1000000 and 1000000.5 count as equal. Near
    // zero that tolerance vanishes and the fixed floor takes over; without it two zeros would fail
    // the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
inline float Sign(float f) {
    // Zero counts as positive, so the result can be used as a factor without wiping out the other
    // operand; SignedAngle relies on this.
    return f >= 0.0f ? 1.0f : -1.0f;
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const {
        float m = magnitude();
        // At or below this length the direction is mostly rounding noise, so the result is the
        // zero vector. Callers cannot assume a unit length without knowing the input is long
        // enough.
        return m > 1e-5f ? *this / m : Vector2{};
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        // Comparing squares avoids a square root for vectors that are short enough already. (3, 4)
        // with maxLength 2 has 25 > 4 and becomes (0.6, 0.8) * 2 = (1.2, 1.6).
        return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};
inline Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    bool operator==(const Vector3&) const = default;
    // Every index other than 0 and 1 selects z, so callers must keep to 0, 1 and 2 themselves.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    void Normalize() { *this = normalized(); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        // The order of the operands sets the direction: right crossed with up gives forward, and
        // swapping them gives back. Its length is the area of the parallelogram they span, which
        // RecalculateNormals uses.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // The second test matters when maxDelta is negative and the points coincide; without it
        // the next line would divide by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    // Unsigned angle in degrees between two vectors.
    static float Angle(const Vector3& from, const Vector3& to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns
        // NaN.
        float d = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(d) * Mathf::Rad2Deg;
    }
    // Signed angle around `axis`, in degrees.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float a = Angle(from, to);
        // The cross product points along the axis for a positive turn and against it for a
        // negative one: right to up around forward gives +90. Parallel and opposite vectors have a
        // zero cross product, so they come out as +0 or +180.
        float s = Mathf::Sign(Dot(axis, Cross(from, to)));
        return a * s;
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        float sq = onNormal.sqrMagnitude();
        if (sq < Mathf::Epsilon) return {};
        // Dividing by the squared length means onNormal need not be a unit vector: (2, 3, 0) onto
        // (0, 2, 0) gives a factor of 6 / 4 = 1.5 and the result (0, 3, 0). For a nearly zero
        // onNormal the result is zero, which makes ProjectOnPlane return v unchanged.
        return onNormal * (Dot(v, onNormal) / sq);
    }
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        return v - Project(v, planeNormal);
    }
    static Vector3 Reflect(const Vector3& dir, const Vector3& normal) {
        // normal must have unit length, because its length enters twice. (1, -1, 0) against up has
        // a dot product of -1 and reflects to (1, 1, 0).
        return dir - normal * (2.0f * Dot(normal, dir));
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Vector4&) const = default;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // The product applies r first and then this rotation, so (a * b) * v equals a * (b * v).
    // Swapping the factors generally gives a different rotation.
    Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(u x v) + 2 u x (u x v)
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        // Holds for unit quaternions only; another length would distort the vector. With (0,
        // 0.7071, 0, 0.7071), a quarter turn around Y, forward gives t = (1.4142, 0, 0), and the
        // sum (0, 0, 1) + (1, 0, 0) + (0, 0, -1) is right.
        return v + t * w + Vector3::Cross(u, t);
    }
    // Compares the components exactly, so q and -q differ here although they describe the same
    // rotation.
    bool operator==(const Quaternion&) const = default;

    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        if (m < 1e-8f) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    static Quaternion Inverse(const Quaternion& q) {
        float n = Dot(q, q);
        if (n < 1e-12f) return identity();
        // The conjugate divided by the squared length inverts quaternions of any usable length,
        // not just unit ones. A nearly zero quaternion has no inverse and yields the identity
        // above.
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Rotation by Euler angles in degrees: Z first, then X, then Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    // Alpha is scaled along with the colour channels and nothing is clamped, so doubling opaque
    // white gives 2 in all four.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(const Color& a, const Color& b, float t) {
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // From 0xRRGGBB.
    static constexpr Color FromHex(uint32_t rgb, float alpha = 1.0f) {
        // 0xFF8000 splits into 255, 128 and 0 and becomes about (1, 0.502, 0). Bits above the
        // lower 24 are masked off, so opacity comes from the alpha argument alone.
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Column-major 4x4 matrix (m[col*4+row]), as OpenGL expects; vectors are columns.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The translation sits in column 3, so at(0, 3), at(1, 3) and at(2, 3) are m[12], m[13] and
    // m[14]. Indices are not checked.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    // Perspective projection for a left-handed view space (camera looks down +Z) into GL clip space.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // World-to-camera matrix for a camera at `position` with `rotation`.
    static Matrix4x4 View(const Vector3& position, const Quaternion& rotation);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    // The same product for two affine matrices (bottom rows 0 0 0 1), with the same result.
    Matrix4x4 MultiplyAffine(const Matrix4x4& o) const;
    // MultiplyAffine(TRS(t, r, s)) into `out` without building the right-hand matrix, with the
    // same result to the bit.
    void MultiplyAffineTRS(const Vector3& t, const Quaternion& r, const Vector3& s, Matrix4x4& out) const;
    Vector3 MultiplyPoint(const Vector3& p) const;  // with perspective divide
    // Treats p as having w = 1 and ignores the bottom row, so it is right for affine matrices
    // only; a projection needs the divide that MultiplyPoint makes.
    Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    Vector3 MultiplyVector(const Vector3& v) const;
    Vector4 operator*(const Vector4& v) const;
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
};

}  // namespace engine
