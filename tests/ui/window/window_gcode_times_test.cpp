// The GCode tab's times: the program's time, filament and weight beside its
// length, after a conversion, a GCode file and a script; the layer times page.
#include "WindowFixture.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>

#include <regex>

#include "StlWriter.h"
#include "gcode/ProgramTime.h"
#include "process/MotionLimitsOf.h"
#include "ui/window/PrinterPanel.h"

namespace {

// Checks the widgets against the time model itself: Expected() runs the estimate over the text in
// the window with the current settings, so changed motion limits do not call for new numbers here.
class GCodeTimesTest : public WindowTest {
protected:
    std::string Box(const std::string& name, const Vector3f& size)
    {
        const std::string path = Path(name);
        WriteTestFile(path, BinaryStl(BoxFacets(Vector3f(0, 0, 0), size)));
        return path;
    }
    ProgramTime Expected() { return EstimateProgramTime(w().app->Result().Text(), MotionLimitsOf(s())); }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        // Browser lines count from 1 but the vector from 0, so the heading ends up in rows[0].
        for (int i = 1; i <= w().layerTimes->size(); ++i)
            rows.emplace_back(w().layerTimes->text(i));
        return rows;
    }
};

}  // namespace

TEST_F(GCodeTimesTest, ConversionShowsTimeFilamentAndEveryLayer)
{
    // A wide foot and a narrow tower rising out of it: the tower's layers are quick.
    w().ReadStl(Box("foot.stl", Vector3f(30, 30, 2)));
    w().ReadStl(Box("tower.stl", Vector3f(4, 4, 6)));
    // This is the limit for the marking below; it is set before the conversion, which fills the
    // page.
    s().MinLayerTime = 5;
    s().FilamentDiameter = 1.75f;
    w().gcodeConvert->do_callback();

    const ProgramTime expected = Expected();
    ASSERT_GT(expected.layers.size(), 3u);
    EXPECT_EQ(w().gcodeTime->value(), SummaryText(expected, 1.75, 1.24));
    EXPECT_EQ(std::string(w().gcodeTime->value()).rfind("Time 0:", 0), 0u) << w().gcodeTime->value();

    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), expected.layers.size() + 1) << "a heading and one row a layer";
    const std::vector<std::string> layerRows = LayerTimeRows(expected, 5);
    int fastRows = 0;
    for (size_t i = 0; i < layerRows.size(); ++i) {
        // A layer of exactly 5 s is not fast, as the comparison is strict.
        const bool fast = expected.layers[i].seconds < 5;
        fastRows += fast;
        // The heading shifts the rows by one. "@C1" is the browser's own code for text colour 1,
        // red by default, and text() returns it with the line.
        EXPECT_EQ(rows[i + 1], (fast ? "@C1" : "") + layerRows[i]) << i;
        EXPECT_EQ(rows[i + 1].find("faster than 5 s") != std::string::npos, fast) << rows[i + 1];
    }
    // Both kinds of layer must occur, or one side of the comparison above would go untested.
    EXPECT_GT(fastRows, 0) << "the tower's layers";
    EXPECT_LT(fastRows, static_cast<int>(layerRows.size())) << "the foot's layers";
    EXPECT_EQ(rows[1].rfind("0\t", 0), 0u) << "layers count from 0, as a resumed print counts them: " << rows[1];
    EXPECT_NE(rows[1].find(" mm\t0:0"), std::string::npos) << rows[1];
}

TEST_F(GCodeTimesTest, TheLengthAndTheTimeAreNotCut)
{
    w().ReadStl(Box("box.stl", Vector3f(80, 80, 10)));
    w().gcodeConvert->do_callback();
    w().ShowLengthText(w().app->process.gcode.LengthText(0, 1));
    for (Fl_Output* field : {w().gcodeInfo, w().gcodeTime}) {
        const std::string text = field->value();
        ASSERT_FALSE(text.empty());
        // fl_width measures in the current font, so the field's own font is set first.
        fl_font(field->textfont(), field->textsize());
        // Eight pixels are left for the frame: a field 200 wide must hold text narrower than 192.
        EXPECT_LT(fl_width(text.c_str()), field->w() - 8) << text;
    }
}

TEST_F(GCodeTimesTest, AGCodeFileAndAScriptUpdateTheTimes)
{
    const std::string file = Path("moves.gcode");
    WriteTestFile(file, "M109 S200\nG1 Z0.4 F120\nG1 X100 E100 F6000\nG1 Z0.8\nG1 X0 E200\n");
    chooser.answers.push_back(file);
    w().loadGCode->do_callback();
    const ProgramTime expected = Expected();
    EXPECT_GT(expected.seconds, 17.8) << "heating from room temperature alone takes 17.8 s";
    EXPECT_EQ(w().gcodeTime->value(), SummaryText(expected, 3, 1.24));
    // The heading and two layers, one at Z 0.4 and one at Z 0.8.
    EXPECT_EQ(w().layerTimes->size(), 3);

    w().luaEditor->buffer()->text("base:ClearGCode()\nbase:AddText('G4 S3725\\n')\n");
    w().RunScript();
    // 3725 s are 3600 + 120 + 5, hence 1:02:05. The dwell moves nothing, so there is no filament
    // and no layer row.
    EXPECT_STREQ(w().gcodeTime->value(), "Time 1:02:05, filament 0 mm, 0.0 g");
    EXPECT_EQ(w().layerTimes->size(), 1) << "the heading only";
}

TEST_F(GCodeTimesTest, MovesTheLinkCannotCarryAreListedFirst)
{
    // A layer of 200 pieces of 0.3 mm at 40 mm/s: 133 moves a second, where
    // 19200 baud carries some 50 lines.
    std::string program = "G1 Z0.4 F2400\n";
    // X and E are absolute and grow by 0.3 a line, so the pieces are equally long; F2400 is 40
    // mm/s.
    for (int i = 1; i <= 200; ++i)
        program += "G1 X" + std::to_string(0.3 * i) + " E" + std::to_string(0.3 * i) + "\n";
    const std::string file = Path("short.gcode");
    WriteTestFile(file, program);
    // Set before the file is loaded, as loading fills the page with the speed then in force.
    s().m_iSerialSpeed = 19200;
    chooser.answers.push_back(file);
    w().loadGCode->do_callback();
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u) << "the stretch, the heading and the layer";
    EXPECT_EQ(rows[0].rfind("@C1Layer 1: ", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find(" moves a second, the link carries "), std::string::npos) << rows[0];

    s().m_iSerialSpeed = 250000;
    // Works the page out again for the same program, without loading it a second time. The warning
    // row goes and two rows stay.
    w().ShowProgramTime();
    EXPECT_EQ(w().layerTimes->size(), 2) << "at 250000 baud the link keeps up";
}

TEST_F(GCodeTimesTest, ThePrintTabTakesTheTimeLeftFromTheModel)
{
    double now = 1000;
    // The panel reads the test's variable through this clock, so adding to `now` passes time
    // without waiting. The variable has to outlive the panel's use of the clock.
    w().printerPanel->clock = [&now] { return now; };
    w().printerPanel->SetProgress(0, 400);
    now += 30;
    // A quarter of the lines in 30 s would leave 300 lines at 0.3 s each, or 90 s.
    w().printerPanel->SetProgress(100, 400);
    // The line rate would say 1:30 left; the model says 3:20.
    PrintTimes times;
    times.known = true;
    times.elapsed = 30;
    times.left = 200;
    w().printerPanel->SetPrintTimes(times);
    // The time of day depends on when the test runs, so its digits are matched and not compared.
    const std::regex text(R"(^Line 100 of 400 \(25 %\), elapsed 0:00:30, left 0:03:20, done at \d\d:\d\d$)");
    EXPECT_TRUE(std::regex_match(std::string(w().printProgressText->label()), text)) << w().printProgressText->label();
    now += 10;
    // Ten seconds later, with no new report, 30 + 10 = 40 s have elapsed and 200 - 10 = 190 s are
    // left, which is 3:10.
    w().printerPanel->ShowPrintProgress();
    EXPECT_NE(std::string(w().printProgressText->label()).find("elapsed 0:00:40, left 0:03:10, done at "),
              std::string::npos)
        << "the model's time left runs down between reports: " << w().printProgressText->label();
    // Finishing fills the count up to 400 although 100 was the last line reported, and the "done
    // at" part is dropped.
    w().printerPanel->SetPrintButton("Print", false, true);  // finished
    EXPECT_STREQ(w().printProgressText->label(), "Line 400 of 400 (100 %), elapsed 0:00:40, left 0:00:00");
}
