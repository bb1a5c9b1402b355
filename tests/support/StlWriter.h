/*
 * Builds box meshes in memory and encodes triangle lists as STL bytes, which stay in a string
 * until WriteTestFile puts them on disk. The two encoders take the same triangles, so one mesh can
 * be given in either form. No state is kept between calls.
 */
#pragma once
// Writes small meshes as STL files for tests: binary and ASCII forms of the same facets.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/Triangle.h"

// A given count is written as it stands, even if it disagrees with the facets that follow;
// UINT32_MAX means the real number.
inline std::string BinaryStl(const std::vector<Triangle>& facets, const std::string& header = "",
                             uint32_t announced = UINT32_MAX)
{
    std::string out(80, '\0');
    // A longer header is cut at 80 bytes and a shorter one keeps its zero padding, so the count
    // always starts at byte 80.
    std::memcpy(out.data(), header.data(), std::min<size_t>(header.size(), 80));
    uint32_t n = announced == UINT32_MAX ? static_cast<uint32_t>(facets.size()) : announced;
    out.append(reinterpret_cast<const char*>(&n), 4);
    for (const Triangle& t : facets) {
        const Vector3f vs[4] = {t.N, t.V1, t.V2, t.V3};
        // Each facet takes 4 * 12 + 2 = 50 bytes, so a twelve-facet box gives 84 + 600 = 684.
        // Copying 12 bytes from x relies on x, y and z being adjacent floats.
        for (const Vector3f& v : vs)
            out.append(reinterpret_cast<const char*>(&v.x), 12);
        out.append(2, '\0');
    }
    return out;
}

inline std::string AsciiStl(const std::vector<Triangle>& facets, const std::string& name = "test")
{
    std::string out = "solid " + name + "\n";
    char line[256];
    for (const Triangle& t : facets) {
        std::snprintf(line, sizeof line, "  facet normal %e %e %e\n    outer loop\n", t.N.x, t.N.y, t.N.z);
        out += line;
        for (const Vector3f* v : {&t.V1, &t.V2, &t.V3}) {
            std::snprintf(line, sizeof line, "      vertex %e %e %e\n", v->x, v->y, v->z);
            out += line;
        }
        out += "    endloop\n  endfacet\n";
    }
    out += "endsolid " + name + "\n";
    return out;
}

// An axis-aligned box from lo to hi, twelve facets wound counter-clockwise seen from outside.
inline std::vector<Triangle> BoxFacets(const Vector3f& lo, const Vector3f& hi)
{
    const Vector3f c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Corners 0 to 3 are the bottom, 4 to 7 lie above them. Each quad yields two facets in this
    // order, so facets 4 and 5 are the wall at lo.y.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Triangle> out;
    for (const auto& q : quads) {
        for (const auto& tri : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            Triangle t;
            t.V1 = c[tri[0]];
            t.V2 = c[tri[1]];
            t.V3 = c[tri[2]];
            t.N = (t.V2 - t.V1).cross(t.V3 - t.V1).getNormalized();
            out.push_back(t);
        }
    }
    return out;
}

inline bool WriteTestFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close also counts as failure.
    return std::fclose(f) == 0 && ok;
}
