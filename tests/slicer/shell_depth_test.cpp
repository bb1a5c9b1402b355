#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/StlModel.h"
#include "layer_material.h"
#include "slicer/CuttingPlane.h"

// The printed shell must run half an extrusion width inside the model's true
// outline, whatever the shrinking algorithm, with the default simplification
// of the outlines. "True" means cut from the mesh here, in double precision,
// triangle by triangle, with none of the slicer's linking or simplification:
// a shell that follows an outline which drifted from the mesh is caught.

namespace {

const float kWidth = 0.7f;
const double kDepth = kWidth / 2, kSlack = 0.05;

struct Edge2 {
    double ax, ay, bx, by;
};

// The mesh's cross-section at z: one edge per triangle the plane crosses (a
// corner at z counts as above, as the cutter has it).
std::vector<Edge2> TrueOutline(const StlModel& model, double z)
{
    std::vector<Edge2> edges;
    for (const Triangle& t : model.triangles) {
        const Vector3f* v[3] = {&t.V1, &t.V2, &t.V3};
        double px[2], py[2];
        int found = 0;
        for (int i = 0; i < 3 && found < 2; ++i) {
            const Vector3f& p = *v[i];
            const Vector3f& q = *v[(i + 1) % 3];
            if ((p.z >= z) == (q.z >= z))
                continue;
            const double s = (z - p.z) / (double(q.z) - p.z);
            px[found] = p.x + (double(q.x) - p.x) * s;
            py[found] = p.y + (double(q.y) - p.y) * s;
            ++found;
        }
        if (found == 2)
            edges.push_back({px[0], py[0], px[1], py[1]});
    }
    return edges;
}

double DistanceToOutline(const std::vector<Edge2>& edges, double x, double y)
{
    double best = 1e300;
    for (const Edge2& e : edges) {
        const double dx = e.bx - e.ax, dy = e.by - e.ay, len2 = dx * dx + dy * dy;
        double s = len2 > 0 ? ((x - e.ax) * dx + (y - e.ay) * dy) / len2 : 0;
        s = std::clamp(s, 0.0, 1.0);
        const double ex = e.ax + s * dx - x, ey = e.ay + s * dy - y;
        best = std::min(best, ex * ex + ey * ey);
    }
    return std::sqrt(best);
}

bool InsideOutline(const std::vector<Edge2>& edges, double x, double y)
{
    bool inside = false;
    for (const Edge2& e : edges)
        if ((e.ay > y) != (e.by > y) && x < e.ax + (y - e.ay) * (e.bx - e.ax) / (e.by - e.ay))
            inside = !inside;
    return inside;
}

struct Depths {
    int layers = 0, samples = 0;
    double least = 1e300, most = 0;
    int outside = 0;
    std::string worst;
};

// Samples every printed ring at its corners and every 0.1 mm along its edges.
Depths MeasureShells(const StlModel& model, int quality)
{
    Depths d;
    double worstOff = -1;
    ForEachLinkedLayer(model, [&](CuttingPlane& plane, int) {
        const std::vector<Edge2> outline = TrueOutline(model, plane.Z);
        plane.ShrinkByQuality(ShrinkAlgorithm(quality), kWidth, 1);
        ++d.layers;
        for (const auto& ring : PrintedRings(plane))
            for (size_t i = 0; i < ring.size(); ++i) {
                const Vector2f& a = ring[i];
                const Vector2f& b = ring[(i + 1) % ring.size()];
                const int steps = std::max(1, int(std::ceil((b - a).length() / 0.1f)));
                for (int k = 0; k < steps; ++k) {
                    const double x = a.x + (double(b.x) - a.x) * k / steps;
                    const double y = a.y + (double(b.y) - a.y) * k / steps;
                    const double depth = DistanceToOutline(outline, x, y);
                    ++d.samples;
                    d.least = std::min(d.least, depth);
                    d.most = std::max(d.most, depth);
                    if (!InsideOutline(outline, x, y))
                        ++d.outside;
                    if (std::fabs(depth - kDepth) > worstOff) {
                        worstOff = std::fabs(depth - kDepth);
                        d.worst = "z " + std::to_string(plane.Z) + " at " + std::to_string(x) + ", " +
                                  std::to_string(y);
                    }
                }
            }
    });
    return d;
}

// A round tube standing on the bed: outer and inner walls of the given
// number of flat facets, so its outline on every layer is a ring of two
// regular polygons.
StlModel Tube(float outer, float inner, float height, int facets)
{
    StlModel m;
    const float kTwoPi = 6.28318530718f;
    auto at = [&](float r, int i, float z) {
        const float a = kTwoPi * float(i % facets) / float(facets);
        return Vector3f(30 + r * std::cos(a), 30 + r * std::sin(a), z);
    };
    auto add = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        m.triangles.emplace_back((b - a).cross(c - a).getNormalized(), a, b, c);
    };
    for (int i = 0; i < facets; ++i) {
        const Vector3f o0 = at(outer, i, 0), o1 = at(outer, i + 1, 0), O0 = at(outer, i, height),
                       O1 = at(outer, i + 1, height);
        const Vector3f i0 = at(inner, i, 0), i1 = at(inner, i + 1, 0), I0 = at(inner, i, height),
                       I1 = at(inner, i + 1, height);
        add(o0, o1, O1), add(o0, O1, O0);  // outer wall, facing out
        add(i1, i0, I0), add(i1, I0, I1);  // inner wall, facing the bore
        add(O0, O1, I1), add(O0, I1, I0);  // top
        add(o1, o0, i0), add(o1, i0, i1);  // bottom
    }
    m.Min = Vector3f(30 - outer, 30 - outer, 0);
    m.Max = Vector3f(30 + outer, 30 + outer, height);
    return m;
}

TEST(ShellDepth, EveryShellRunsHalfAWidthInsideTheTrueOutline)
{
    StlModel plate;
    ASSERT_TRUE(plate.Read(std::string(CORVANE_SOURCE_DIR) + "/data/sample_plate.stl"));
    const struct {
        const char* name;
        StlModel model;
    } models[] = {{"sample plate", plate}, {"tube", Tube(12, 5, 4, 200)}};
    for (const auto& m : models)
        for (int quality : {0, 1, 2}) {
            SCOPED_TRACE(std::string(m.name) + (quality == 0 ? " fast" : quality == 1 ? " Nice" : " Merrow"));
            const Depths d = MeasureShells(m.model, quality);
            EXPECT_GE(d.layers, 9);
            EXPECT_GT(d.samples, 1000 * d.layers);
            EXPECT_EQ(d.outside, 0);
            EXPECT_GE(d.least, kDepth - kSlack) << d.worst;
            EXPECT_LE(d.most, kDepth + kSlack) << d.worst;
        }
}

}  // namespace
