#pragma once
#include <limits>
#include <vector>

#include "geometry/Vector2f.h"
#include "slicer/ClipperPaths.h"
#include "slicer/HatchLines.h"

// A stretch of one hatch line: from and to are distances along the line from
// its start (HatchLines::Start) towards its end, from < to.
struct LinePiece {
    long line;
    float from, to;
};

// The stretches of every hatch line inside region (the area inside an odd
// number of its rings), clipped exactly by the polygon-clipping library on
// the grid: by line, and along each line from its start. Stretches closer
// than 0.0001 mm are one; shorter ones are dropped.
std::vector<LinePiece> LinePiecesInside(const HatchLines& lines, const ClipperLib::Paths& region,
                                        const ClipperGrid& grid);

// Edges swept across hatch lines: each edge gives its crossing with every
// line it spans (an end point counts on the side of the line it lies beyond,
// so a line through a corner meets both edges there or neither), and along
// each line the crossings of closed rings pair up in order into the stretches
// inside an odd number of them. In double, across the lines (u, against each
// line's offset) and along them (t, from the lines' common start).
class LineCrossings {
public:
    explicit LineCrossings(const HatchLines& lines) : m_lines(lines) {}
    double Across(double x, double y) const { return (x - m_lines.center.x) * m_lines.normal.x + (y - m_lines.center.y) * m_lines.normal.y; }
    double Along(double x, double y) const { return -(x - m_lines.center.x) * m_lines.dir.x - (y - m_lines.center.y) * m_lines.dir.y + m_lines.s; }
    // Only lines first to last are crossed from now on; each line's
    // crossings are its own, so those lines come out as with all of them.
    void OnlyLines(long first, long last)
    {
        m_only[0] = first;
        m_only[1] = last;
    }
    // The lines whose offsets may lie between lo and hi (a line to spare each side).
    void LinesBetween(double lo, double hi, long& first, long& last) const;
    void AddEdge(double x0, double y0, double x1, double y1);
    // The stretches inside, by line and along each line; closer than 0.0001 mm
    // are one, shorter are dropped.
    std::vector<LinePiece> Stretches();

private:
    struct Crossing {
        long line;
        double t;
    };
    const HatchLines& m_lines;
    long m_only[2] = {0, std::numeric_limits<long>::max()};
    std::vector<Crossing> m_crossings;
};

// The same stretches found by sweeping the region's edges across the lines:
// each edge gives its crossing with every line it spans (an end point counts
// on the side of the line it lies beyond, so a line through a corner meets
// both edges there or neither), and along each line the crossings pair up in
// order. Exact pairing at the cost of the edges and their crossings alone,
// where clipping by the library costs every line against every edge beside
// it; the crossings are computed in double, so their ends may differ from the
// library's in the last bits of a float.
std::vector<LinePiece> LineStretchesInside(const HatchLines& lines, const ClipperLib::Paths& region,
                                           const ClipperGrid& grid);

// Appends the two end points of a stretch, made on the float line itself,
// start end first.
void PieceEnds(const HatchLines& lines, const LinePiece& piece, std::vector<Vector2f>& result);
