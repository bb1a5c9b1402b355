// How fast STL files read, against the time it takes only to read their bytes.
//
//   stl_read_bench [FACETS]     (default 1,000,000)
//
// Generates a closed height-field mesh of about FACETS facets, writes it as a
// binary and as an ASCII STL into /tmp, and prints the median of five runs of
// each step with two ratios: binary read / raw byte read, ASCII read / binary read.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "geometry/StlModel.h"

namespace {

// Gives the floor that both STL reads are compared with: the file passes through one reused 1 MiB
// buffer and its contents are dropped. A file that can't be opened counts as 0 bytes.
size_t ReadBytes(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::vector<char> buf(1 << 20);
    size_t total = 0, n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        total += n;
    std::fclose(f);
    return total;
}

// Builds an n by n grid of cells with two triangles each, so the result has 2n² facets, at or just
// under the request once it is large enough. The default 1,000,000 gives n = 707 and 999,698
// facets; the lower limit of n = 2 turns even a request for 0 into 8.
std::vector<Triangle> Terrain(size_t facets)
{
    const int n = std::max(2, static_cast<int>(std::sqrt(facets / 2.0)));
    // Heights depend on the grid indices alone, so neighbouring cells compute identical
    // coordinates for the corners they share.
    auto h = [](int i, int j) { return 5 + 2 * std::sin(i * 0.05f) * std::cos(j * 0.07f); };
    std::vector<Triangle> out;
    out.reserve(static_cast<size_t>(2 * n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            Vector3f a(i * 0.1f, j * 0.1f, h(i, j)), b((i + 1) * 0.1f, j * 0.1f, h(i + 1, j));
            Vector3f c((i + 1) * 0.1f, (j + 1) * 0.1f, h(i + 1, j + 1)), d(i * 0.1f, (j + 1) * 0.1f, h(i, j + 1));
            // Both triangles share the diagonal a-c and run counter-clockwise seen from above,
            // matching the upward normal. That normal is a constant, not derived from the slope.
            out.emplace_back(Vector3f(0, 0, 1), a, b, c);
            out.emplace_back(Vector3f(0, 0, 1), a, c, d);
        }
    return out;
}

void WriteBinary(const std::string& path, const std::vector<Triangle>& facets)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    char header[80] = {};
    std::fwrite(header, 1, 80, f);
    uint32_t n = static_cast<uint32_t>(facets.size());
    std::fwrite(&n, 4, 1, f);
    // Each facet takes 50 bytes: twelve 4-byte floats and a 2-byte attribute. Writing field by
    // field keeps any padding in Triangle out of the file.
    for (const Triangle& t : facets) {
        std::fwrite(&t.N, 4, 3, f);
        std::fwrite(&t.V1, 4, 3, f);
        std::fwrite(&t.V2, 4, 3, f);
        std::fwrite(&t.V3, 4, 3, f);
        uint16_t attr = 0;
        std::fwrite(&attr, 2, 1, f);
    }
    std::fclose(f);
}

void WriteAscii(const std::string& path, const std::vector<Triangle>& facets)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "solid bench\n");
    for (const Triangle& t : facets) {
        // %e keeps six digits after the point, so the ASCII coordinates are rounded where the
        // binary file holds the exact floats.
        std::fprintf(f, "  facet normal %e %e %e\n    outer loop\n", t.N.x, t.N.y, t.N.z);
        for (const Vector3f* v : {&t.V1, &t.V2, &t.V3})
            std::fprintf(f, "      vertex %e %e %e\n", v->x, v->y, v->z);
        std::fprintf(f, "    endloop\n  endfacet\n");
    }
    std::fprintf(f, "endsolid bench\n");
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that isn't a number parses as 0, which Terrain raises to its smallest grid.
    const size_t facets = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const std::string bin = "/tmp/corvane_bench_binary.stl", asc = "/tmp/corvane_bench_ascii.stl";
    const std::vector<Triangle> mesh = Terrain(facets);
    WriteBinary(bin, mesh);
    WriteAscii(asc, mesh);

    size_t count = 0;
    const double rawBin = MedianSeconds([&] { ReadBytes(bin); });
    // Each run fills a new model, so no storage carries over from the run before. The count is
    // what the reader found, not what was requested.
    const double readBin = MedianSeconds([&] { StlModel m; m.Read(bin); count = m.triangles.size(); });
    const double rawAsc = MedianSeconds([&] { ReadBytes(asc); });
    const double readAsc = MedianSeconds([&] { StlModel m; m.Read(asc); });

    std::printf("facets                     %zu\n", count);
    std::printf("binary: bytes only %.3f s, read %.3f s  -> read / bytes = %.1f\n", rawBin, readBin, readBin / rawBin);
    std::printf("ascii:  bytes only %.3f s, read %.3f s  -> read / bytes = %.1f\n", rawAsc, readAsc, readAsc / rawAsc);
    std::printf("ascii read / binary read = %.1f\n", readAsc / readBin);
    std::remove(bin.c_str());
    std::remove(asc.c_str());
    return 0;
}
