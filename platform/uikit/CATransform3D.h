#pragma once
// A layer's 3-D transform: a 4 x 4 matrix acting on row vectors, as the
// device keeps it (m41, m42, m43 hold the translation). Only what layers and
// their animations use is here.

#include <cmath>

struct CATransform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    bool operator==(const CATransform3D&) const = default;
};

inline const CATransform3D CATransform3DIdentity{};

inline bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }
inline bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) { return a == b; }

// a then b.
inline CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    const double A[4][4] = {{a.m11, a.m12, a.m13, a.m14},
                            {a.m21, a.m22, a.m23, a.m24},
                            {a.m31, a.m32, a.m33, a.m34},
                            {a.m41, a.m42, a.m43, a.m44}};
    const double B[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                            {b.m21, b.m22, b.m23, b.m24},
                            {b.m31, b.m32, b.m33, b.m34},
                            {b.m41, b.m42, b.m43, b.m44}};
    double R[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                R[i][j] += A[i][k] * B[k][j];
    return {R[0][0], R[0][1], R[0][2], R[0][3], R[1][0], R[1][1], R[1][2], R[1][3],
            R[2][0], R[2][1], R[2][2], R[2][3], R[3][0], R[3][1], R[3][2], R[3][3]};
}

inline CATransform3D CATransform3DMakeScale(double sx, double sy, double sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

// A rotation by the angle (radians) about the axis through the origin; the
// zero axis gives the transform unchanged.
inline CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return CATransform3DIdentity;
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(angle), s = std::sin(angle), d = 1 - c;
    CATransform3D t;
    t.m11 = x * x * d + c;
    t.m12 = x * y * d + z * s;
    t.m13 = x * z * d - y * s;
    t.m21 = y * x * d - z * s;
    t.m22 = y * y * d + c;
    t.m23 = y * z * d + x * s;
    t.m31 = z * x * d + y * s;
    t.m32 = z * y * d - x * s;
    t.m33 = z * z * d + c;
    return t;
}

// The rotation first, then t.
inline CATransform3D CATransform3DRotate(const CATransform3D& t, double angle, double x, double y, double z) {
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}
