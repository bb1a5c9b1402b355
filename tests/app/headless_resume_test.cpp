// Taking a head-less print up again after it stopped, on the controller's
// printer against the fake firmware at the manual clock: the journal the
// first print leaves, what the resumed print sends, and every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "FakeChannel.h"
#include "HeadlessRun.h"
#include "ScratchFolder.h"
#include "app/AppController.h"
#include "app/HeadlessPrint.h"
#include "printer/GCodeLayers.h"
#include "printer/PrintJournal.h"

namespace {

constexpr int kLayers = 6;
constexpr int kMovesPerLayer = 40;

// A start text with a comment and an empty line, then six layers of moves.
std::string Program()
{
    std::ostringstream out;
    out << "; a part\nG21\nG90\nG28\nG92 E0\nM104 S200\n\n";
    double e = 0;
    for (int layer = 0; layer < kLayers; ++layer) {
        out << "G1 F70\nG1 Z" << 0.2 + 0.4 * layer << " F70\n";
        for (int i = 0; i < kMovesPerLayer; ++i) {
            e += 0.5;
            out << "G1 X" << (i * 7) % 50 << " Y" << (i * 3) % 40 << " E" << e << " F1800\n";
        }
    }
    out << "G1 Z20 F70\nM104 S0\n";
    return out.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    ForEachTextLine(text, [&](int, std::string_view line) { lines.emplace_back(line); });
    return lines;
}

class HeadlessResume : public ScratchFolderTest {
protected:
    // A printer that talks to nobody, on the manual clock.
    ConsoleHost host{/*manualClock=*/true, nullptr};
    TimerLoop& timers = host.timers;
    std::unique_ptr<AppController> controller;
    std::shared_ptr<FakeFirmware> firmware;
    FakeChannelFactory channels;
    HeadlessPrintOptions options;
    std::string program = Program();
    char* said = nullptr;
    size_t saidSize = 0;

    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        options.port = "fake";
        options.speed = 115200;
        options.gcodeFile = Path("part.gcode");
        options.journalFile = Path("part.journal");
        WriteText(options.gcodeFile, program);
    }
    void TearDown() override
    {
        std::free(said);
        ScratchFolderTest::TearDown();
    }
    // A fresh firmware (a printer that lost its power starts from nothing).
    void Use(FakeFirmwareOptions firmwareOptions)
    {
        firmware = std::make_shared<FakeFirmware>(firmwareOptions);
        channels.firmware = firmware;
        channels.timers = &timers;
        channels.transcript.clear();
        controller.reset();
        controller = std::make_unique<AppController>(host, channels.Make());
        controller->process.FileLogginEnabled = false;
        controller->UpdatePrinterSettings();
    }
    int Run()
    {
        std::free(said);
        said = nullptr;
        FILE* stream = open_memstream(&said, &saidSize);
        options.progressStream = stream;
        const int code = RunHeadlessPrint(*controller, timers, options);
        std::fclose(stream);
        options.progressStream = nullptr;
        return code;
    }
    std::string Said() const { return said ? std::string(said, saidSize) : ""; }

    // Prints until the firmware stops as `stopped` makes it; returns the last
    // line of the file it executed.
    int PrintAndStop(FakeFirmwareOptions stopped)
    {
        Use(stopped);
        EXPECT_EQ(Run(), kPrintConnectionLost) << Said();
        const auto executed = firmware->Executed();
        EXPECT_FALSE(executed.empty());
        // Wire line k is the k-th line that is sent: comments and empty lines are not.
        std::vector<int> sent;
        const std::vector<std::string> lines = Lines(program);
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].empty() && lines[i][0] != ';')
                sent.push_back(static_cast<int>(i));
        return sent[static_cast<size_t>(executed.back().first)];
    }
};

// The print dies in the middle of layer 3, and the resumed print on a fresh
// firmware sends its prologue and then exactly the file's lines from the
// start of that layer to the end.
TEST_F(HeadlessResume, TakesThePrintUpAgainAtTheLayerItStoppedIn)
{
    const ProgramLayers layers = IndexLayers(program);
    ASSERT_EQ(layers.layers.size(), static_cast<size_t>(kLayers));
    struct Case {
        const char* what;
        FakeFirmwareOptions stop;
    } cases[2];
    cases[0].what = "the firmware died with the port open";
    cases[0].stop.dieAfterLines = 150;
    cases[1].what = "the port went away";
    cases[1].stop.closeAfterLines = 150;
    for (const Case& c : cases) {
        const int lastExecuted = PrintAndStop(c.stop);
        const JournalContents journal = ReadJournal(options.journalFile);
        ASSERT_TRUE(journal.hasJob) << c.what;
        EXPECT_FALSE(journal.finished) << c.what;
        EXPECT_LE(journal.lastAcked, lastExecuted) << c.what;
        EXPECT_EQ(journal.job.path, options.gcodeFile) << c.what;

        options.resume = true;
        Use({});
        ASSERT_EQ(Run(), kPrintDone) << c.what << ": " << Said();
        options.resume = false;
        const auto executed = firmware->Executed();
        const int expectedLayer = LayerOfLine(layers, lastExecuted);
        EXPECT_NE(Said().find("Resuming " + options.gcodeFile + " from layer " + std::to_string(expectedLayer)),
                  std::string::npos)
            << c.what << ": " << Said();
        // The file's lines from the layer's first line on, after the prologue.
        const std::vector<std::string> lines = Lines(program);
        std::vector<std::string> expected;
        for (size_t i = layers.layers[expectedLayer].line; i < lines.size(); ++i)
            if (!lines[i].empty() && lines[i][0] != ';')
                expected.push_back(lines[i]);
        ASSERT_GT(executed.size(), expected.size()) << c.what;
        const size_t prologue = executed.size() - expected.size();
        EXPECT_TRUE(firmware->ExecutedExactlyOnce(executed.size())) << c.what;
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(executed[prologue + k].second, expected[k]) << c.what << ", line " << k;
        std::vector<std::string> sentPrologue;
        for (size_t k = 0; k < prologue; ++k)
            sentPrologue.push_back(executed[k].second);
        std::ostringstream zText;
        zText << "G92 Z" << layers.layers[expectedLayer].z << " E";
        const std::string z = zText.str();
        EXPECT_TRUE(std::any_of(sentPrologue.begin(), sentPrologue.end(),
                                [&](const std::string& l) { return l.rfind(z, 0) == 0; }))
            << c.what << ": " << ::testing::PrintToString(sentPrologue);
        EXPECT_NE(std::find(sentPrologue.begin(), sentPrologue.end(), "M109 S200"), sentPrologue.end()) << c.what;
        // The journal now says the print finished: nothing more to resume.
        EXPECT_TRUE(ReadJournal(options.journalFile).finished) << c.what;
    }
}

// Each refusal with its message and exit code; nothing reaches the printer.
TEST_F(HeadlessResume, Refusals)
{
    // A print that stopped in layer 2, and what can go wrong with it since.
    Use({});
    {
        JournalWriter w;
        ASSERT_TRUE(w.Create(options.journalFile));
        JournalJob job;
        job.path = options.gcodeFile;
        job.hash = ProgramHash(program);
        w.Write(JobRecord(job));
        w.Write(AckedRecord(IndexLayers(program).layers[2].line + 5));
    }
    const std::string unfinished = ReadText(options.journalFile);
    {
        JournalWriter w;
        ASSERT_TRUE(w.Append(options.journalFile));
        w.Write(FinishedRecord());
    }
    const std::string finished = ReadText(options.journalFile);
    struct Case {
        const char* what;
        std::string journal;  // "" for none
        std::string file;     // the GCode file's content
        int fromLayer;
        int exit;
        std::string message;
    } cases[] = {
        {"no journal", "", program, -1, kPrintFileUnreadable,
         "No unfinished print of " + options.gcodeFile + " to resume"},
        {"the print finished", finished, program, -1, kPrintFileUnreadable,
         "No unfinished print of " + options.gcodeFile + " to resume"},
        {"the file changed", unfinished, program + "M84\n", -1, kPrintFileUnreadable,
         options.gcodeFile + " has changed since the print that the journal records"},
        {"a layer beyond the file", unfinished, program, kLayers, kPrintUsage,
         "Layer 6 is beyond " + options.gcodeFile + ", which has 6 layers (0 to 5)"},
    };
    for (const Case& c : cases) {
        std::remove(options.journalFile.c_str());
        if (!c.journal.empty())
            WriteText(options.journalFile, c.journal);
        WriteText(options.gcodeFile, c.file);
        options.resume = true;
        options.fromLayer = c.fromLayer;
        Use({});
        EXPECT_EQ(Run(), c.exit) << c.what;
        EXPECT_EQ(Said(), c.message + "\n") << c.what;
        EXPECT_TRUE(firmware->Executed().empty()) << c.what;
        EXPECT_EQ(channels.transcript, "") << c.what << ": the port was opened";
    }
}

// A crash can leave the journal's last record cut short: the resume goes by
// the records before it.
TEST_F(HeadlessResume, TornLastRecordIsIgnored)
{
    const ProgramLayers layers = IndexLayers(program);
    {
        JournalWriter w;
        ASSERT_TRUE(w.Create(options.journalFile));
        JournalJob job;
        job.path = options.gcodeFile;
        job.hash = ProgramHash(program);
        w.Write(JobRecord(job));
        w.Write(AckedRecord(layers.layers[1].line + 3));
    }
    std::ofstream(options.journalFile, std::ios::app) << "acked line=" << layers.layers[4].line + 2 << " #1f";
    options.resume = true;
    Use({});
    ASSERT_EQ(Run(), kPrintDone) << Said();
    EXPECT_NE(Said().find("from layer 1 of 6"), std::string::npos) << Said();
}

// --from-layer takes the print up at another layer; a resumed print that
// stops again is resumed from its own journal records.
TEST_F(HeadlessResume, FromAnotherLayerAndAgain)
{
    const ProgramLayers layers = IndexLayers(program);
    FakeFirmwareOptions dies;
    dies.dieAfterLines = 60;
    PrintAndStop(dies);
    options.resume = true;
    options.fromLayer = 4;
    FakeFirmwareOptions diesAgain;
    diesAgain.dieAfterLines = 50;  // the prologue and some of layer 4
    Use(diesAgain);
    EXPECT_EQ(Run(), kPrintConnectionLost) << Said();
    EXPECT_NE(Said().find("from layer 4 of 6"), std::string::npos) << Said();
    const JournalContents journal = ReadJournal(options.journalFile);
    EXPECT_EQ(journal.resumes, 1);
    EXPECT_GE(journal.lastAcked, layers.layers[4].line);
    EXPECT_LT(journal.lastAcked, layers.layers[5].line);
    options.fromLayer = -1;
    Use({});
    ASSERT_EQ(Run(), kPrintDone) << Said();
    EXPECT_NE(Said().find("from layer 4 of 6"), std::string::npos) << Said();
}

// The options reach the print from the real command line, and the ones that
// cannot work say so before anything else happens.
class ResumeCommandLine : public HeadlessRun {};

TEST_F(ResumeCommandLine, BadOptions)
{
    WriteText(dir + "/part.gcode", "G1 Z0.2\nG1 X1 Y1 E1\n");
    struct Case {
        const char* what;
        std::string args;
        int exit;
        std::string message;
    } cases[] = {
        {"--resume without --print", "-t --resume", 1, "--resume needs the GCode file to print: --print FILE\n"},
        {"--from-layer without --print", "-t --from-layer 2", 1,
         "--resume needs the GCode file to print: --print FILE\n"},
        {"a layer that is no number", "-t --print part.gcode --port /dev/null --resume --from-layer two", 1,
         "--from-layer needs a layer number (0 for the first), not \"two\"\n"},
        {"a negative layer", "-t --print part.gcode --port /dev/null --from-layer -1", 1,
         "--from-layer needs a layer number (0 for the first), not \"-1\"\n"},
        {"no journal in the state folder", "-t --print part.gcode --port /dev/null --resume", 3,
         "No unfinished print of part.gcode to resume\n"},
        {"no journal where --journal says", "-t --print part.gcode --port /dev/null --resume --journal j.journal", 3,
         "No unfinished print of part.gcode to resume\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args, "export XDG_STATE_HOME='" + dir + "/state'"), c.exit) << c.what;
        EXPECT_EQ(Stderr(), c.message) << c.what;
    }
}

}  // namespace

namespace {

// A journal that cannot be written costs the print nothing but its resume,
// and the user is told so.
TEST_F(HeadlessResume, PrintsOnWithoutAJournalItCannotKeep)
{
    WriteText(Path("blocker"), "");
    options.journalFile = Path("blocker/part.journal");
    Use({});
    EXPECT_EQ(Run(), kPrintDone) << Said();
    EXPECT_NE(Said().find("Cannot keep the print journal " + options.journalFile + ": "), std::string::npos) << Said();
    EXPECT_NE(Said().find("; this print cannot be resumed\n"), std::string::npos) << Said();
    EXPECT_TRUE(firmware->ExecutedExactlyOnce(firmware->Executed().size()));
    EXPECT_GT(firmware->Executed().size(), static_cast<size_t>(kLayers * kMovesPerLayer));
}

}  // namespace
