/*
 * Assembles a frame as a list of drawings, each paired with a transform. Build hashes the models,
 * then runs AddProject once before and once after the program's drawing. Meshes, previews, cut
 * faces and the program come from caches keyed by the inputs they depend on, so a builder runs
 * only when no kept drawing matches; the grid and boxes are made anew each time. Scene items hold
 * plain pointers into the caches and the scene's own deque, which is why the caches are swept only
 * after the last item is added.
 */
#include "ui/draw/SceneDrawing.h"

#include <algorithm>
#include <cstring>

namespace {

// Lines every 10 mm of the largest volume a settings file may give (100 m).
constexpr long kMaxGridLines = 10001;

Matrix4f Translation(const Vector3f& t)
{
    Matrix4f m;
    m.setTranslation(t);
    return m;
}

}  // namespace

DrawList BuildGrid(const Vector3f& volume)
{
    DrawList list;
    DrawBatch grid;
    grid.primitive = DrawBatch::Lines;
    grid.color = {0.5f, 0.5f, 0.5f, 1};
    // Counted in whole lines: a float stepped by 10 stops moving past 2^27.
    for (long k = 0; k < kMaxGridLines && float(k * 10) < volume.x; ++k) {
        const float x = float(k * 10);
        grid.Add({x, 0, 0});
        grid.Add({x, volume.y, 0});
    }
    // The loop stops short of the far edge, so the edge gets its own line: a width of 205 gives 0
    // to 200 and then 205, while 200 gives 0 to 190 and then 200, with no line doubled.
    grid.Add({volume.x, 0, 0});
    grid.Add({volume.x, volume.y, 0});
    for (long k = 0; k < kMaxGridLines && float(k * 10) < volume.y; ++k) {
        const float y = float(k * 10);
        grid.Add({0, y, 0});
        grid.Add({volume.x, y, 0});
    }
    grid.Add({0, volume.y, 0});
    grid.Add({volume.x, volume.y, 0});
    list.Add(std::move(grid));
    return list;
}

// Model placement, the volume test and the view's centring all use this offset, so a change here
// moves them together.
Vector3f ViewPrintOffset(const DrawSettings& s)
{
    Vector3f offset = s.PrintMargin;
    if (s.RaftEnable) {
        offset.x += s.RaftSize;
        offset.y += s.RaftSize;
    }
    return offset;
}

size_t Scene::VertexCount() const
{
    size_t n = 0;
    for (const Item& item : items)
        n += item.list->VertexCount();
    return n;
}

bool SceneDrawer::ModelKey::operator==(const ModelKey& o) const
{
    // The values are compared as bytes: a NaN equals itself and does not force a rebuild every
    // frame, while 0 and -0 count as different.
    return model == o.model && style == o.style && polygons == o.polygons && wireframe == o.wireframe &&
           shaded == o.shaded && normals == o.normals && endpoints == o.endpoints &&
           std::memcmp(values, o.values, sizeof values) == 0;
}

SceneDrawer::ModelKey SceneDrawer::KeyOf(uint64_t hash, const DrawSettings& s, const ModelStyle& style) const
{
    ModelKey k{};
    k.model = hash;
    k.style = style;
    k.polygons = s.DisplayPolygons;
    k.wireframe = s.DisplayWireframe;
    k.shaded = s.DisplayWireframeShaded;
    k.normals = s.DisplayNormals;
    k.endpoints = s.DisplayEndpoints;
    // Whatever setting BuildModelDrawing reads has to be in the key, or a change to it would leave
    // the old drawing on screen. The array size must follow kModelValues: a shorter list would be
    // filled up with zeros without an error.
    const float values[kModelValues] = {
        s.PolygonHue,   s.PolygonSat,   s.PolygonVal,   s.WireframeHue, s.WireframeSat,
        s.WireframeVal, s.NormalsHue,   s.NormalsSat,   s.NormalsVal,   s.EndpointsHue,
        s.EndpointsSat, s.EndpointsVal, s.Highlight,    s.NormalsLength, s.EndPointSize};
    std::memcpy(k.values, values, sizeof values);
    return k;
}

void SceneDrawer::Clear()
{
    m_models.Clear();
    m_previews.Clear();
    m_program.Clear();
    m_programDrawing = GCodeDrawing();
}

bool SceneDrawer::OutsideKey::operator==(const OutsideKey& o) const
{
    // The placement belongs to the key because the cut is made in bed coordinates: moving a model
    // changes what sticks out even though its mesh is the same.
    return hash == o.hash && std::equal(placement.m, placement.m + 16, o.placement.m) && volume == o.volume;
}

bool ProjectLeavesVolume(const ProcessController& process, const DrawSettings& settings)
{
    if (process.rfo.objects.empty())
        return false;
    const Vector3f offset = ViewPrintOffset(settings);
    const Vector3f low = process.Min + offset, high = process.Max + offset;
    const Vector3f& v = settings.m_fVolume;
    // Absorbs rounding at the walls: with a width of 200, a model ending at 200.0005 is inside and
    // one ending at 200.002 is outside. A box whose Max.x lies below its Min.x counts as empty and
    // never as outside.
    constexpr float kSlack = 0.001f;
    return high.x >= low.x && (low.x < -kSlack || low.y < -kSlack || low.z < -kSlack || high.x > v.x + kSlack ||
                               high.y > v.y + kSlack || high.z > v.z + kSlack);
}

void SceneDrawer::AddProject(const ProcessController& process, const DrawSettings& settings,
                             const RFO_File* selected, const ModelStyle& style, const Matrix4f& bed,
                             const std::vector<uint64_t>& hashes, bool firstPass)
{
    // Counts files in the same nested order in which Build filled the hashes; if the two loops
    // differed, a model would be looked up under another's hash.
    size_t k = 0;
    for (const RFO_Object& object : process.rfo.objects)
        for (const RFO_File& file : object.files) {
            const uint64_t hash = hashes[k++];
            const StlModel& model = file.stl;
            ModelStyle own = style;
            // Matched by address, so the selected pointer must refer to a file inside this
            // project. The flag is part of the key, which keeps highlighted and plain meshes
            // apart.
            own.highlighted = firstPass && &file == selected;
            const Matrix4f T = bed * process.FileTransform(object, file);
            const DrawList& mesh = m_models.Get(KeyOf(hash, settings, own), [&] {
                return BuildModelDrawing(model, settings, own);
            });
            m_scene.items.push_back({&mesh, T});
            // Each pass would draw the preview with the depth test off, and the
            // second pass draws over the first: the preview of the second
            // alone gives the same picture at half the cost.
            if (settings.DisplayCuttingPlane && !firstPass) {
                const DrawList& preview = m_previews.Get(PreviewKeyOf(hash, settings), [&] {
                    return BuildLayerPreview(model, settings);
                });
                m_scene.items.push_back({&preview, T});
            }
            // A model that reaches beyond the build volume shows where, in the
            // warning colour (only while the project's box leaves the volume).
            if (firstPass && ProjectLeavesVolume(process, settings)) {
                const DrawList& outside = m_outside.Get(OutsideKey{hash, T, settings.m_fVolume}, [&] {
                    return BuildOutsideVolumeDrawing(model, T, settings.m_fVolume);
                });
                // The cut faces already stand in bed coordinates, hence the identity instead of T.
                // The test above is for the whole project, so a model that lies inside can still
                // get here with an empty drawing.
                if (!outside.batches.empty())
                    m_scene.items.push_back({&outside, Matrix4f()});
            }
            if (settings.DisplayBBox) {
                // A deque keeps its elements in place on push_back, so pointers to boxes added
                // earlier stay valid.
                m_scene.owned.push_back(BuildModelBox(model));
                m_scene.items.push_back({&m_scene.owned.back(), T});
            }
        }
}

const Scene& SceneDrawer::Build(const ProcessController& process, const RFO_File* selected)
{
    const DrawSettings settings(process);
    m_scene.items.clear();
    m_scene.owned.clear();
    m_scene.owned.push_back(BuildGrid(settings.m_fVolume));
    m_scene.items.push_back({&m_scene.owned.back(), Matrix4f()});

    // The models stand where the conversion cuts them: at the print offset,
    // moved by their project, object and file transforms.
    const Matrix4f bed = Translation(ViewPrintOffset(settings));
    // Hashing visits every triangle, so it is done once per frame and shared by both passes.
    std::vector<uint64_t> hashes;
    for (const RFO_Object& object : process.rfo.objects)
        for (const RFO_File& file : object.files)
            hashes.push_back(ModelHash(file.stl));

    AddProject(process, settings, selected, ModelStyle{1.0f, false, 0.5f}, bed, hashes, true);

    m_programChanged = false;
    if (settings.DisplayGCode) {
        // A hit leaves the build count as it was, so a higher count afterwards means the program
        // was walked in this frame.
        const size_t before = m_program.Builds();
        const DrawList& program = m_program.Get(::KeyOf(process.gcode, settings), [&] {
            GCodeDrawing drawing = BuildGCodeDrawing(process.gcode, settings);
            // Only the range and length are copied, since the list itself moves into the cache; on
            // a hit they keep the values of the last walk.
            m_programDrawing.pathLength = drawing.pathLength;
            m_programDrawing.first = drawing.first;
            m_programDrawing.end = drawing.end;
            return std::move(drawing.list);
        });
        m_programChanged = m_program.Builds() != before;
        m_scene.items.push_back({&program, Matrix4f()});
    }

    // The opposite offsets push the opaque faces back and pull these forward, so that the two
    // coincident surfaces do not fight in the depth test.
    AddProject(process, settings, selected, ModelStyle{settings.PolygonOpasity, false, -0.5f}, bed, hashes, false);

    if (settings.DisplayBBox) {
        // The project's box already includes the object and file transforms, so it takes the bed
        // offset alone.
        m_scene.owned.push_back(BoxDrawing(process.Min, process.Max));
        m_scene.items.push_back({&m_scene.owned.back(), bed});
    }

    m_models.Sweep();
    m_previews.Sweep();
    m_program.Sweep();
    m_outside.Sweep();
    return m_scene;
}
