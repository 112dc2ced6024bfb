/*
 * Builds and blends rotations as quaternions and turns them into 4x4 matrices for placing, viewing
 * and projecting points. Matrices are stored column by column and multiply column vectors, so in A
 * * B the effect of B comes first. Rotate expands a quaternion into a matrix, and TRS and
 * MultiplyAffineTRS repeat that expansion inline with the scale worked in. None of the three
 * normalizes its quaternion, so callers must pass one of unit length.
 */
#include "engine/core/math.h"

#include <cstring>

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = axis.normalized();
    // A zero axis names no direction; going on would give (0, 0, 0, cos(half)), which is not of
    // unit length.
    if (n.sqrMagnitude() == 0.0f) return identity();
    // A quaternion holds half the angle: 90 degrees about up gives sine and cosine of 45, so (0,
    // 0.707, 0, 0.707).
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // Applied Z, then X, then Y: q = qy * qx * qz.
    return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) * AngleAxis(z, Vector3::forward());
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 and needs a full turn added to become
    // 270.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f && r < 360.0f) r = std::fabs(r - 360.0f) < 1e-4f ? 0.0f : r;
    return r;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    Matrix4x4 r = Matrix4x4::Rotate(normalized());
    // R = Ry * Rx * Rz; m12 = -sin(x).
    float m12 = Mathf::Clamp(r.at(1, 2), -1.0f, 1.0f);
    float ex = std::asin(-m12);
    float ey, ez;
    if (std::fabs(m12) < 0.9999995f) {
        // Away from the poles, m02 and m22 are sin(y) and cos(y) times cos(x), and m10 and m11 are
        // sin(z) and cos(z) times cos(x). The shared factor is positive and cancels in atan2.
        ey = std::atan2(r.at(0, 2), r.at(2, 2));
        ez = std::atan2(r.at(1, 0), r.at(1, 1));
    } else {
        // Within about 0.06 degrees of x = 90 or -90, cos(x) nearly vanishes and y and z turn
        // about the same axis, so only their combination can be found. z is fixed at 0 and y takes
        // the entire turn, read from m20 = -sin(y) and m00 = cos(y).
        ey = std::atan2(-r.at(2, 0), r.at(0, 0));
        ez = 0.0f;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Forward parallel to up: pick any right vector.
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f);
    }
    r = r.normalized();
    // f and r are perpendicular unit vectors, so u is one too, even when the given up was tilted
    // towards forward.
    Vector3 u = Vector3::Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // The trace equals 4w² - 1, so a positive one means w is above a half in size. Otherwise the
    // largest of x, y and z is found from the diagonal. In each branch s is four times the chosen
    // component, which keeps the divisor well away from zero. Half a turn about y has the diagonal
    // -1, 1, -1: the trace is -1, m11 wins, s = 4 and y = 1.
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
        // Opposite directions have no cross product to serve as an axis, so any perpendicular will
        // do. Right works unless a lies along it, and then up does.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // For unit vectors c has length sin(angle) and d is cos(angle); normalizing (c, 1 + d) yields
    // the half-angle form without trigonometry. At 90 degrees, length 1 and w = 1 become 0.707
    // each.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the minimum keeps rounding from
    // pushing acos out of its domain.
    float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
    // Rotations closer than about 0.16 degrees count as equal, and RotateTowards then goes
    // straight to its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    float d = Dot(a, b);
    // Negating one end keeps its rotation but makes the blend take the shorter way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below about 1.8 degrees between the quaternions, sin(theta) is too small to divide by
    // accurately, and a normalized straight blend is nearly the same.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    // The weights are 1 and 0 at t = 0, 0 and 1 at t = 1, and equal steps of t turn equal angles.
    // A t outside that range carries on past the ends.
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = Mathf::Clamp01(t);
    Quaternion b = Dot(a, bIn) < 0 ? Quaternion{-bIn.x, -bIn.y, -bIn.z, -bIn.w} : bIn;
    // Follows the same arc as Slerp but at uneven speed, quickest in the middle.
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // The zero test also protects the division below. With 90 degrees to go and a limit of 30, t
    // is 1/3; a negative limit turns away from the target.
    if (angle == 0.0f || maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
    // Only the last column is written, so this needs a default Matrix4x4 to be the identity, as
    // Rotate, Scale and Ortho do.
    Matrix4x4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    Matrix4x4 r;
    float x = q.x * 2, y = q.y * 2, z = q.z * 2;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z, xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    r.at(0, 0) = 1 - (yy + zz);
    r.at(0, 1) = xy - wz;
    r.at(0, 2) = xz + wy;
    r.at(1, 0) = xy + wz;
    r.at(1, 1) = 1 - (xx + zz);
    r.at(1, 2) = yz - wx;
    r.at(2, 0) = xz - wy;
    r.at(2, 1) = yz + wx;
    r.at(2, 2) = 1 - (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    // Rotate(q) with its columns scaled, written at once.
    const float x = q.x * 2, y = q.y * 2, z = q.z * 2;
    const float xx = q.x * x, yy = q.y * y, zz = q.z * z, xy = q.x * y, xz = q.x * z, yz = q.y * z;
    const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    Matrix4x4 r;
    r.m[0] = (1 - (yy + zz)) * s.x;
    r.m[1] = (xy + wz) * s.x;
    r.m[2] = (xz - wy) * s.x;
    r.m[3] = 0;
    r.m[4] = (xy - wz) * s.y;
    r.m[5] = (1 - (xx + zz)) * s.y;
    r.m[6] = (yz + wx) * s.y;
    r.m[7] = 0;
    r.m[8] = (xz + wy) * s.z;
    r.m[9] = (yz - wx) * s.z;
    r.m[10] = (1 - (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
    Matrix4x4 r;
    float t = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
    // Clears the default diagonal; a 1 left in the corner would make clip w equal z + 1.
    for (float& v : r.m) v = 0.0f;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    // View space looks down +Z; clip w = +z.
    r.at(2, 2) = (f + n) / (f - n);
    // After division by w, depth n lands on -1 and f on 1. With n = 1 and f = 3 the row is 2z - 3:
    // z = 1 gives -1/1 and z = 3 gives 3/3.
    r.at(2, 3) = -2.0f * f * n / (f - n);
    r.at(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float l, float rgt, float b, float t, float n, float f) {
    Matrix4x4 r;
    r.at(0, 0) = 2.0f / (rgt - l);
    r.at(1, 1) = 2.0f / (t - b);
    // Positive because view space looks down +Z: n maps to -1 and f to 1, as in Perspective.
    r.at(2, 2) = 2.0f / (f - n);
    r.at(0, 3) = -(rgt + l) / (rgt - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

Matrix4x4 Matrix4x4::View(const Vector3& position, const Quaternion& rotation) {
    // The inverse of the camera's placement: first the camera moves to the origin, then its turn
    // is undone.
    return Rotate(Quaternion::Inverse(rotation)) * Translate(-position);
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
            r.at(rr, c) = s;
        }
    return r;
}

namespace {

// Four floats in one register: a column of a matrix, one lane per row.
typedef float Lanes __attribute__((vector_size(16)));

Lanes Column(const Matrix4x4& a, int c) {
    Lanes v;
    // Copying makes no demand on the alignment of m, which a cast to a Lanes pointer would.
    std::memcpy(&v, &a.m[c * 4], sizeof v);
    return v;
}

}  // namespace

// Both matrices must have 0, 0, 0, 1 as their last row; that of o is never read.
Matrix4x4 Matrix4x4::MultiplyAffine(const Matrix4x4& o) const {
    // Column by column, every row at once; each sum adds its products in the order of the
    // general product (from zero, k = 0, 1, 2), so the result is the same to the bit.
    const Lanes a0 = Column(*this, 0), a1 = Column(*this, 1), a2 = Column(*this, 2), a3 = Column(*this, 3);
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        const float* b = &o.m[c * 4];
        Lanes s = Lanes{0, 0, 0, 0} + a0 * b[0];
        s += a1 * b[1];
        s += a2 * b[2];
        // The last column of o has an implied 1 below it, so the translation is added whole; the
        // other columns have a 0 and skip it.
        if (c == 3) s += a3;
        s[3] = c == 3 ? 1.0f : 0.0f;
        std::memcpy(&r.m[c * 4], &s, sizeof s);
    }
    return r;
}

void Matrix4x4::MultiplyAffineTRS(const Vector3& t, const Quaternion& q, const Vector3& s,
                                  Matrix4x4& out) const {
    // The columns of TRS(t, q, s), each multiplied as MultiplyAffine multiplies it.
    const float x = q.x * 2, y = q.y * 2, z = q.z * 2;
    const float xx = q.x * x, yy = q.y * y, zz = q.z * z, xy = q.x * y, xz = q.x * z, yz = q.y * z;
    const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    // Each inner list is one column of three rows; the fourth row is implied, as in
    // MultiplyAffine.
    const float local[4][3] = {{(1 - (yy + zz)) * s.x, (xy + wz) * s.x, (xz - wy) * s.x},
                               {(xy - wz) * s.y, (1 - (xx + zz)) * s.y, (yz + wx) * s.y},
                               {(xz + wy) * s.z, (yz - wx) * s.z, (1 - (xx + yy)) * s.z},
                               {t.x, t.y, t.z}};
    // All columns are loaded before the first write, so out may be this very matrix.
    const Lanes a0 = Column(*this, 0), a1 = Column(*this, 1), a2 = Column(*this, 2), a3 = Column(*this, 3);
    for (int c = 0; c < 4; ++c) {
        Lanes r = Lanes{0, 0, 0, 0} + a0 * local[c][0];
        r += a1 * local[c][1];
        r += a2 * local[c][2];
        if (c == 3) r += a3;
        r[3] = c == 3 ? 1.0f : 0.0f;
        std::memcpy(&out.m[c * 4], &r, sizeof r);
    }
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    // Affine matrices give w = 1; under a projection this is the perspective division. A zero w is
    // replaced to avoid dividing by it.
    float w = r.w != 0.0f ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    // Uses the upper 3x3 part alone, so translation has no effect but scale still changes the
    // length.
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = at(j, i);
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    float inv[16];
    // The inverse is the transposed cofactor matrix over the determinant. The formulas work on
    // flat indices and hold for either storage order, since the inverse of a transpose is the
    // transpose of the inverse.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands the determinant along the first four elements, reusing their cofactors.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A matrix that cannot be inverted yields the default one. The limit is absolute: a uniform
    // scale of 1e-7 has determinant 1e-21 and falls under it.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

}  // namespace engine
