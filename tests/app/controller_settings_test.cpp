// The controller operations the window reaches by name: shrink quality,
// print margin, custom buttons; and where ReadStl puts files and selection.
#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "StlWriter.h"
#include "app/AppController.h"
#include "common/Diagnostics.h"

namespace {

// A host that counts redraws and keeps the captions put on the buttons.
class RecordingHost : public ConsoleHost {
public:
    int redraws = 0;
    std::vector<std::string> shown;
    void RequestRedraw() override { ++redraws; }
    void ShowCustomButtonLabels(const Settings& s) override { shown.assign(s.CustomButtonLabels.begin(), s.CustomButtonLabels.end()); }
};

TEST(ControllerSettingsTest, ShrinkQualityByName)
{
    const std::pair<const char*, int> cases[] = {{"Fast", 0}, {"Merrow", 2}, {"Nice", 1}, {"fast", 1}, {"", 1}};
    AppController c;
    for (const auto& [name, quality] : cases) {
        c.process.ShrinkQuality = ShrinkAlgorithm(7);
        c.SetShrinkQuality(name);
        EXPECT_EQ(c.process.ShrinkQuality, ShrinkAlgorithm(quality)) << '"' << name << '"';
    }
}

TEST(ControllerSettingsTest, PrintMarginByAxisAlwaysWritesItsLineAndRedraws)
{
    RecordingHost host;
    AppController c(host);
    const Vector3f before = c.process.PrintMargin;
    struct Case {
        const char* axis;
        Vector3f expected;
    } cases[] = {{"X", {3, before.y, before.z}}, {"Y", {3, 4, before.z}}, {"Z", {3, 4, 5}}, {"W", {3, 4, 5}}, {"x", {3, 4, 5}}};
    float value = 3;
    for (const Case& k : cases) {
        DiagCapture capture;
        c.SetPrintMargin(k.axis, value);
        EXPECT_EQ(c.process.PrintMargin, k.expected) << k.axis;
        EXPECT_EQ(capture.Text(), "ModelViewController::SetPrintMargin NON-WORKING\n");
        value += 1;
    }
    EXPECT_EQ(host.redraws, 5);
}

TEST(ControllerSettingsTest, StoreCustomButtonTwentyIsTheLastEntry)
{
    RecordingHost hooks;
    AppController c(hooks);
    ASSERT_TRUE(c.StoreCustomButton(20, "G28", "Home all"));
    EXPECT_EQ(c.process.CustomButtonTexts[19], "G28");
    EXPECT_EQ(c.process.CustomButtonLabels[19], "Home all");
    ASSERT_EQ(hooks.shown.size(), 20u);
    EXPECT_EQ(hooks.shown[19], "Home all") << "the captions go onto the buttons";
    EXPECT_EQ(c.process.CustomButtonLabels[18], "Custom button19");

    hooks.shown.clear();
    EXPECT_FALSE(c.StoreCustomButton(0, "x", "y"));
    EXPECT_FALSE(c.StoreCustomButton(21, "x", "y"));
    EXPECT_TRUE(hooks.shown.empty());
    for (const std::string& t : c.process.CustomButtonTexts)
        EXPECT_NE(t, "x");
}

class ReadStlPlacementTest : public ScratchFolderTest {};

TEST_F(ReadStlPlacementTest, TwoReadsLandInTheFirstObjectAndTheSecondIsSelected)
{
    // A Linux file name may hold a backslash; the location is what follows it.
    const std::string name = Path("parts\\bracket.stl");
    ASSERT_TRUE(WriteTestFile(name, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(5, 5, 5)))));
    AppController c;
    ASSERT_TRUE(c.ReadStl(name));
    ASSERT_TRUE(c.ReadStl(name));
    ASSERT_EQ(c.process.rfo.objects.size(), 1u);
    const RFO_Object& object = c.process.rfo.objects[0];
    EXPECT_EQ(object.name, "Unnamed object");
    ASSERT_EQ(object.files.size(), 2u);
    EXPECT_EQ(object.files[1].location, "bracket.stl");
    ASSERT_FALSE(c.selection.empty());
    EXPECT_EQ(c.selection.front(), object.files[1].id);
}

}  // namespace
