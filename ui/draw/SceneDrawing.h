#pragma once
#include <deque>
#include <string>
#include <vector>

#include "geometry/RFO.h"
#include "process/ProcessController.h"
#include "ui/draw/DrawCache.h"
#include "ui/draw/GCodeDrawing.h"
#include "ui/draw/LayerPreview.h"
#include "ui/draw/ModelDrawing.h"

// The platform grid: grey lines at z 0 every 10 mm and at the far edges of the
// build volume.
DrawList BuildGrid(const Vector3f& volume);

// Where the project stands on the bed: the print margin, plus the raft's
// border in x and y while the raft is on.
Vector3f ViewPrintOffset(const DrawSettings& settings);
// The project's box, placed on the bed, reaches outside the build volume.
bool ProjectLeavesVolume(const ProcessController& process, const DrawSettings& settings);

// One frame of the view in drawing order: each item is a drawing and the
// transform it is drawn under.
struct Scene {
    struct Item {
        const DrawList* list;
        Matrix4f transform;
    };
    std::vector<Item> items;
    std::deque<DrawList> owned;  // drawings made for this frame only

    size_t VertexCount() const;
};

// Builds the frames of the view: the grid, the project opaque with the
// selected file highlighted, the program, the project again see-through, and
// the project's box. Model, preview and program drawings are kept between
// frames while what they were made from is unchanged, so a redraw with
// nothing changed neither slices nor walks the program again.
class SceneDrawer {
public:
    // `selected` is the file whose tree node is selected, or null. The scene
    // refers to drawings of this drawer: it is valid until the next Build.
    const Scene& Build(const ProcessController& process, const RFO_File* selected);

    // Walks of the program, meshes turned into arrays, previews sliced: the
    // work done since the drawer was made.
    size_t ProgramBuilds() const { return m_program.Builds(); }
    size_t ModelBuilds() const { return m_models.Builds(); }
    size_t PreviewBuilds() const { return m_previews.Builds(); }
    // The range and path length of the program's drawing as last built.
    const GCodeDrawing& Program() const { return m_programDrawing; }
    // True when the last Build made the program's drawing anew.
    bool ProgramChanged() const { return m_programChanged; }
    // Forgets every kept drawing.
    void Clear();

private:
    static constexpr int kModelValues = 15;
    struct ModelKey {
        uint64_t model;
        ModelStyle style;
        bool polygons, wireframe, shaded, normals, endpoints;
        float values[kModelValues];  // colours, normal length, point size
        bool operator==(const ModelKey& o) const;
    };
    ModelKey KeyOf(uint64_t hash, const DrawSettings& s, const ModelStyle& style) const;
    void AddProject(const ProcessController& process, const DrawSettings& settings, const RFO_File* selected,
                    const ModelStyle& style, const Matrix4f& bed, const std::vector<uint64_t>& hashes,
                    bool firstPass);

    Scene m_scene;
    DrawCache<ModelKey> m_models;
    DrawCache<PreviewKey> m_previews;
    DrawCache<GCodeDrawingKey> m_program;
    // What of each placed model lies outside the build volume.
    struct OutsideKey {
        uint64_t hash;
        Matrix4f placement;
        Vector3f volume;
        bool operator==(const OutsideKey& o) const;
    };
    DrawCache<OutsideKey> m_outside;
    GCodeDrawing m_programDrawing;
    bool m_programChanged = false;
};
