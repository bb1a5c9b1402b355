#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ui/draw/FaceCulling.h"

namespace {

// Model x, y straight to clip x, y; w = 100 - z, so 1 mm is 2 pixels at z 0
// in a 400 x 400 viewport and the camera plane is at z 100.
const double kFlat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 100};

std::vector<uint32_t> Kept(const std::vector<float>& positions, const double* clip = kFlat)
{
    std::vector<uint32_t> indices = {99};  // whatever was there is replaced
    FrontFacingTriangles(positions, clip, 400, 400, indices);
    return indices;
}

TEST(FaceCullingTest, DropsOnlyWhatCertainlyFacesAway)
{
    struct Case {
        const char* what;
        std::vector<float> triangle;
        bool kept;
    } cases[] = {
        {"counter-clockwise, in front", {0, 0, 0, 10, 0, 0, 0, 10, 0}, true},
        {"clockwise, away", {0, 0, 0, 0, 10, 0, 10, 0, 0}, false},
        {"clockwise by less than rounding could hide", {0, 0, 0, 10, 0, 0, 5, -0.001f, 0}, true},
        {"edge-on", {0, 0, 0, 10, 0, 0, 20, 0, 0}, true},
        {"clockwise, a corner behind the camera", {0, 0, 0, 0, 10, 150, 10, 0, 0}, true},
        {"clockwise, a corner on the camera plane", {0, 0, 0, 0, 10, 100, 10, 0, 0}, true},
        {"clockwise, a corner far outside the window", {0, 0, 0, 0, 10, 0, 1000, 0, 0}, true},
        {"clockwise, tiny but clear", {0, 0, 0, 0, 1, 0, 1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> kept = Kept(c.triangle);
        const std::vector<uint32_t> expected = c.kept ? std::vector<uint32_t>({0, 1, 2}) : std::vector<uint32_t>();
        EXPECT_EQ(kept, expected) << c.what;
    }
}

TEST(FaceCullingTest, KeepsTheDrawingOrder)
{
    const std::vector<float> ccw = {0, 0, 0, 10, 0, 0, 0, 10, 0}, cw = {0, 0, 0, 0, 10, 0, 10, 0, 0};
    std::vector<float> positions;
    for (const auto* t : {&ccw, &cw, &cw, &ccw, &ccw})
        positions.insert(positions.end(), t->begin(), t->end());
    EXPECT_EQ(Kept(positions), (std::vector<uint32_t>{0, 1, 2, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(Kept({}).empty());
}

// projection x model-view, column-major: a 45 degree perspective of a
// camera 300 mm away, turned about x and y, and mirrored in x when asked.
void Camera(double out[16], bool mirrored)
{
    const double f = 1 / std::tan(22.5 * M_PI / 180), n = 1, far = 1e6;
    double P[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0, 2 * far * n / (n - far), 0};
    const double a = 0.7, b = -0.4;
    // Rotation about y by a, then about x by b, then 300 mm back.
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    double M[16] = {ca, sb * sa, -cb * sa, 0, 0, cb, sb, 0, sa, -sb * ca, cb * ca, 0, 0, 0, -300, 1};
    if (mirrored)
        for (int r = 0; r < 3; ++r)
            M[r] = -M[r];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += P[4 * k + r] * M[4 * c + k];
            out[4 * c + r] = s;
        }
}

// Where the camera stands in model coordinates, from the same rotation.
void Eye(double eye[3], bool mirrored)
{
    const double a = 0.7, b = -0.4;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // The model-view's rotation R (columns above); the eye is R^T (0, 0, 300).
    const double R[9] = {ca, sb * sa, -cb * sa, 0, cb, sb, sa, -sb * ca, cb * ca};
    for (int c = 0; c < 3; ++c)
        eye[c] = R[3 * c + 2] * 300;
    if (mirrored)
        eye[0] = -eye[0];
}

TEST(FaceCullingTest, AgreesWithTheSideOfEachFaceTheCameraIsOnUnderPerspectiveAndMirroring)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-60, 60), edge(-8, 8);
    for (bool mirrored : {false, true}) {
        double clip[16], eye[3];
        Camera(clip, mirrored);
        Eye(eye, mirrored);
        size_t dropped = 0, checked = 0;
        for (int i = 0; i < 2000; ++i) {
            const float ax = at(random), ay = at(random), az = at(random);
            const std::vector<float> t = {ax, ay, az, ax + edge(random), ay + edge(random), az + edge(random),
                                          ax + edge(random), ay + edge(random), az + edge(random)};
            const double ux = t[3] - ax, uy = t[4] - ay, uz = t[5] - az, vx = t[6] - ax, vy = t[7] - ay,
                         vz = t[8] - az;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            const double ex = eye[0] - ax, ey = eye[1] - ay, ez = eye[2] - az;
            const double cosine = (nx * ex + ny * ey + nz * ez) / (nl * std::sqrt(ex * ex + ey * ey + ez * ez));
            if (!(std::abs(cosine) > 0.05))
                continue;  // nearly edge-on: either answer may be right
            // Seen in a mirror, the faces in front wind the other way round.
            const bool front = mirrored ? cosine < 0 : cosine > 0;
            const bool kept = !Kept(t, clip).empty();
            EXPECT_EQ(kept, front) << "triangle " << i << (mirrored ? " mirrored" : "");
            dropped += !kept;
            ++checked;
        }
        EXPECT_GT(checked, 1500u);
        EXPECT_GT(dropped, checked / 3) << "about half the faces face away";
    }
}

}  // namespace
