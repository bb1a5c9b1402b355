// Real OpenGL under a (virtual) X display: known scenes are drawn, read back
// with glReadPixels and checked pixel by pixel. Each scene is also saved as a
// PNG under artifacts/ for a person to look at.
#include <gtest/gtest.h>

#include "GlView.h"
#include "StlWriter.h"

namespace {

StlModel BoxModel(const Vector3f& lo, const Vector3f& hi)
{
    StlModel m;
    m.triangles = BoxFacets(lo, hi);
    m.Min = lo;
    m.Max = hi;
    m.Center = (lo + hi) * 0.5f;
    return m;
}

void AddModel(AppController& c, StlModel model)
{
    if (c.process.rfo.objects.empty())
        c.process.rfo.objects.emplace_back();
    RFO_File file;
    file.location = "box.stl";
    file.stl = std::move(model);
    c.process.rfo.objects[0].files.push_back(std::move(file));
    c.process.CalcBoundingBoxAndCenter();
}

class ViewGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(0, 0, 400, 300);
        view.process.DisplayGCode = false;
        view.process.Zoom = 150;  // the whole bed in sight from above
    }
    CapturingView view;
};

TEST_F(ViewGlTest, GridIsGreyAtZeroAndNothingElseIsDrawnOnAnEmptyBed)
{
    ASSERT_TRUE(view.DrawFrame());
    view.Save("grid");
    int x, y;
    // A grid line in the middle of the bed and one at its far edge.
    ASSERT_TRUE(view.Project(100, 55, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(128, 128, 128)) << view.At(x, y).r;
    ASSERT_TRUE(view.Project(55, 200, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(128, 128, 128));
    // Between the lines the bed is empty.
    ASSERT_TRUE(view.Project(105, 105, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(0, 0, 0));
    EXPECT_EQ(view.Count(128, 128, 128) + view.Count(0, 0, 0, 0), size_t(view.w()) * view.h())
        << "only grey lines on black";
}

}  // namespace
