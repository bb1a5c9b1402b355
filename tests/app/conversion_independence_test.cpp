// A conversion in the window gives what the head-less run gives for the same
// model and settings, whatever the window converted before.
#include <gtest/gtest.h>

#include <string>

#include "HeadlessRun.h"
#include "app/AppController.h"
#include "common/Diagnostics.h"

namespace {

using ConversionIndependence = HeadlessRun;

TEST_F(ConversionIndependence, WindowAfterAnotherModelMatchesTheHeadlessRun)
{
    // A taller, wider model first: its last layer height and feed rate are
    // what a later conversion must not inherit.
    const std::string tower = dir + "/tower.stl";
    ASSERT_TRUE(WriteTestFile(tower, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(40, 8, 9)))));
    ASSERT_EQ(Run("-t -i box.stl -o headless.gcode"), 0) << Stderr();
    const std::string headless = ReadText(dir + "/headless.gcode");
    ASSERT_FALSE(headless.empty());

    DiagCapture quiet;
    AppController c;
    ASSERT_TRUE(c.ReadStl(box, true));
    ASSERT_TRUE(c.ConvertToGCode());
    EXPECT_EQ(c.console.result.Ref(), headless) << "a first conversion in a fresh window";

    for (const std::string& before : {tower, box}) {
        SCOPED_TRACE("after converting " + before);
        ASSERT_TRUE(c.ReadStl(before, true));
        ASSERT_TRUE(c.ConvertToGCode());
        ASSERT_TRUE(c.ReadStl(box, true));
        ASSERT_TRUE(c.ConvertToGCode());
        const std::string& window = c.console.result.Ref();
        EXPECT_EQ(window, headless);
        // The first layer's feed line and the first print move's feed line
        // were what went missing.
        EXPECT_NE(window.find("\nG1 F70\nG1 Z0.2 E0 F70\n"), std::string::npos);
    }
}

}  // namespace
