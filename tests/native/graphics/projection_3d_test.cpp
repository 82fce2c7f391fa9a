// The 3-D projection against the geometry it stands for, computed here
// another way: the point's offset from C turned about the vertical axis
// so that E's horizontal part points away, scaled, and divided by the
// perspective w = 1 - ((P - C) . E) / d.
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/projection_3d.h"

using namespace tolvar;

namespace {

struct View {
    double e[3], c[3], d;
    int16_t hc, vc, kh, kv;
};

void expected_projection(const View& t, double x, double y, double z, double& h, double& v) {
    double r = std::hypot(t.e[0], t.e[1]);
    double c = r == 0 ? 1 : t.e[1] / r, s = r == 0 ? 0 : t.e[0] / r;
    double px = x - t.c[0], py = y - t.c[1], pz = z - t.c[2];
    double w = 1 - (px * t.e[0] + py * t.e[1] + pz * t.e[2]) / t.d;
    h = t.hc + t.kh * (px * c - py * s) / w;
    v = t.vc + t.kv * (t.e[2] * (px * s + py * c) - r * pz) / w;
}

}  // namespace

TEST(Projection3D, AgreesWithTheGeometryItStandsFor) {
    const View views[] = {
        {{0, 0, 1}, {0, 0, 0}, 100, 0, 0, 1, 1},
        {{0, 0, 1}, {10, 20, 30}, 100, 100, 50, 2, 3},
        {{3, 4, 0}, {0, 0, 0}, 1000, 0, 0, 100, 100},
        {{1, -2, 0.5}, {-5, 7, 2}, 250.5, 320, 240, -40, 60},
        {{-0.3, 0.1, -2}, {1e3, -2e3, 5}, -80, -32768, 32767, 32767, -32768},
    };
    const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-17.25, 4, 9}, {100, -200, 0.5}, {3e3, 1e3, -7e2}};
    for (const View& t : views) {
        Transform3D m = make_3d_transformation(t.e, t.c, t.d, t.hc, t.vc, t.kh, t.kv);
        for (const auto& p : points) {
            double h, v, eh, ev;
            expected_projection(t, p[0], p[1], p[2], eh, ev);
            ASSERT_TRUE(project_3d_point(m, p[0], p[1], p[2], h, v));
            EXPECT_NEAR(h, eh, 1e-9 * (1 + std::fabs(eh)));
            EXPECT_NEAR(v, ev, 1e-9 * (1 + std::fabs(ev)));
        }
    }
}

TEST(Projection3D, APointThatProjectsNowhereIsRefused) {
    const double e[3] = {0, 0, 1}, c[3] = {0, 0, 0};
    Transform3D m = make_3d_transformation(e, c, 4, 0, 0, 32767, 1);
    double h, v;
    // At the eye w is 0; far out the coordinate overflows.
    EXPECT_FALSE(project_3d_point(m, 5, 5, 4, h, v));
    EXPECT_FALSE(project_3d_point(m, 1e308, 0, 0, h, v));
    EXPECT_FALSE(project_3d_point(m, NAN, 0, 0, h, v));
    // Near the eye the answer is large but real (the primitives refuse it
    // outside the 32-bit range).
    EXPECT_TRUE(project_3d_point(m, 5, 5, 3.999, h, v));
    EXPECT_GT(h, 1e8);
}
