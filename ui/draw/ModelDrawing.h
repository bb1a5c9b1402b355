#pragma once
#include <cstdint>

#include "geometry/Matrix4f.h"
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

// The parts of the model's faces outside the build volume (0 to `volume` on
// each axis), cut where they cross it, in bed coordinates (`toBed` places the
// model), in the warning colour, drawn over the model's own faces. Empty when
// the model lies inside.
DrawList BuildOutsideVolumeDrawing(const StlModel& model, const Matrix4f& toBed, const Vector3f& volume);
constexpr RGBA kOutsideVolumeColour{1.0f, 0.45f, 0.0f, 1.0f};
