#include <cstdio>
#include <cstring>
#include <string>

#include "common/Diagnostics.h"
#include "slicer/CuttingPlane.h"
#include "slicer/SegmentTopology.h"

namespace {

// A stream's default float form at 8 significant digits, with the program's
// three-digit exponent, so the numbers in a dump can be matched to the mesh.
void AppendPrecise(std::string& out, double value)
{
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%.8g", value);
    if (n <= 0) return;
    char* e = static_cast<char*>(std::memchr(buf, 'e', size_t(n)));
    if (e != nullptr) {
        char* digits = e + 2;
        size_t count = size_t(buf + n - digits);
        if (count < 3) {
            size_t pad = 3 - count;
            std::memmove(digits + pad, digits, count + 1);
            std::memset(digits, '0', pad);
            n += int(pad);
        }
    }
    out.append(buf, size_t(n));
}

}  // namespace

// The whole topology of the plane, written when linking runs into a vertex
// with no way on: every vertex with its balance, every segment, and where each
// vertex leads. Built as one text so it reaches the output in one piece.
void CuttingPlane::DumpDeadEnd(float z, int v) const
{
    const VertexBalance balance(*this);
    const OutgoingSegments outgoing(*this);
    const std::string nv = std::to_string(vertices.size());

    std::string out;
    out += "\r\npolygon was cut at z ";
    AppendPrecise(out, z);
    out += " LinkSegments at vertex " + std::to_string(v);

    out += "\n " + nv + " vertices:\nvtx\tpos x\tpos y\trefs\n";
    for (size_t j = 0; j < vertices.size(); ++j) {
        out += std::to_string(j) + "\t";
        AppendPrecise(out, vertices[j].x);
        out += "\t";
        AppendPrecise(out, vertices[j].y);
        out += "\t" + std::to_string(balance.refs[j]) + " pol " + std::to_string(balance.net[j]);
        if (balance.refs[j] % 2 != 0) out += " odd, dangling vertex\n";
        out += "\n";
    }

    out += "\n " + std::to_string(lines.size()) + " lines:\nline\tstart vtx\tend vtx\n";
    for (size_t j = 0; j < lines.size(); ++j) {
        // Marks the line whose number is that of the stuck vertex.
        if (int(j) == v) out += "problem line:\n";
        out += std::to_string(j) + "\t" + std::to_string(lines[j].start) + "\t" +
               std::to_string(lines[j].end) + "\n";
    }

    out += "\n " + nv + " vertices:\nvtx\tpos x\tpos y\tlinked to\n";
    for (size_t j = 0; j < vertices.size(); ++j) {
        if (int(j) == v) out += "problem vertex:\n";
        out += std::to_string(j) + "\t";
        AppendPrecise(out, vertices[j].x);
        out += "\t";
        AppendPrecise(out, vertices[j].y);
        out += "\t";
        const uint32_t count = outgoing.Count(int(j));
        const int* segs = outgoing.Begin(int(j));
        if (count == 0) {
            out += "nothing - error !\n";
        } else if (count == 1) {
            out += "neighbour: " + std::to_string(segs[0]);
        } else {
            out += "Unusual - multiple: \n";
            for (uint32_t k = 0; k < count; ++k) out += std::to_string(segs[k]) + " ";
            out += " ( " + std::to_string(count) + " other vertices )";
        }
        out += "\n";
    }
    DiagWrite(out);
}
