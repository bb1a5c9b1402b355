/*
 * Empties a layer for reuse and gives each cut point one index, keeping vertices and pointLookup
 * in step.
 */
#include "slicer/CuttingPlane.h"

void CuttingPlane::Clear()
{
    lines.clear();
    vertices.clear();
    polygons.clear();
    offsetPolygons.clear();
    offsetVertices.clear();
    clipInfill = false;
    // Entries left here would make AddVertex return indices into the emptied vertices.
    pointLookup.Clear();
}

void CuttingPlane::ClearShrink()
{
    offsetPolygons.clear();
    offsetVertices.clear();
    clipInfill = false;
}

int CuttingPlane::AddVertex(const Vector2f& p)
{
    int known = pointLookup.Find(p);
    if (known >= 0) return known;
    int index = static_cast<int>(vertices.size());
    vertices.push_back(p);
    pointLookup.Insert(p, index);
    return index;
}
