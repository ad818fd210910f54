/*
 * Builds, combines, inverts and applies plane transforms as plain values, with no shared state.
 * CGAffineTransformConcat settles the order of combination, and the translate, scale and rotate
 * helpers rely on it by passing their own step as the first argument. Rectangles go through the
 * point function corner by corner, while sizes use only the four linear terms.
 */
#pragma once
// Affine transforms of the plane, as views use them: a point (x, y) becomes
// (a x + c y + tx, b x + d y + ty).

#include <cmath>

#include "uikit/CGGeometry.h"

struct CGAffineTransform {
    CGFloat a = 1;
    CGFloat b = 0;
    CGFloat c = 0;
    CGFloat d = 1;
    CGFloat tx = 0;
    CGFloat ty = 0;
    // Compares exactly, so a rotation by a full turn, whose sine comes out tiny rather than 0, is
    // not the identity.
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline constexpr CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                                         CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
inline constexpr CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
    return {1, 0, 0, 1, tx, ty};
}
inline constexpr CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
// A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0, 1),
// apart from rounding. That is clockwise where y grows downwards.
inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    CGFloat s = std::sin(angle);
    CGFloat co = std::cos(angle);
    return {co, s, -s, co, 0, 0};
}

inline bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }
inline bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) { return t1 == t2; }

// t1 followed by t2.
inline CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    // Order matters: scaling by 2 and then moving by 10 takes x = 1 to 12, while moving first
    // gives tx = 10 * 2 = 20 and takes it to 22.
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The operation applied first, then t.
inline CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    // The offset is measured in t's own units: with t scaling by 2, a tx of 5 moves the result by
    // 10.
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

// The inverse; a transform that cannot be inverted is answered unchanged, as on the device.
inline CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    // For a scale of 2 with tx = 10, det is 4 and the inverse has a = 0.5 and tx = -20 / 4 = -5,
    // so 12 goes back to 1.
    CGFloat det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det))
        return t;
    return {t.d / det,
            -t.b / det,
            -t.c / det,
            t.a / det,
            (t.c * t.ty - t.d * t.tx) / det,
            (t.b * t.tx - t.a * t.ty) / det};
}

inline CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// Without the translation.
inline CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    // The result can be negative: a quarter turn makes 10 x 20 into -20 x 10.
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

// The smallest upright rectangle holding the transformed corners.
inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    r = CGRectStandardize(r);
    const CGPoint corners[] = {
        CGPointApplyAffineTransform(r.origin, t),
        CGPointApplyAffineTransform(CGPointMake(r.origin.x + r.size.width, r.origin.y), t),
        CGPointApplyAffineTransform(CGPointMake(r.origin.x, r.origin.y + r.size.height), t),
        CGPointApplyAffineTransform(CGPointMake(r.origin.x + r.size.width, r.origin.y + r.size.height), t),
    };
    // Starting from a real corner rather than 0 keeps the origin out of the result. A 10 x 20
    // rectangle at the origin, given a quarter turn, spans x from -20 to 0 and y from 0 to 10.
    CGFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CGPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
