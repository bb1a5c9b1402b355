// Writes the bundled sample model: a 50 x 30 x 6 mm mounting plate with rounded
// corners and a 12 mm hole through its middle, as a binary STL.
//
//   make_sample_model OUT.stl
//
// The outline is a superellipse (a rectangle with soft corners) and the hole a
// circle, both sampled at the same parameter steps, so the ring between them
// splits into quads without any polygon triangulation.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
struct P3 {
    float x, y, z;
};

struct Facet {
    P3 a, b, c;
};

P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

void Quad(std::vector<Facet>& out, P3 a, P3 b, P3 c, P3 d)
{
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_model OUT.stl\n");
        return 1;
    }
    const int steps = 96;
    const float halfX = 25, halfY = 15, height = 6, holeRadius = 6, power = 4;
    const float centerX = halfX, centerY = halfY;  // the plate starts at the origin

    std::vector<P3> outer, inner;
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * M_PI * i / steps;
        const double c = std::cos(t), s = std::sin(t);
        const double ex = std::copysign(std::pow(std::fabs(c), 2 / power), c);
        const double ey = std::copysign(std::pow(std::fabs(s), 2 / power), s);
        outer.push_back({float(centerX + halfX * ex), float(centerY + halfY * ey), 0});
        inner.push_back({float(centerX + holeRadius * c), float(centerY + holeRadius * s), 0});
    }

    std::vector<Facet> facets;
    auto at = [&](const std::vector<P3>& ring, int i, float z) {
        P3 p = ring[static_cast<size_t>(i % steps)];
        p.z = z;
        return p;
    };
    for (int i = 0; i < steps; ++i) {
        const int j = i + 1;
        // Counter-clockwise seen from outside the solid everywhere.
        Quad(facets, at(outer, i, height), at(outer, j, height), at(inner, j, height), at(inner, i, height));
        Quad(facets, at(outer, j, 0), at(outer, i, 0), at(inner, i, 0), at(inner, j, 0));
        Quad(facets, at(outer, i, 0), at(outer, j, 0), at(outer, j, height), at(outer, i, height));
        Quad(facets, at(inner, j, 0), at(inner, i, 0), at(inner, i, height), at(inner, j, height));
    }

    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    char header[80] = "Corvane sample: mounting plate 50 x 30 x 6 mm with a 12 mm hole";
    std::fwrite(header, 1, 80, f);
    const uint32_t count = static_cast<uint32_t>(facets.size());
    std::fwrite(&count, 4, 1, f);
    for (const Facet& t : facets) {
        P3 n = Cross(Sub(t.b, t.a), Sub(t.c, t.a));
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x / len, n.y / len, n.z / len};
        const uint16_t attributes = 0;
        std::fwrite(&n, 4, 3, f);
        std::fwrite(&t.a, 4, 3, f);
        std::fwrite(&t.b, 4, 3, f);
        std::fwrite(&t.c, 4, 3, f);
        std::fwrite(&attributes, 2, 1, f);
    }
    const bool ok = std::fclose(f) == 0;
    std::printf("%s: %u facets\n", argv[1], count);
    return ok ? 0 : 1;
}
