#pragma once
#include <cstdint>

#include "geometry/StlModel.h"
#include "ui/draw/DrawList.h"
#include "ui/draw/DrawSettings.h"

// How one pass of the view draws a model: the view draws the project twice,
// opaque with the selected file highlighted and then see-through.
struct ModelStyle {
    float opacity = 1;
    bool highlighted = false;  // polygon and wireframe hues raised by 0.5
    float offset = 0;          // polygon offset of the filled faces
    bool operator==(const ModelStyle& o) const
    {
        return opacity == o.opacity && highlighted == o.highlighted && offset == o.offset;
    }
};

// The mesh in model coordinates: lit faces, wireframe, normals and corner
// points as the display switches say (the layer preview and the box are
// separate, so their caches stay apart).
DrawList BuildModelDrawing(const StlModel& model, const DrawSettings& settings, const ModelStyle& style);
// The red box from the model's Min to its Max.
DrawList BuildModelBox(const StlModel& model);

// A hash of the mesh (every triangle and the bounds): a drawing made from a
// model stays right while its hash is unchanged.
uint64_t ModelHash(const StlModel& model);
