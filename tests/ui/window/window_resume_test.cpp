// The Print tab's offer to take an unfinished print up again: shown when the
// loaded GCode file's last print did not finish, with a field for another
// layer, and a press that prints from that layer on a fake printer.
#include "WindowFixture.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Value_Input.H>
#include <FL/fl_draw.H>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "FakePrinter.h"
#include "StlWriter.h"
#include "WindowPictures.h"
#include "printer/GCodeLayers.h"
#include "printer/PrintJournal.h"

namespace {

// Checks the offer to resume a print from both ends: journals written by hand decide whether the
// offer shows, and a fake printer records what a resumed print sends. The fixture puts kProgram
// into part.gcode, WriteJournal describes an earlier print of it, and Open loads it, so the
// journal has to be on disk before Open. Waiting goes through LoopUntil, which turns the FLTK loop
// between looks at its condition, since timers and callbacks do not run while a test merely
// sleeps.
bool LoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Fl::wait(0.01);
    }
    return true;
}

// Three layers at z 0.2, 0.6 and 1.
const char* const kProgram =
    "; a part\nG21\nG90\nG92 E0\n"
    "G1 Z0.2 F70\nG1 X1 Y1 E1 F1800\nG1 X2 Y1 E2\n"
    "G1 Z0.6 F70\nG1 X3 Y1 E3 F1800\nG1 X4 Y1 E4\n"
    "G1 Z1 F70\nG1 X5 Y1 E5 F1800\nG1 X6 Y1 E6\n";

class ResumeWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Points the XDG state directory into the test's own folder before a journal path is asked
        // for, so journals of the person running the tests stay out of it. The variable holds for
        // the whole process and is set anew for each test.
        setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        file = Path("part.gcode");
        WriteText(file, kProgram);
    }
    void TearDown() override
    {
        // Has to come before the base TearDown, while the window and its app still exist. The
        // first test never connects, so this also runs with no connection open.
        w().app->Serial().CloseConnection(false);
        WindowTest::TearDown();
    }
    // The journal of a print of the file that got to lastAcked.
    void WriteJournal(int lastAcked, bool finished, const std::string& printed = kProgram)
    {
        JournalWriter j;
        ASSERT_TRUE(j.Create(JournalPathFor(file))) << j.Error();
        JournalJob job;
        job.path = file;
        // Only the hash depends on the printed text. Passing a text other than kProgram gives the
        // journal of a print made before the file changed, while the file itself stays as it is.
        job.hash = ProgramHash(printed);
        j.Write(JobRecord(job));
        j.Write(AckedRecord(lastAcked));
        if (finished)
            j.Write(FinishedRecord());
    }
    void Open()
    {
        // The answer is queued first, because the file operation asks for a name while it runs.
        chooser.answers.push_back(file);
        w().FileOperation(false, MainWindow::FileKind::GCode);
    }
    std::string ResumeLabelShown() { return w().resumePrint->label() ? w().resumePrint->label() : ""; }

    std::string file;
};

TEST_F(ResumeWindowTest, OfferedOnlyForAnUnfinishedPrintOfTheFileAsItIs)
{
    struct Case {
        const char* what;
        int lastAcked;
        bool finished;
        std::string printed;
        bool offered;
    } cases[] = {
        {"no journal", -2, false, kProgram, false},
        {"a finished print", 12, true, kProgram, false},
        {"the file changed since", 8, false, std::string(kProgram) + "M84\n", false},
        {"stopped in layer 1", 8, false, kProgram, true},
    };
    for (const Case& c : cases) {
        std::remove(JournalPathFor(file).c_str());
        if (c.lastAcked > -2)
            WriteJournal(c.lastAcked, c.finished, c.printed);
        Open();
        EXPECT_EQ(w().resumePrint->visible() != 0, c.offered) << c.what;
        EXPECT_EQ(w().resumeLayer->visible() != 0, c.offered) << c.what;
    }
    EXPECT_EQ(ResumeLabelShown(), "Resume from layer 1 (z = 0.6 mm)");
    EXPECT_EQ(w().resumeLayer->value(), 1);
    // The offer sits with "Print", inside the print controls, over none of them.
    const Fl_Group* box = w().print->parent();
    const Fl_Widget* resume = w().resumePrint;
    const Fl_Widget* layer = w().resumeLayer;
    ASSERT_EQ(resume->parent(), box);
    ASSERT_EQ(layer->parent(), box);
    // Strict comparisons let widgets touch: one from x 0 to 10 and one starting at 10 do not
    // overlap, since 10 < 10 is false.
    auto overlap = [](const Fl_Widget* a, const Fl_Widget* b) {
        return a->x() < b->x() + b->w() && b->x() < a->x() + a->w() && a->y() < b->y() + b->h() &&
               b->y() < a->y() + a->h();
    };
    for (int i = 0; i < box->children(); ++i) {
        const Fl_Widget* other = box->child(i);
        const char* name = other->label() ? other->label() : "a widget";
        EXPECT_TRUE(other == resume || !overlap(resume, other)) << "over " << name;
        EXPECT_TRUE(other == layer || !overlap(layer, other)) << "over " << name;
    }
    for (const Fl_Widget* widget : {resume, layer}) {
        EXPECT_GE(widget->x(), box->x());
        EXPECT_LE(widget->x() + widget->w(), box->x() + box->w());
        EXPECT_LE(widget->y() + widget->h(), box->y() + box->h());
    }
    // The label fits its button.
    int labelWidth = 0, labelHeight = 0;
    fl_font(resume->labelfont(), resume->labelsize());
    fl_measure(resume->label(), labelWidth, labelHeight, 0);
    EXPECT_LE(labelWidth, resume->w()) << ResumeLabelShown();
    // The field's label, left of it, clear of the speed beside it.
    fl_font(layer->labelfont(), layer->labelsize());
    // fl_measure takes a width that is not zero as the width to wrap at, so the button's result
    // must not be left in it.
    labelWidth = 0;
    fl_measure(layer->label(), labelWidth, labelHeight, 0);
    EXPECT_LT(w().printSpeed->x() + w().printSpeed->w(), layer->x() - labelWidth);

    w().Show();
    w().window->resize(0, 0, 1280, 720);
    w().tabs->value(w().printTab);
    Turn(2);
    EXPECT_TRUE(SaveWindowPicture(*w().window, "resume-offer-1280x720"));

    // Converting replaces the text by one that is no file's: nothing to resume.
    const std::string model = Path("box.stl");
    ASSERT_TRUE(WriteTestFile(model, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 1)))));
    w().ReadStl(model);
    w().ConvertToGCode();
    ASSERT_NE(w().app->Result().Text().find("G1 Z"), std::string::npos) << "the conversion made nothing";
    EXPECT_FALSE(w().resumePrint->visible());
}

TEST_F(ResumeWindowTest, AnotherLayerAndThePrint)
{
    WriteJournal(8, false);
    Open();
    ASSERT_TRUE(w().resumePrint->visible());
    struct Step {
        double typed;
        const char* label;
        double shown;
    } steps[] = {
        {0, "Resume from layer 0 (z = 0.2 mm)", 0},
        {9, "Resume from layer 2 (z = 1 mm)", 2},  // beyond the file: its last layer
        {2, "Resume from layer 2 (z = 1 mm)", 2},
    };
    // Setting value() from code fires no callback, so each step calls it by hand. The last step
    // leaves layer 2 chosen, which is the layer printed below.
    for (const Step& s : steps) {
        w().resumeLayer->value(s.typed);
        w().resumeLayer->do_callback();
        EXPECT_EQ(ResumeLabelShown(), s.label) << s.typed;
        EXPECT_EQ(w().resumeLayer->value(), s.shown) << s.typed;
    }

    FakePrinter printer;
    s().m_sPortName = printer.PortName();
    s().ValidateConnection = false;
    w().app->UpdatePrinterSettings();
    w().connect->value(1);
    w().connect->do_callback();
    ASSERT_TRUE(LoopUntil([&] { return w().app->Serial().IsConnected(); }, 5000));
    w().resumePrint->do_callback();
    EXPECT_FALSE(w().resumePrint->visible()) << "offered again while printing";
    const std::vector<std::string> layerTwo = {"G1 Z1 F70", "G1 X5 Y1 E5 F1800", "G1 X6 Y1 E6"};
    // The count keeps this from passing before the print has begun. Layer 2 has three lines, so
    // more than three means a prologue was sent too.
    ASSERT_TRUE(LoopUntil([&] { return !w().app->Serial().IsPrinting() && printer.Executed().size() > 3; }, 10000));
    const auto executed = printer.Executed();
    // Without this a short list would make the unsigned subtraction below wrap round to a huge
    // index.
    ASSERT_GT(executed.size(), layerTwo.size());
    const size_t prologue = executed.size() - layerTwo.size();
    for (size_t k = 0; k < layerTwo.size(); ++k)
        EXPECT_EQ(executed[prologue + k].second, layerTwo[k]);
    // Layer 1 ends with "G1 X4 Y1 E4" and layer 2 lies at z 1, so the prologue must set exactly Z1
    // and E4, or the first move of the layer would extrude a wrong length.
    bool setZ = false;
    for (size_t k = 0; k < prologue; ++k)
        setZ = setZ || executed[k].second == "G92 Z1 E4";
    EXPECT_TRUE(setZ) << "no G92 to the layer's Z and E";
    ASSERT_TRUE(LoopUntil([&] { return ReadJournal(JournalPathFor(file)).finished; }, 5000));
    Open();
    EXPECT_FALSE(w().resumePrint->visible()) << "the print finished";
}

}  // namespace
