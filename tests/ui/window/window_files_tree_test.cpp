// The load and save buttons through a stand-in chooser, and the object tree:
// what it shows, what selecting in it fills in, and the editing buttons that
// act on its selection.
#include "WindowFixture.h"

#include <FL/Fl_Box.H>

#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Tree.H>

#include <sys/stat.h>
#include <unistd.h>

#include "StlWriter.h"
#include "common/Diagnostics.h"
#include "ui/window/TreeReasons.h"
#include "ui/window/WindowStartup.h"

namespace {

// Gives the tests small models on disk, and a selection made through the tree itself, so that the
// tree's callback runs as it would for a user.
class TreeTest : public WindowTest {
protected:
    // A box model of the given width in x, written to the scratch folder.
    std::string Box(const std::string& name, float width)
    {
        const std::string path = Path(name);
        // The box spans 0 to width in x, 0 to 10 in y and 0 to 5 in z. Tests below compute with
        // the fixed 10 as well as with the width.
        WriteTestFile(path, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(width, 10, 5))));
        return path;
    }
    RFO& project() { return w().app->process.rfo; }
    Fl_Tree_Item* ItemOf(ItemId id) { return w().TreeItemOf(id); }
    // Selects as a click would: the tree calls back.
    void Select(ItemId id, bool add = false)
    {
        // The null item stands for the root and the 1 asks for callbacks, so items that lose their
        // selection are reported too. With `add` set the earlier selection stays and the new item
        // joins it.
        if (!add)
            w().tree->deselect_all(nullptr, 1);
        ASSERT_NE(ItemOf(id), nullptr);
        w().tree->select(ItemOf(id), 1);
    }
};

}  // namespace

TEST_F(TreeTest, LoadStlOnTheSimpleTabStartsANewProject)
{
    // Two objects are there beforehand, so a drop to one shows that the project was replaced and
    // not added to.
    w().NewObject();
    w().NewObject();
    ASSERT_EQ(project().objects.size(), 2u);
    chooser.answers.push_back(Box("part.stl", 20));
    w().simpleLoadStl->do_callback();
    ASSERT_EQ(project().objects.size(), 1u);
    EXPECT_EQ(project().objects[0].name, "Unnamed object");
    ASSERT_EQ(project().objects[0].files.size(), 1u);
    // The file keeps its bare name, without the folder it was chosen from.
    EXPECT_EQ(project().objects[0].files[0].location, "part.stl");
    // The tree shows it: the project has no name yet, objects carry their index.
    EXPECT_STREQ(w().tree->root()->label(), "Unsaved file");
    ASSERT_EQ(w().tree->root()->children(), 1);
    EXPECT_STREQ(w().tree->root()->child(0)->label(), "Unnamed object0");
    EXPECT_STREQ(w().tree->root()->child(0)->child(0)->label(), "part.stl");
    // and the new file is the selected one.
    EXPECT_EQ(w().tree->first_selected_item(), w().tree->root()->child(0)->child(0));
    EXPECT_STREQ(w().fileLocation->value(), "part.stl");
}

TEST_F(TreeTest, EachKindOfFileRemembersItsOwnFolder)
{
    // The folder has to exist before the model can be written into it.
    mkdir(Path("models").c_str(), 0755);
    const std::string model = Box("models/a.stl", 10);
    chooser.answers.push_back(model);
    w().loadStl->do_callback();
    // The folder is kept, not the file, and the next STL question starts there.
    EXPECT_EQ(s().STLPath, Path("models"));
    chooser.answers.push_back("");  // cancelled
    w().loadStl->do_callback();
    w().loadRfo->do_callback();
    w().loadGCode->do_callback();
    w().saveGCode->do_callback();
    ASSERT_EQ(chooser.questions.size(), 5u);
    // The questions stand in the order of the calls: two STL loads, then the project, the GCode
    // load and the GCode save. Only the second finds a remembered folder.
    EXPECT_EQ(chooser.questions[0].folder, ".");
    EXPECT_EQ(chooser.questions[1].folder, Path("models"));
    EXPECT_EQ(chooser.questions[2].folder, ".");
    EXPECT_EQ(chooser.questions[3].folder, ".");
    // Patterns take either case; titles and modes as each kind has them.
    EXPECT_EQ(chooser.questions[0].pattern, "*.[sS][tT][lL]");
    EXPECT_EQ(chooser.questions[0].title, "Choose STL filename");
    EXPECT_EQ(chooser.questions[2].pattern, "*.[xX][mM][lL]");
    EXPECT_EQ(chooser.questions[2].title, "Choose RFO filename");
    EXPECT_EQ(chooser.questions[3].pattern, "*.[gG][cC][oO][dD][eE]");
    EXPECT_EQ(chooser.questions[3].title, "Choose GCODE filename");
    EXPECT_EQ(chooser.questions[3].mode, FileChooser::Mode::Open);
    EXPECT_EQ(chooser.questions[4].mode, FileChooser::Mode::Create);
    // Cancelling changed nothing.
    EXPECT_EQ(project().objects[0].files.size(), 1u);
    // The "." offered for a kind with no folder yet is not stored as its path.
    EXPECT_TRUE(s().RFOPath.empty());
    EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(TreeTest, SaveStlSaysItCannotButRemembersTheFolder)
{
    chooser.answers.push_back(Path("out.stl"));
    // The first argument asks for saving. The folder is remembered although no file is written.
    w().FileOperation(true, MainWindow::FileKind::Stl);
    EXPECT_EQ(alerts.messages, std::vector<std::string>{"STL saving not yet implemented"});
    EXPECT_EQ(s().STLPath, dir);
}

TEST_F(TreeTest, SettingsGoThroughTheChooserWhichRemembersTheFile)
{
    s().LayerThickness = 0.3f;
    chooser.answers.push_back(Path("mine.xml"));
    w().saveSettingsAs->do_callback();
    ASSERT_EQ(chooser.questions.size(), 1u);
    EXPECT_EQ(chooser.questions[0].folder, ".");
    EXPECT_EQ(chooser.questions[0].pattern, "*.[xX][mM][lL]");
    EXPECT_EQ(chooser.questions[0].title, "Save Settings As...");
    EXPECT_EQ(chooser.questions[0].mode, FileChooser::Mode::Create);
    // Unlike the STL path, this holds the full file name, and the next question starts from it.
    EXPECT_EQ(s().SettingsPath, Path("mine.xml"));
    // The leading space keeps an attribute whose name merely ends in LayerThickness from matching.
    EXPECT_NE(ReadText(Path("mine.xml")).find(" LayerThickness=\"0.300000\""), std::string::npos);

    // Differs from the saved 0.3, so it shows whether the file was read: 0.9 has to survive the
    // cancelled load and give way to 0.3 after the real one.
    s().LayerThickness = 0.9f;
    chooser.answers.push_back("");  // cancelled: nothing read, nothing forgotten
    w().loadSettings->do_callback();
    EXPECT_EQ(s().LayerThickness, 0.9f);
    EXPECT_EQ(s().SettingsPath, Path("mine.xml"));

    chooser.answers.push_back(Path("mine.xml"));
    w().loadSettings->do_callback();
    ASSERT_EQ(chooser.questions.size(), 3u);
    EXPECT_EQ(chooser.questions[2].folder, Path("mine.xml"));  // starts where the last one was
    EXPECT_EQ(chooser.questions[2].title, "Load settings as...");
    EXPECT_EQ(chooser.questions[2].mode, FileChooser::Mode::Open);
    // Exact equality holds because "0.300000" reads back as the same float as 0.3f.
    EXPECT_EQ(s().LayerThickness, 0.3f);
    EXPECT_TRUE(alerts.messages.empty());

    // The parent folder does not exist, so the file cannot be created.
    chooser.answers.push_back(Path("no/such/folder/mine.xml"));
    w().saveSettingsAs->do_callback();
    EXPECT_EQ(alerts.messages, std::vector<std::string>{"Error saving settings file"});
}

TEST_F(TreeTest, SaveGCodeWritesTheResultTextAndAlertsWhenItCannot)
{
    w().app->AddText("G1 X1\nG1 X2\n");
    chooser.answers.push_back(Path("out.gcode"));
    w().saveGCode->do_callback();
    EXPECT_EQ(ReadText(Path("out.gcode")), "G1 X1\nG1 X2\n");
    chooser.answers.push_back(Path("no/such/folder/out.gcode"));
    w().saveGCode->do_callback();
    // Comparing the whole list also shows that the first save, which worked, raised no alert.
    EXPECT_EQ(alerts.messages, std::vector<std::string>{"Error saving GCode file, error creating file."});
}

// The box is 20 wide and is moved to x 10, so the copy lands at 10 + 20 + 5 = 35. Element 12 of
// the matrix is the shift in x.
TEST_F(TreeTest, DuplicatePlacesTheCopyItsWidthAndFiveMillimetresRight)
{
    w().ReadStl(Box("wide.stl", 20));
    w().translate[0]->value(10);
    w().translate[0]->do_callback();
    w().duplicate->do_callback();
    ASSERT_EQ(project().objects[0].files.size(), 2u);
    const RFO_File& copy = project().objects[0].files[1];
    EXPECT_FLOAT_EQ(copy.transform.transform.m[12], 35);
    // The copy is selected, and its fields show.
    EXPECT_EQ(w().app->selection, std::vector<ItemId>{copy.id});
    EXPECT_TRUE(ItemOf(copy.id)->is_selected());
    EXPECT_DOUBLE_EQ(w().translate[0]->value(), 35);
    // With an object selected there is no file to copy.
    Select(project().objects[0].id);
    // The count stays at 2, so the call with an object selected added nothing.
    w().duplicate->do_callback();
    EXPECT_EQ(project().objects[0].files.size(), 2u);
}

TEST_F(TreeTest, SelectingFillsTheFieldsOfTheSelectedItem)
{
    w().ReadStl(Box("a.stl", 10));
    RFO_File& file = project().objects[0].files[0];
    // The values go straight into the project, so the fields can learn them only from the
    // selection that follows. They all differ, which makes a mixed-up axis or an object taken for
    // its file show: the file has x 4, its object x 70.
    file.transform.transform.m[12] = 4;
    file.transform.transform.m[13] = 5;
    file.transform.transform.m[14] = 6;
    file.filetype = "stl";
    file.material = "PLA";
    project().objects[0].transform.transform.m[12] = 70;
    Select(file.id);
    EXPECT_EQ(w().translate[0]->value(), 4);
    EXPECT_EQ(w().translate[1]->value(), 5);
    EXPECT_EQ(w().translate[2]->value(), 6);
    // With a file selected the name field shows the object that holds it.
    EXPECT_STREQ(w().objectName->value(), "Unnamed object");
    EXPECT_STREQ(w().fileLocation->value(), "a.stl");
    EXPECT_STREQ(w().fileType->value(), "stl");
    EXPECT_STREQ(w().fileMaterial->value(), "PLA");
    Select(project().objects[0].id);
    EXPECT_EQ(w().translate[0]->value(), 70);
    for (Fl_Input* field : {w().fileLocation, w().fileType, w().fileMaterial})
        EXPECT_STREQ(field->value(), "no file selected");
    // Typing a name renames the object found by the selection.
    w().objectName->value("Bracket");
    // Runs what typing would run, since setting the value alone does not reach the project.
    w().objectName->do_callback();
    EXPECT_EQ(project().objects[0].name, "Bracket");
}

TEST_F(TreeTest, TranslateMovesEverySelectedItem)
{
    w().ReadStl(Box("a.stl", 10));
    // Despite its name, `first` holds the id of the object called "Second"; `firstObject` below is
    // the one at index 0.
    const ItemId first = project().AddObject("Second").id;
    // AddObject changes the project alone, so the tree is rebuilt before the new object can be
    // selected in it.
    w().BuildTree();
    Select(project().objects[1].id);
    w().ReadStl(Box("b.stl", 10));  // into the selected object
    ASSERT_EQ(project().objects[1].files.size(), 1u);
    const ItemId fileOfSecond = project().objects[1].files[0].id;
    const ItemId firstObject = project().objects[0].id;
    Select(firstObject);
    // Added to the selection, which then mixes an object with a file of another object.
    Select(fileOfSecond, true);
    ASSERT_EQ(w().app->selection.size(), 2u);
    w().translate[0]->value(50);
    w().translate[0]->do_callback();
    EXPECT_FLOAT_EQ(project().FindObject(firstObject)->transform.transform.m[12], 50);
    EXPECT_FLOAT_EQ(project().FindFile(fileOfSecond)->transform.transform.m[12], 50);
    // The object "Second" is not selected itself, so it stays at 0 while its file moves.
    EXPECT_FLOAT_EQ(project().FindObject(first)->transform.transform.m[12], 0);
}

TEST_F(TreeTest, RotateInputsTurnByDegreesOnceAndShowZeroAgain)
{
    w().ReadStl(Box("a.stl", 20));
    // A box of 20 by 10 turned by 90 degrees about z measures 10 by 20.
    w().rotate[2]->value(90);
    w().rotate[2]->do_callback();
    // A reference, so the checks after the second turn see the new bounds. The turn changes the
    // bounds of the model itself.
    const StlModel& model = project().objects[0].files[0].stl;
    EXPECT_NEAR(model.Max.x - model.Min.x, 10, 1e-3);
    EXPECT_NEAR(model.Max.y - model.Min.y, 20, 1e-3);
    // Back at zero, the field describes the next turn and not the angle reached so far.
    EXPECT_EQ(w().rotate[2]->value(), 0);
    // "Rotate Z" turns by a quarter of pi.
    w().rotateQuarter[2]->do_callback();
    // At 45 degrees a box of 10 by 20 spans (10 + 20) * cos 45 = 30 / sqrt 2 = 15 * sqrt 2 in x,
    // about 21.21.
    EXPECT_NEAR(model.Max.x - model.Min.x, 15 * std::sqrt(2.0), 1e-2);
}

TEST_F(TreeTest, NewObjectAndDeleteRebuildTheTree)
{
    w().newRfoObject->do_callback();
    w().newRfoObject->do_callback();
    ASSERT_EQ(w().tree->root()->children(), 2);
    EXPECT_STREQ(w().tree->root()->child(1)->label(), "Unnamed object1");
    Select(project().objects[0].id);
    w().deleteItem->do_callback();
    ASSERT_EQ(project().objects.size(), 1u);
    ASSERT_EQ(w().tree->root()->children(), 1);
    // The number in the label is the position in the project, so the object that was 1 becomes 0
    // once the one before it is deleted.
    EXPECT_STREQ(w().tree->root()->child(0)->label(), "Unnamed object0");
}

TEST_F(TreeTest, LeavesShowWhetherTheirModelLoaded)
{
    w().ReadStl(Box("a.stl", 10));
    // This file gets a name but no model, which is the state its icon has to show.
    RFO_File missing;
    missing.location = "gone.stl";
    project().AddFile(project().objects[0], std::move(missing));
    w().BuildTree();
    Fl_Tree_Item* object = w().tree->root()->child(0);
    ASSERT_EQ(object->children(), 2);
    ASSERT_NE(object->child(0)->usericon(), nullptr);
    ASSERT_NE(object->child(1)->usericon(), nullptr);
    // Checks that the two icons differ, not what either looks like.
    EXPECT_NE(object->child(0)->usericon(), object->child(1)->usericon());
}

TEST_F(TreeTest, ReasonLines)
{
    struct Case {
        TreeReason reason;
        const char* line;
    };
    // NodeAdded is the one reason whose line does not start with the label but quotes it within
    // the sentence.
    for (const Case& c : {Case{TreeReason::Highlighted, "part hilighted\n"}, Case{TreeReason::Unhighlighted, "part unhilighted\n"},
                          Case{TreeReason::Selected, "part selected\n"}, Case{TreeReason::Unselected, "part unselected\n"},
                          Case{TreeReason::Opened, "part opened\n"}, Case{TreeReason::Closed, "part closed\n"},
                          Case{TreeReason::DoubleClicked, "part double-clicked\n"},
                          Case{TreeReason::WidgetCallback, "part widget callback\n"}, Case{TreeReason::Moved, "part moved\n"},
                          Case{TreeReason::NodeAdded, "node 'part' added to the tree\n"}})
        EXPECT_EQ(TreeReasonLine(c.reason, "part"), c.line);

    // What the tree reports reaches standard output with the node's label.
    w().ReadStl(Box("a.stl", 10));
    const ItemId file = project().objects[0].files[0].id;
    // Capturing starts after the load, so what the loading itself reports stays out of the
    // expected text.
    DiagCapture capture;
    w().tree->deselect_all(nullptr, 1);
    // Select clears the selection again, but nothing is selected by then, so "a.stl unselected"
    // appears once.
    Select(file);
    w().tree->close(w().tree->root()->child(0), 1);
    w().tree->open(w().tree->root()->child(0), 1);
    EXPECT_EQ(capture.Text(), "a.stl unselected\na.stl selected\nUnnamed object0 closed\nUnnamed object0 opened\n");
}

TEST_F(TreeTest, ProjectControlsAreInactiveWhileAConversionRuns)
{
    w().ReadStl(Box("a.stl", 10));
    // A timer runs inside the conversion, when it lets the window handle its events.
    struct Seen {
        MainWindow* window;
        int calls = 0;
        bool loadInactive = false, treeInactive = false, saveActive = false, converting = false;
    } seen{&w()};
    // The lambda captures nothing, as FLTK takes a plain function pointer; the record travels
    // through the data argument. With a delay of 0 the timer is due as soon as the conversion lets
    // events run.
    Fl::add_timeout(0.0, [](void* data) {
        Seen* s = static_cast<Seen*>(data);
        ++s->calls;
        s->loadInactive = !s->window->loadStl->active();
        s->treeInactive = !s->window->tree->active();
        s->saveActive = s->window->saveGCode->active() != 0;
        s->converting = s->window->app->IsConverting();
    }, &seen);
    w().ConvertToGCode();
    // Checked before the test runs the event loop itself, so a count of 1 means the timer fired
    // inside the conversion.
    ASSERT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.converting);
    EXPECT_TRUE(seen.loadInactive);
    EXPECT_TRUE(seen.treeInactive);
    // Saving the GCode stays available during the conversion, unlike loading and the tree.
    EXPECT_TRUE(seen.saveActive);
    EXPECT_TRUE(w().loadStl->active());
    EXPECT_GT(w().app->Result().Length(), 0u);
}

TEST_F(TreeTest, AConversionThatLeavesMovesOutSaysSoOnTheStatusLine)
{
    w().ReadStl(Box("a.stl", 10));
    w().ConvertToGCode();
    EXPECT_STREQ(w().statusLine->label(), "Done");
    // The first conversion fits and ends in "Done". With a limit of 15 the box reaches 5 mm too
    // far in both directions, so moves are left out.
    w().app->process.m_fVolume = Vector3f(15, 15, 140);  // the box sits at x and y 10 to 20
    w().ConvertToGCode();
    const std::string label = w().statusLine->label();
    // Only the start and the end of the sentence are compared, which leaves the number of removed
    // moves open.
    EXPECT_EQ(label.rfind("Removed ", 0), 0u) << label;
    EXPECT_NE(label.find(" outside the build volume 15 x 15 x 140 mm."), std::string::npos) << label;
}

// A script shows on the progress bar as a conversion does: the window
// handles its events while the script runs, and closing the window stops it.
// An endless loop therefore ends when the window is closed under it.
TEST_F(TreeTest, ClosingTheWindowStopsARunningScript)
{
    // The loop has no way out of its own, so the test gets past the run only if the closing stops
    // it.
    w().luaEditor->buffer()->text("local n = 0\nwhile true do n = n + 1 end\n");
    int closes = 0;
    struct Closer {
        MainWindow* window;
        int* closes;
    } closer{&w(), &closes};
    // The timer can fire only if the running script lets the window handle events.
    Fl::add_timeout(0.2, [](void* data) {
        auto* c = static_cast<Closer*>(data);
        ++*c->closes;
        c->window->ConfirmClose();
    }, &closer);
    w().luaRun->do_callback();
    Fl::remove_timeout(nullptr, &closer);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(alerts.messages, std::vector<std::string>{"Error: script stopped"});

    // The next run starts afresh.
    alerts.messages.clear();
    // The doubled backslash leaves \n for Lua, which turns it into a line break inside its own
    // string.
    w().luaEditor->buffer()->text("base:ClearGCode()\nbase:AddText('G1 X1\\n')\n");
    w().luaRun->do_callback();
    EXPECT_EQ(w().app->Result().Text(), "G1 X1\n");
    EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(TreeTest, RunExecutesTheScriptEditorsTextAgainstTheController)
{
    w().CopyTextsToGUI();
    EXPECT_GT(w().luaEditor->buffer()->length(), 0) << "the default script is put in";
    w().luaEditor->buffer()->text("base:ClearGCode()\nbase:AddText('G1 X1 Y2\\n')\n");
    // Text put in beforehand shows that the script's ClearGCode acts on the same result the window
    // holds: "old text" must be gone afterwards.
    w().app->AddText("old text\n");
    w().luaRun->do_callback();
    EXPECT_EQ(w().app->Result().Text(), "G1 X1 Y2\n");
    EXPECT_TRUE(alerts.messages.empty());
}

// The window opens whatever the command line holds; what it did not
// understand is named, the files among it are read.
TEST_F(TreeTest, ArgumentsThatAreNoFilesAreNamedAndTheFilesRead)
{
    const std::string a = Box("a.stl", 10);
    // The returned path is not needed, as this file is named relative to the working folder, which
    // makes it look like an option.
    Box("-dashed.stl", 10);
    char previous[4096];
    // The working folder belongs to the whole process, so it is noted here and restored before the
    // results are checked.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);  // where "-dashed.stl" names a file
    // "fast" is taken as the value of --speed, so it appears in that complaint and not as an
    // argument of its own.
    const ParsedCommandLine parsed =
        ParseCommandLine({"--bogus", a, "-dashed.stl", "--speed", "fast", "--frobnicate"});
    // Has to run before the folder is changed back, since "-dashed.stl" is looked up relative to
    // it.
    const std::vector<std::string> problems = ReadCommandLineFiles(w(), parsed.options);
    ASSERT_EQ(chdir(previous), 0);
    // The problems come in the order of the arguments, and neither of the two files is among them.
    EXPECT_EQ(problems, (std::vector<std::string>{"Unknown option --bogus",
                                                   "--speed takes a baud rate from 1 to 4000000, not \"fast\"",
                                                   "Unknown option --frobnicate"}));
    size_t files = 0;
    // Summed over the objects, so it does not matter which object a file was put into.
    for (const RFO_Object& object : project().objects)
        files += object.files.size();
    EXPECT_EQ(files, 2u) << "a.stl and -dashed.stl";
    // The streamed message is evaluated only if the check fails, and then there is a first alert
    // to show.
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
}
