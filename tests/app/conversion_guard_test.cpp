#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RecordingAlerts.h"
#include "ScratchFolder.h"
#include "StlWriter.h"
#include "app/AppController.h"
#include "common/Progress.h"

namespace {

// Stands in for the window's progress bar: runs "clicks" while the conversion
// lets events through, and asks to stop when told to.
class ClickingProgress : public ProgressSink {
public:
    void SetLabel(const std::string& text) override { label = text; }
    void SetMaximum(double) override {}
    void SetValue(double) override {}
    void HandlePendingEvents() override
    {
        ++eventRounds;
        if (click) {
            // Moved out and cleared before the call: a moved-from std::function has no specified
            // content, and a click that led back into this method would otherwise run a second
            // time.
            auto once = std::move(click);
            click = nullptr;
            once();
        }
    }
    // Zero means no stop at all. Otherwise the answer turns true once that many event rounds have
    // passed and stays true, because the round counter is not reset here.
    bool StopRequested() override { return stopAfterRounds > 0 && eventRounds >= stopAfterRounds; }

    std::function<void()> click;
    int stopAfterRounds = 0;
    int eventRounds = 0;
    std::string label;
};

class ConversionGuardTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        tower = Path("tower.stl");
        ASSERT_TRUE(WriteTestFile(tower, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 10)))));
        WriteText(Path("p.xml"), "<?xml version=\"1.0\"?>\n<reprap-fab-at-home-build version=\"0.1\">"
                                 "<object name=\"o\"><files><file location=\"tower.stl\"/></files></object>"
                                 "</reprap-fab-at-home-build>\n");
        WriteText(Path("p.gcode"), "G1 X1 Y1\n");
        // One layer thread: a window is then 8 layers of the tower's 25.
        c.process.conversionThreads = 1;
        c.console.progress = &progress;
        c.console.alerts = &alerts;
        ASSERT_TRUE(c.ReadStl(tower));
    }

    // The project as the tests compare it: names, files and placements.
    std::string Describe() const
    {
        // Flattens the project into one string, so a single comparison covers names, file entries,
        // the whole placement matrix and the mesh's extent in x. std::to_string writes six
        // decimals, so a smaller shift would not show.
        std::string d;
        for (const RFO_Object& o : c.process.rfo.objects) {
            d += o.name + "[";
            for (const RFO_File& f : o.files) {
                d += f.location + "|" + f.filetype + "|" + f.material + "|";
                for (float m : f.transform.transform.m) d += std::to_string(m) + ",";
                d += std::to_string(f.stl.Max.x) + ";";
            }
            d += "]";
        }
        return d;
    }

    std::string tower;
    AlertLog alerts;
    AppController c;
    ClickingProgress progress;
};

}  // namespace

TEST_F(ConversionGuardTest, EveryProjectChangeIsRefusedWhileConverting)
{
    // The emitter's position carries from one conversion into the next, so
    // compare against a second one.
    ASSERT_TRUE(c.ConvertToGCode());
    ASSERT_TRUE(c.ConvertToGCode());
    const std::string plain = c.console.result.Ref();
    const std::string before = Describe();
    c.selection = {c.process.rfo.objects[0].files[0].id};

    const struct { const char* what; std::function<void(AppController&)> run; } operations[] = {
        {"ReadStl", [&](AppController& a) { a.ReadStl(tower); }},
        {"ReadStl into a new project", [&](AppController& a) { a.ReadStl(tower, true); }},
        {"ReadRFO", [&](AppController& a) { a.ReadRFO(Path("p.xml")); }},
        {"ReadGCode", [&](AppController& a) { a.ReadGCode(Path("p.gcode")); }},
        {"NewProject", [](AppController& a) { a.NewProject(); }},
        {"NewObject", [](AppController& a) { a.NewObject(); }},
        {"DeleteSelected", [](AppController& a) { a.DeleteSelected(); }},
        {"DuplicateSelected", [](AppController& a) { a.DuplicateSelected(); }},
        {"SetSelectedPosition", [](AppController& a) { a.SetSelectedPosition("X", 50); }},
        {"RotateSelected", [](AppController& a) { a.RotateSelected(Vector3f(1, 0, 0), 0.7853982f); }},
        {"SetObjectName", [](AppController& a) { a.SetObjectName("renamed"); }},
        {"SetFileLocation", [](AppController& a) { a.SetFileLocation("x.stl"); }},
        {"SetFileType", [](AppController& a) { a.SetFileType("t"); }},
        {"SetFileMaterial", [](AppController& a) { a.SetFileMaterial("m"); }},
    };
    for (const auto& op : operations) {
        alerts.messages.clear();
        bool wasConverting = false;
        progress.click = [&] {
            wasConverting = c.IsConverting();
            op.run(c);
        };
        ASSERT_TRUE(c.ConvertToGCode()) << op.what;
        EXPECT_TRUE(wasConverting) << op.what;
        EXPECT_EQ(alerts.messages, std::vector<std::string>{"A conversion is running."}) << op.what;
        EXPECT_EQ(Describe(), before) << op.what << " changed the project";
        EXPECT_TRUE(c.console.result.Ref() == plain) << op.what << " changed the program";
        EXPECT_FALSE(c.RefusedWhileConverting()) << "after the conversion nothing is refused";
    }
}

TEST_F(ConversionGuardTest, SettingsChangedDuringAConversionApplyToTheNextOne)
{
    ASSERT_TRUE(c.ConvertToGCode());
    ASSERT_TRUE(c.ConvertToGCode());
    const std::string plain = c.console.result.Ref();
    progress.click = [&] {
        c.process.UseIncrementalEcode = false;
        c.process.FanThreshold = 1000;
    };
    ASSERT_TRUE(c.ConvertToGCode());
    EXPECT_TRUE(c.console.result.Ref() == plain) << "the running conversion kept its settings";
    ASSERT_TRUE(c.ConvertToGCode());
    EXPECT_NE(c.console.result.Ref().find("M106"), std::string::npos) << "the next one uses the new fan threshold";
    EXPECT_EQ(plain.find("M106"), std::string::npos);
}

TEST_F(ConversionGuardTest, AStopEndsAfterTheCurrentWindowAndKeepsTheProgram)
{
    c.console.result.SetText("; the user's text\n");
    ASSERT_TRUE(c.ReadGCode(Path("p.gcode")));
    const std::string text = c.console.result.Ref();
    const std::vector<Command> program = c.process.gcode.commands;

    progress.stopAfterRounds = 1;
    EXPECT_FALSE(c.ConvertToGCode());
    EXPECT_EQ(progress.eventRounds, 8) << "the whole first window of layers, and no more";
    EXPECT_EQ(progress.label, "Stopped");
    EXPECT_EQ(c.console.result.Ref(), text);
    ASSERT_EQ(c.process.gcode.commands.size(), program.size());
    EXPECT_EQ(c.process.gcode.commands[0].where, program[0].where);
    EXPECT_FALSE(c.IsConverting());

    // The stopped run left no trace in what carries between conversions: the
    // next one writes what a first one writes.
    progress.stopAfterRounds = 0;
    ASSERT_TRUE(c.ConvertToGCode());
    const std::string afterStop = c.console.result.Ref();
    AppController fresh;
    fresh.process.conversionThreads = 1;
    ASSERT_TRUE(fresh.ReadStl(tower));
    ASSERT_TRUE(fresh.ConvertToGCode());
    EXPECT_TRUE(afterStop == fresh.console.result.Ref());
}
