// Perspective projection of 3-D points onto a view. The image keeps the
// transformation in a memory block of its own (new-ptr, at least 128
// bytes): 16 doubles M0 to M15, which set-3d-transformation fills and
// the projection reads. Points are seen from the direction of a vector
// E, the point C appearing at (hc, vc) of the view, scaled by kh and kv,
// at the distance d.
#pragma once

#include <cstdint>

namespace tolvar {

constexpr int32_t TRANSFORM_3D_BYTES = 16 * 8;

struct Transform3D {
    double m[16];
};

// The transformation of E = (ex, ey, ez), C = (cx, cy, cz) and d (not 0).
Transform3D make_3d_transformation(const double e[3], const double c[3], double d, int16_t hc, int16_t vc,
                                   int16_t kh, int16_t kv);

// The projected (h, v) of (x, y, z); false when the point projects to no
// finite coordinates (w is 0, or a coordinate is infinite or not a number).
bool project_3d_point(const Transform3D& t, double x, double y, double z, double& h, double& v);

}  // namespace tolvar
