#include "graphics/projection_3d.h"

#include <cmath>

namespace tolvar {

Transform3D make_3d_transformation(const double e[3], const double c[3], double d, int16_t hc, int16_t vc,
                                   int16_t kh, int16_t kv) {
    const double ex = e[0], ey = e[1], ez = e[2], cx = c[0], cy = c[1], cz = c[2];
    double r = std::sqrt(ex * ex + ey * ey);
    double cosine = 1, sine = 0;
    if (r != 0) {
        cosine = ey / r;
        sine = ex / r;
    }
    double a = -d;
    Transform3D t{};
    double* m = t.m;
    m[0] = kh * cosine;
    m[4] = -kh * sine;
    m[8] = 0;
    m[12] = kh * (-cx * cosine + cy * sine);
    m[2] = hc;
    m[1] = kv * sine * ez;
    m[5] = kv * cosine * ez;
    m[9] = -kv * r;
    m[13] = kv * (-cy * ez * cosine - cx * ez * sine + cz * r);
    m[6] = vc;
    m[3] = ex / a;
    m[7] = ey / a;
    m[11] = ez / a;
    m[15] = (-(cz * ez) - cy * ey - cx * ex) / a + 1;
    m[10] = m[14] = 0;
    return t;
}

bool project_3d_point(const Transform3D& t, double x, double y, double z, double& h, double& v) {
    const double* m = t.m;
    double w = x * m[3] + y * m[7] + z * m[11] + m[15];
    if (w == 0) return false;
    h = (x * m[0] + y * m[4] + z * m[8] + m[12]) / w + m[2];
    v = (x * m[1] + y * m[5] + z * m[9] + m[13]) / w + m[6];
    return std::isfinite(h) && std::isfinite(v);
}

}  // namespace tolvar
