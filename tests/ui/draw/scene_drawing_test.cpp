/*
 * Checks the bed grid and the whole scene assembled from a project: where each item stands, in
 * which order, and when its drawing is built again. The fixture holds two files with identical
 * meshes and a program of one command. One SceneDrawer serves all builds in a test, and its build
 * counters show whether an earlier drawing was used again.
 */
#include <gtest/gtest.h>

#include "DrawingChecks.h"
#include "ui/draw/SceneDrawing.h"

namespace {

TEST(GridTest, LinesEveryTenMillimetresAndAtTheFarEdges)
{
    struct Case {
        Vector3f volume;
        // A width of 200 gives lines at 0, 10 and so on to 200, which is 21. A width of 205 adds
        // one at the far edge, giving 22, and a width of 5 has only its two edges.
        size_t lines;
    } cases[] = {{{200, 200, 140}, 21 + 21}, {{205, 100, 10}, 22 + 11}, {{5, 5, 5}, 2 + 2}};
    for (const Case& c : cases) {
        const DrawList list = BuildGrid(c.volume);
        const DrawBatch& grid = list.batches.at(0);
        EXPECT_EQ(grid.VertexCount(), 2 * c.lines) << c.volume.x;
        EXPECT_TRUE(ColourIs(grid.color, {0.5f, 0.5f, 0.5f, 1}));
        for (size_t i = 0; i < grid.VertexCount(); ++i) {
            EXPECT_EQ(grid.Position(i).z, 0);
            EXPECT_LE(grid.Position(i).x, c.volume.x);
            EXPECT_LE(grid.Position(i).y, c.volume.y);
        }
    }
}

class SceneDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        process.rfo.objects.emplace_back();
        for (int i = 0; i < 2; ++i) {
            RFO_File file;
            file.stl = BoxModel({0, 0, 0}, {10, 10, 4});
            // The second file stands 20 mm along x while its mesh stays the same, so only the
            // transform tells the two apart.
            file.transform.transform.setTranslation({20.0f * i, 0, 0});
            process.rfo.objects[0].files.push_back(std::move(file));
        }
        // The project's bounds depend on the files and their transforms, so this has to follow the
        // loop.
        process.CalcBoundingBoxAndCenter();
        process.gcode.commands = {Command(CommandKind::LinearMove, Vector3f(5, 5, 0.2f), 1500, 1)};
    }
    ProcessController process;
    SceneDrawer drawer;
};

TEST_F(SceneDrawingTest, ModelsStandWhereTheyAreCutAndOnlyTheSelectedOneIsHighlighted)
{
    process.RaftEnable = true;
    const RFO_File* second = &process.rfo.objects[0].files[1];
    const Scene& scene = drawer.Build(process, second);
    // Grid, two models, program, two models.
    ASSERT_EQ(scene.items.size(), 6u);
    EXPECT_EQ(scene.items[0].transform, Matrix4f());
    EXPECT_EQ(scene.items[3].transform, Matrix4f()) << "the program is drawn in bed coordinates";
    const float raft = process.RaftSize;
    // The file's own 20 mm is added to the print margin and, as the raft is on, to the raft size
    // in x and y but not in z.
    EXPECT_EQ(scene.items[2].transform.getTranslation(),
              Vector3f(20 + process.PrintMargin.x + raft, process.PrintMargin.y + raft, process.PrintMargin.z));
    // Items 1 and 2 are the first pass over the models, 4 and 5 the second, in the same file
    // order.
    const auto diffuse = [&](size_t item) { return scene.items[item].list->batches.at(0).material.diffuse; };
    EXPECT_FALSE(SameColour(diffuse(1), diffuse(2), 0.05f)) << "the selected file is highlighted";
    EXPECT_EQ(diffuse(2).a, 1.0f);
    EXPECT_TRUE(SameColour(diffuse(4), diffuse(5))) << "the see-through pass highlights nothing";
    EXPECT_EQ(diffuse(4).a, process.PolygonOpasity);
    EXPECT_EQ(scene.items[4].list->batches[0].offset, -0.5f);

    process.DisplayBBox = true;
    process.DisplayGCode = false;
    const Scene& boxed = drawer.Build(process, nullptr);
    // The grid, then two models with a box each in both passes, then the project's box: 1 + 4 + 4
    // + 1 = 10. The program is switched off and adds nothing.
    ASSERT_EQ(boxed.items.size(), 1u + 4 + 4 + 1) << "each model with its box, then the project's box";
    const DrawBatch& projectBox = boxed.items.back().list->batches.at(0);
    EXPECT_EQ(projectBox.Position(0), process.Min);
}

TEST_F(SceneDrawingTest, AnUnchangedRedrawSlicesNothingAndWalksNothing)
{
    process.DisplayCuttingPlane = true;
    process.DisplayAllLayers = true;
    drawer.Build(process, nullptr);
    EXPECT_EQ(drawer.PreviewBuilds(), 1u) << "the two files hold the same mesh: one preview serves both";
    // The files share one drawing within a pass, but the passes differ in opacity and offset, so
    // they cannot share with each other.
    EXPECT_EQ(drawer.ModelBuilds(), 2u) << "one per pass";
    EXPECT_EQ(drawer.ProgramBuilds(), 1u);
    EXPECT_TRUE(drawer.ProgramChanged());
    // This count is the baseline for showing later that a different infill distance really changes
    // the drawing.
    const size_t vertices = drawer.Build(process, nullptr).VertexCount();
    drawer.Build(process, nullptr);
    EXPECT_EQ(drawer.PreviewBuilds(), 1u);
    EXPECT_EQ(drawer.ModelBuilds(), 2u);
    EXPECT_EQ(drawer.ProgramBuilds(), 1u);
    EXPECT_FALSE(drawer.ProgramChanged());

    // Each input of a drawing makes it anew, and only that drawing.
    process.InfillDistance = 3;
    const size_t withOtherInfill = drawer.Build(process, nullptr).VertexCount();
    EXPECT_EQ(drawer.PreviewBuilds(), 2u);
    EXPECT_EQ(drawer.ModelBuilds(), 2u);
    EXPECT_NE(withOtherInfill, vertices);

    process.rfo.objects[0].files[0].stl.RotateObject({0, 0, 1}, 0.5f);
    drawer.Build(process, nullptr);
    EXPECT_EQ(drawer.PreviewBuilds(), 3u) << "the turned mesh is sliced again, the other is kept";
    // Only the turned mesh needs new drawings, one for each pass, which takes the count from 2 to
    // 4.
    EXPECT_EQ(drawer.ModelBuilds(), 4u);

    process.gcode.commands[0].where.x = 6;
    drawer.Build(process, nullptr);
    EXPECT_EQ(drawer.ProgramBuilds(), 2u);
    EXPECT_TRUE(drawer.ProgramChanged());
    process.GCodeDrawEnd = 0.5f;
    drawer.Build(process, nullptr);
    EXPECT_EQ(drawer.ProgramBuilds(), 3u);
    // Half of a single command is 0.5, which is cut down to 0, so the range is empty; it still
    // counts as a new build.
    EXPECT_EQ(drawer.Program().end, 0u);
}

}  // namespace
