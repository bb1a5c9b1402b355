/*
 * Drives an AppController through loading models, projects and G-code, converting, and editing by
 * selection, and checks the state this leaves in its public process, console and selection
 * members. The fixture writes box.stl, a 10 x 10 x 2 box, into the scratch folder before each
 * test, so exact bounds, offsets and triangle counts can be expected. Failed calls matter as much
 * as successful ones: a read that returns false has to leave the earlier project or program in
 * place. Within a test the steps build on each other, so moving one changes what the later ones
 * expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "ScratchFolder.h"
#include "RecordingAlerts.h"
#include "StlWriter.h"
#include "app/AppController.h"
#include "common/Diagnostics.h"

namespace {

class AppControllerTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the path below is built from its dir.
        ScratchFolderTest::SetUp();
        box = dir + "/box.stl";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // model.
        ASSERT_TRUE(WriteTestFile(box, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 2)))));
    }
    std::string box;
};

TEST_F(AppControllerTest, ReadStlFillsTheFirstObject)
{
    AppController c;
    ASSERT_TRUE(c.ReadStl(box));
    // Reading the same file again adds a second entry to the same object; it neither replaces the
    // first nor opens a new object.
    ASSERT_TRUE(c.ReadStl(box));
    ASSERT_EQ(c.process.rfo.objects.size(), 1u);
    EXPECT_EQ(c.process.rfo.objects[0].name, "Unnamed object");
    ASSERT_EQ(c.process.rfo.objects[0].files.size(), 2u);
    EXPECT_EQ(c.process.rfo.objects[0].files[0].location, "box.stl");
    // With two copies loaded the far corner is still that of one box, so the second was not
    // shifted beyond the first.
    EXPECT_EQ(c.process.Max, Vector3f(10, 10, 2));
    EXPECT_EQ(c.process.Zoom, 10.0f);

    EXPECT_FALSE(c.ReadStl(dir + "/missing.stl"));
    EXPECT_EQ(c.process.rfo.objects[0].files.size(), 2u) << "a failed read changes nothing";

    // Either kind of slash separates, and the last one of both kinds decides where the name
    // begins. The folder comes back without its closing slash, and a bare name has an empty
    // folder.
    EXPECT_EQ(FileNameOf("C:\\models/parts\\bracket.stl"), "bracket.stl");
    EXPECT_EQ(FolderOf("C:\\models/parts\\bracket.stl"), "C:\\models/parts");
    EXPECT_EQ(FolderOf("bracket.stl"), "");
}

TEST_F(AppControllerTest, SecondConversionReplacesTheResult)
{
    AppController c;
    ASSERT_TRUE(c.ReadStl(box));
    ASSERT_TRUE(c.ConvertToGCode());
    // Kept as a copy, since the next conversion rewrites the console's text.
    const std::string first = c.console.result.Ref();
    ASSERT_TRUE(c.ConvertToGCode());
    const std::string second = c.console.result.Ref();
    const std::string& start = c.process.GCodeStartText;
    // Searching backwards from position 0 can match only there, so this asks whether the text
    // begins with the start text. The search from position 1 then looks for a repeat, which needs
    // a start text that is not empty.
    EXPECT_EQ(second.rfind(start, 0), 0u);
    EXPECT_EQ(second.find(start, 1), std::string::npos) << "the start text once: only the second conversion";
    // Appending instead of replacing would about double the size, far outside this one percent.
    EXPECT_NEAR(static_cast<double>(second.size()), static_cast<double>(first.size()), first.size() * 0.01);
}

TEST_F(AppControllerTest, ProjectNamedWithoutFolderFindsItsModels)
{
    {
        // This controller is gone before the second one reads, so only the files on disk carry the
        // project over.
        AppController c;
        ASSERT_TRUE(c.ReadStl(box));
        // The name is given without an extension, yet the file read back below is project.xml.
        ASSERT_TRUE(c.process.rfo.Save(dir + "/project"));
    }
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The working directory belongs to the whole process, so it is put back before the results are
    // checked.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    AppController c;
    testing::internal::CaptureStdout();
    // The result is stored rather than asserted here: a fatal failure at this point would leave
    // stdout captured and the directory changed for later tests.
    const bool read = c.ReadRFO("project.xml");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(chdir(here), 0);
    EXPECT_TRUE(read) << out;
    ASSERT_EQ(c.process.rfo.objects.size(), 1u);
    // Twelve triangles, two for each face of the box, show that the model itself was loaded and
    // not just its location.
    EXPECT_EQ(c.process.rfo.objects[0].files[0].stl.triangles.size(), 12u);
    EXPECT_NE(out.find("Splitting: project.xml\n folder: \n file: project.xml\n"), std::string::npos) << out;
}

TEST_F(AppControllerTest, LoadIntoANewProjectClearsOnlyOnceTheModelWasRead)
{
    AppController c;
    ASSERT_TRUE(c.ReadStl(box));
    // A second object makes a cleared project visible in the object count.
    c.NewObject();
    ASSERT_EQ(c.process.rfo.objects.size(), 2u);

    EXPECT_FALSE(c.ReadStl(dir + "/missing.stl", true));
    EXPECT_EQ(c.process.rfo.objects.size(), 2u) << "a model that cannot be read keeps the project";
    EXPECT_EQ(c.process.rfo.objects[0].files.size(), 1u);

    ASSERT_TRUE(c.ReadStl(box, true));
    ASSERT_EQ(c.process.rfo.objects.size(), 1u);
    EXPECT_EQ(c.process.rfo.objects[0].name, "Unnamed object");
    ASSERT_EQ(c.process.rfo.objects[0].files.size(), 1u);
    EXPECT_EQ(c.selection, std::vector<ItemId>{c.process.rfo.objects[0].files[0].id});
}

TEST_F(AppControllerTest, AFailedProjectLoadKeepsTheProjectThatWasThere)
{
    AppController c;
    // The second text breaks only after a complete object whose model exists in the folder. A
    // loader that filled the live project as it went would already have replaced it by then.
    ASSERT_TRUE(c.ReadStl(box));
    c.process.rfo.fileName = "mine.xml";
    const struct { const char* what; const char* text; } bad[] = {
        {"unknown version", "<?xml version=\"1.0\"?>\n<reprap-fab-at-home-build version=\"1\"/>\n"},
        {"a malformed transform after a good object",
         "<?xml version=\"1.0\"?>\n<reprap-fab-at-home-build version=\"0.1\">"
         "<object name=\"a\"><files><file location=\"box.stl\"/></files></object>"
         "<transform3D><column/></transform3D></reprap-fab-at-home-build>\n"},
    };
    for (const auto& b : bad) {
        WriteText(Path("bad.xml"), b.text);
        DiagCapture quiet;
        EXPECT_FALSE(c.ReadRFO(Path("bad.xml"))) << b.what;
        ASSERT_EQ(c.process.rfo.objects.size(), 1u) << b.what;
        // The object in the bad file is called "a", so the old name proves that it was not taken
        // over.
        EXPECT_EQ(c.process.rfo.objects[0].name, "Unnamed object") << b.what;
        EXPECT_EQ(c.process.rfo.objects[0].files[0].stl.triangles.size(), 12u) << b.what;
        EXPECT_EQ(c.process.rfo.fileName, "mine.xml") << b.what;
    }
}

TEST_F(AppControllerTest, AGCodeFileThatCannotBeOpenedChangesNothingAndSaysSo)
{
    AlertLog alerts;
    AppController c;
    WriteText(Path("a.gcode"), "G1 X5 Y6 Z0.4 F1000 E1\n");
    ASSERT_TRUE(c.ReadGCode(Path("a.gcode")));
    c.AddText("; edited\n");
    // Attached only after the good read, so the single message expected below belongs to the
    // failed one.
    c.console.alerts = &alerts;
    EXPECT_FALSE(c.ReadGCode(Path("none.gcode")));
    EXPECT_EQ(c.console.result.Ref(), "G1 X5 Y6 Z0.4 F1000 E1\n; edited\n");
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(c.process.gcode.commands.empty());
    EXPECT_EQ(c.process.gcode.commands.back().where, Vector3f(5, 6, 0.4f));
    EXPECT_EQ(alerts.messages, std::vector<std::string>{"Error reading file: " + Path("none.gcode")});
}

// While an application lives, every alert, its own and the core's, goes to
// its host and nowhere else; once it is gone they go where they went before.
// Its own console passes them on to whatever had them before it.
TEST_F(AppControllerTest, AlertsGoToTheApplicationsHostWhileItLives)
{
    // Declared ahead of the controllers so that it is in place when they start and still there
    // once they are gone.
    RecordingAlerts before;
    AlertLog shown;
    {
        // The host is declared before the controller and so, destroyed in reverse order, outlives
        // it.
        ConsoleHost host(/*manualClock=*/true, nullptr);
        host.alerts = &shown;
        AppController c(host);
        EXPECT_FALSE(c.ReadGCode(Path("none.gcode")));
        ShowAlert("from the core");
    }
    ShowAlert("after");
    EXPECT_EQ(shown.messages, (std::vector<std::string>{"Error reading file: " + Path("none.gcode"), "from the core"}));
    EXPECT_EQ(before.messages, std::vector<std::string>{"after"});

    {
        AppController own;
        EXPECT_FALSE(own.ReadGCode(Path("none.gcode")));
    }
    EXPECT_EQ(before.messages, (std::vector<std::string>{"after", "Error reading file: " + Path("none.gcode")}));
}

TEST_F(AppControllerTest, ClearThenAddTextGivesExactlyTheText)
{
    AppController c;
    ASSERT_TRUE(c.ReadStl(box));
    ASSERT_TRUE(c.ConvertToGCode());
    // Clearing and adding change only the text; the parsed commands of the conversion must keep
    // this count.
    const size_t commands = c.process.gcode.commands.size();
    c.ClearGCode();
    c.AddText("G1 X1\n");
    // Empty text adds nothing, not even a line break; the only break in the result is the one
    // passed in.
    c.AddText("");
    c.AddText("G1 X2");
    EXPECT_EQ(c.console.result.Ref(), "G1 X1\nG1 X2");
    EXPECT_EQ(c.process.gcode.commands.size(), commands) << "the drawn program stays";
}

TEST_F(AppControllerTest, EditingFollowsTheSelectedIds)
{
    AppController c;
    ASSERT_TRUE(c.ReadStl(box));
    const ItemId first = c.selection.at(0);
    const ItemId second = c.NewObject();
    ASSERT_NE(second, NoItem);

    // A model goes into the selected object, or into the object of the selected file.
    c.selection = {second};
    ASSERT_TRUE(c.ReadStl(box));
    const ItemId inSecond = c.selection.at(0);
    // The selection is now the file just read, so this model reaches the second object by way of
    // its file.
    ASSERT_TRUE(c.ReadStl(box));
    EXPECT_EQ(c.process.rfo.objects[1].files.size(), 2u);
    EXPECT_EQ(c.process.rfo.objects[0].files.size(), 1u);

    // The 10 mm wide box at x = 20 duplicates to x = 35, beside it.
    c.selection = {first};
    c.SetSelectedPosition("X", 20);
    const ItemId copy = c.DuplicateSelected();
    ASSERT_NE(copy, NoItem);
    EXPECT_EQ(c.selection, std::vector<ItemId>{copy});
    // The copy starts 5 mm past the original's far side: 20 + 10 + 5 = 35. Elements 12 and 13 of
    // the matrix hold the X and Y offsets.
    EXPECT_EQ(c.process.rfo.FindFile(copy)->transform.transform.m[12], 35.0f);
    EXPECT_EQ(c.process.rfo.objects[0].files.size(), 2u);
    c.selection = {second};
    EXPECT_EQ(c.DuplicateSelected(), NoItem) << "only a file can be duplicated";

    // Translating moves every selected object and file; an unknown axis nothing.
    c.selection = {second, first};
    c.SetSelectedPosition("Y", 50);
    // Axis names are case-sensitive: the small y is the unknown axis, so the positions stay at 50.
    c.SetSelectedPosition("y", 70);
    EXPECT_EQ(c.process.rfo.FindObject(second)->transform.transform.m[13], 50.0f);
    EXPECT_EQ(c.process.rfo.FindFile(first)->transform.transform.m[13], 50.0f);
    // Moving an object changes its own transform and not those of its files. Were both moved, the
    // box would end at 50 + 50 + 10 = 110 instead of the 60 expected below.
    EXPECT_EQ(c.process.rfo.FindFile(inSecond)->transform.transform.m[13], 0.0f);
    EXPECT_EQ(c.process.Max.y, 60.0f);

    // Names go to the selected object; file texts need a selected file.
    c.SetObjectName("tower");
    // No file of the second object is selected at this point, so the material must not spread to
    // inSecond.
    c.SetFileMaterial("PLA");
    EXPECT_EQ(c.process.rfo.FindObject(second)->name, "tower");
    EXPECT_EQ(c.process.rfo.FindFile(inSecond)->material, "");
    c.selection = {inSecond};
    c.SetFileMaterial("PLA");
    // With a file selected, the name goes to the object that holds it.
    c.SetObjectName("owner");
    EXPECT_EQ(c.process.rfo.FindFile(inSecond)->material, "PLA");
    EXPECT_EQ(c.process.rfo.FindObject(second)->name, "owner");

    // Deleting the object takes its files; their ids then select nothing, and
    // the selection falls back to the first object.
    c.selection = {second};
    EXPECT_TRUE(c.DeleteSelected());
    c.selection = {inSecond};
    EXPECT_FALSE(c.DeleteSelected());
    EXPECT_FALSE(c.RotateSelected(Vector3f(0, 0, 1), 1.0f));
    // Compared by address: the selection has to point at the project's own object, not at an equal
    // copy.
    EXPECT_EQ(c.FindSelection().object, &c.process.rfo.objects[0]);
    EXPECT_EQ(c.FindSelection().file, nullptr);
}

}  // namespace
