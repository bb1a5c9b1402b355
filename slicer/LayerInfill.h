#pragma once
#include <vector>

#include "geometry/Vector2f.h"
#include "slicer/ClipperPaths.h"

class CuttingPlane;

// How the inside of one layer is hatched.
struct InfillHatching {
    int layerNumber = 0;
    float spacing = 2;           // the sparse infill's line distance
    float rotation = 45;         // degrees, turned by rotationPerLayer each layer
    float rotationPerLayer = 90;
    float skinSpacing = 0.7f;    // the skin's line distance
    // Depth below the outline of the innermost printed shell's centre line:
    // no infill or skin goes further out than that.
    float shellDepth = 0.35f;
    // Whether the sparse infill must be held inside that shell: the rings the
    // fast and the Merrow shells hatch against may cross themselves or leave
    // the material where walls are thinner than the shells need.
    bool guard = false;
};

// What a layer's skin is made from: the grid every layer of the part shares,
// this layer's material on it and the material of the layers above and below
// it that must cover it (those cut like this layer may be left out, and each
// one is given once). Whatever of the inside one of them leaves uncovered is
// skin; all of it when one of them lies beyond the part.
struct LayerCover {
    const ClipperGrid* grid = nullptr;
    const ClipperLib::Paths* material = nullptr;
    std::vector<const ClipperLib::Paths*> neighbours;
    bool beyondThePart = false;
};

// The material inset by depth (less 0.04 mm, as the lines are held) with
// mitred corners: where a layer's skin may start.
ClipperLib::Paths InsideShells(const ClipperLib::Paths& material, float depth);

// Appends the layer's infill to result as point pairs. Without a cover and
// without the guard this is CalcInFill exactly. With the guard, a sparse line
// that leaves the inside of the innermost shell keeps only its stretches
// inside. With a cover, the uncovered inside is skin: hatched at skinSpacing
// in the sparse infill's direction, and the sparse lines leave it out. Sparse
// lines that nothing cuts keep their points as CalcInFill made them.
void HatchLayer(const CuttingPlane& plane, const InfillHatching& hatching, const LayerCover* cover,
                std::vector<Vector2f>& result);
