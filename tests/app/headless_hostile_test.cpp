// The head-less road under hostile input and output paths: every failure ends
// with a reason on standard error and its exit code, and nothing that was not
// asked for is overwritten.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "HeadlessRun.h"
#include "app/AppController.h"
#include "process/SettingsKeys.h"
#include "xml/XmlDocument.h"

namespace {

using HeadlessHostile = HeadlessRun;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The attributes are pasted in as they are, so a caller must pass them quoted and escaped for XML.
std::string SettingsFile(const std::string& attributes)
{
    return "<?xml version=\"1.0\" ?>\n<root>\n<ProcessController " + attributes + "/>\n</root>\n";
}

// The GCode that box.stl converts to, made in this process.
std::string BoxProgram(const std::string& path)
{
    AppController controller;
    EXPECT_TRUE(controller.ReadStl(path));
    EXPECT_TRUE(controller.ConvertToGCode());
    return controller.console.result.Ref();
}

TEST_F(HeadlessHostile, OutputNamingAnInputIsRefused)
{
    const std::string model = ReadText(box);
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    ASSERT_EQ(link(box.c_str(), Path("hard.stl").c_str()), 0);
    ASSERT_EQ(symlink("box.stl", Path("soft.stl").c_str()), 0);
    WriteText(Path("s.xml"), SettingsFile("LayerThickness=\"0.5\""));
    const std::string settings = ReadText(Path("s.xml"));
    WriteText(Path("corvane.xml"), SettingsFile("LayerThickness=\"0.3\""));
    const std::string startupSettings = ReadText(Path("corvane.xml"));
    WriteText(Path("Corvane.log"), "a print's log\n");
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"-t -i box.stl -o box.stl", "Cannot create box.stl: it is the input file box.stl\n"},
        {"-t -i box.stl -o sub/../box.stl", "Cannot create sub/../box.stl: it is the input file box.stl\n"},
        {"-t -i box.stl -o hard.stl", "Cannot create hard.stl: it is the input file box.stl\n"},
        {"-t -i hard.stl -o soft.stl", "Cannot create soft.stl: it is the input file hard.stl\n"},
        {"-t -i box.stl -s s.xml -o s.xml", "Cannot create s.xml: it is the settings file s.xml\n"},
        {"-t -i box.stl -o corvane.xml", "Cannot create corvane.xml: it is the settings file ./corvane.xml\n"},
        {"-t -i box.stl -o ./sub/../corvane.xml",
         "Cannot create ./sub/../corvane.xml: it is the settings file ./corvane.xml\n"},
        {"-t -i box.stl -o Corvane.log", "Cannot create Corvane.log: it is the log file ./Corvane.log\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.args;
        EXPECT_EQ(Stderr(), c.message) << c.args;
        EXPECT_EQ(ReadText(box), model) << c.args;
        EXPECT_EQ(ReadText(Path("s.xml")), settings) << c.args;
        EXPECT_EQ(ReadText(Path("corvane.xml")), startupSettings) << c.args;
        EXPECT_EQ(ReadText(Path("Corvane.log")), "a print's log\n") << c.args;
    }
}

TEST_F(HeadlessHostile, LinksAreFollowedAndModesKept)
{
    const std::string program = BoxProgram(box);
    ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
    WriteText(Path("real/target.gcode"), "old");
    // Differs from the 0644 that a new file gets under the usual umask, so a replacement that did
    // not take over the mode would show.
    ASSERT_EQ(chmod(Path("real/target.gcode").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real/target.gcode", Path("link.gcode").c_str()), 0);
    // Two links in a row: chain.gcode leads to link.gcode, which leads to real/target.gcode.
    // Following just one step would replace the second link by a file.
    ASSERT_EQ(symlink("link.gcode", Path("chain.gcode").c_str()), 0);

    ASSERT_EQ(Run("-t -i box.stl -o chain.gcode"), 0) << Stderr();
    struct stat st;
    // lstat describes the link itself, whereas stat follows it to the target; the checks on the
    // links need the first and the mode check the second.
    ASSERT_EQ(lstat(Path("link.gcode").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(lstat(Path("chain.gcode").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadText(Path("real/target.gcode")), program) << "the target is replaced";
    ASSERT_EQ(stat(Path("real/target.gcode").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its mode";

    // A link to a file not made yet creates its target.
    ASSERT_EQ(symlink("real/new.gcode", Path("dangling.gcode").c_str()), 0);
    ASSERT_EQ(Run("-t -i box.stl -o dangling.gcode"), 0) << Stderr();
    EXPECT_EQ(ReadText(Path("real/new.gcode")), program);
    // std::system returns a wait status with the exit code in its second byte. grep ends with 1
    // when it finds nothing, and 1 times 256 is 256; a match would give 0.
    EXPECT_EQ(std::system(("ls -a '" + dir + "' '" + dir + "/real' | grep -q tmp-").c_str()), 256)
        << "no temporary file left";
}

TEST_F(HeadlessHostile, DevicesPipesAndOpenDescriptorsAreWrittenDirectly)
{
    const std::string program = BoxProgram(box);

    // /dev/null through a link: written, and both stay what they were.
    ASSERT_EQ(symlink("/dev/null", Path("null.gcode").c_str()), 0);
    EXPECT_EQ(Run("-t -i box.stl -o null.gcode"), 0) << Stderr();
    struct stat st;
    ASSERT_EQ(lstat(Path("null.gcode").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Had the output been put in place by renaming a finished file over the target, /dev/null
    // would now be a regular file.
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A named pipe is written into, not replaced by a file.
    ASSERT_EQ(mkfifo(Path("pipe.gcode").c_str(), 0644), 0);
    // Opening a pipe for writing waits until somebody reads it, so the reader is started first and
    // in the background. The timeout ends the reader if nothing ever writes.
    EXPECT_EQ(Run("-t -i box.stl -o pipe.gcode", "(timeout 60 cat pipe.gcode > from-pipe.txt &)"), 0) << Stderr();
    ASSERT_EQ(lstat(Path("pipe.gcode").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Waits at most 100 times 20 ms, about two seconds, and stops as soon as the copy is long
    // enough.
    for (int i = 0; i < 100 && ReadText(Path("from-pipe.txt")).size() < program.size(); ++i)
        usleep(20000);  // the reader may still be copying
    EXPECT_EQ(ReadText(Path("from-pipe.txt")), program);

    // An open descriptor (as /dev/stdout is): appended to, as ">>" asked.
    WriteText(Path("fd3.txt"), "before\n");
    // The shell opens fd3.txt for appending as descriptor 3. Truncating it or replacing the file
    // would lose the line written before.
    EXPECT_EQ(Run("-t -i box.stl -o /dev/fd/3 3>> fd3.txt"), 0) << Stderr();
    EXPECT_EQ(ReadText(Path("fd3.txt")), "before\n" + program);
}

TEST_F(HeadlessHostile, FailedWritesSayWhy)
{
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    // /dev/full opens normally but refuses written data with "no space left", so the failure comes
    // after the output was opened.
    ASSERT_EQ(symlink("/dev/full", Path("full.gcode").c_str()), 0);
    // The exit code tells the two stages apart: 1 when the output cannot be created, 2 when
    // writing to it fails. The text in before is shell code that sets up the run; an ignored
    // signal stays ignored in the program the shell starts, so the write returns an error there
    // and the signal does not end the process.
    struct Case {
        const char* args;
        const char* before;
        int exit;
        const char* message;
    } cases[] = {
        {"-t -i box.stl -o no/such/folder/out.gcode", "", 1,
         "Cannot create no/such/folder/out.gcode: No such file or directory\n"},
        {"-t -i box.stl -o folder", "", 1, "Cannot create folder: Is a directory\n"},
        {"-t -i box.stl -o full.gcode", "", 2, "Writing full.gcode failed: No space left on device\n"},
        // A file size limit with its signal ignored: the write itself fails.
        {"-t -i box.stl -o out.gcode", "trap '' XFSZ && ulimit -f 8", 2, "Writing out.gcode failed: File too large\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args, c.before), c.exit) << c.args;
        EXPECT_EQ(Stderr(), c.message) << c.args;
        // A write that broke off must not leave a partial program under the requested name.
        EXPECT_FALSE(Exists(Path("out.gcode"))) << c.args;
    }
    EXPECT_EQ(std::system(("ls -a '" + dir + "' | grep -q tmp-").c_str()), 256) << "no temporary file left";
}

TEST_F(HeadlessHostile, InputsThatNeverEndAreNotRead)
{
    // Nothing ever writes to these pipes, so a plain open for reading would block and the run
    // would hang. The kind of file has to be found out without waiting.
    ASSERT_EQ(mkfifo(Path("pipe.stl").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(Path("pipe.xml").c_str(), 0644), 0);
    // An unreadable model ends the run with 3, whereas unreadable settings give only a message and
    // exit code 0.
    struct Case {
        const char* args;
        int exit;
        const char* message;
    } cases[] = {
        {"-t -i /dev/zero -o out.gcode", 3, "Error reading file: /dev/zero (not a regular file)\n"},
        {"-t -i pipe.stl -o out.gcode", 3, "Error reading file: pipe.stl (not a regular file)\n"},
        {"-t -i . -o out.gcode", 3, "Error reading file: . (not a regular file)\n"},
        // A settings file that cannot be read leaves the defaults, as a missing one does.
        {"-t -i box.stl -s pipe.xml", 0,
         "Could not read all of the settings file pipe.xml (not a regular file); what it lacks has its default value\n"},
        {"-t -i box.stl -s /dev/zero", 0,
         "Could not read all of the settings file /dev/zero (not a regular file); what it lacks has its default value\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.exit) << c.args;
        EXPECT_EQ(Stderr(), c.message) << c.args;
        // The two settings rows name no output, so for them too no out.gcode may appear.
        EXPECT_FALSE(Exists(Path("out.gcode"))) << c.args;
    }
    // The default settings file of the working folder as a pipe: no wait at start-up.
    ASSERT_EQ(mkfifo(Path("corvane.xml").c_str(), 0644), 0);
    EXPECT_EQ(Run("-t -i box.stl -o out.gcode"), 0) << Stderr();
    EXPECT_TRUE(Exists(Path("out.gcode")));
}

TEST_F(HeadlessHostile, ModelsWithoutUsableFacets)
{
    // Has to be the same box as the fixture's box.stl, because the program made from the mixed
    // file is compared with that model's program below.
    std::vector<Triangle> facets = BoxFacets(Vector3f(0, 0, 0), Vector3f(30, 20, 3));
    // Three copies of a good facet, each spoiled in a different corner and axis: one NaN, one
    // positive and one negative infinity. A check of the first corner alone, or for NaN alone,
    // would let some of them through.
    std::vector<Triangle> broken(3, facets[0]);
    broken[0].V1.x = NAN;
    broken[1].V2.z = INFINITY;
    broken[2].V3.y = -INFINITY;
    std::vector<Triangle> mixed = facets;
    // Placed after the fifth good facet, so the reader must go on past the bad ones to get the
    // rest of the box.
    mixed.insert(mixed.begin() + 5, broken.begin(), broken.end());
    ASSERT_TRUE(WriteTestFile(Path("mixed.stl"), BinaryStl(mixed)));
    ASSERT_TRUE(WriteTestFile(Path("broken.stl"), BinaryStl(broken)));

    EXPECT_EQ(Run("-t -i mixed.stl -o mixed.gcode"), 0) << Stderr();
    // One line gives the total of three; a message per facet would fail the count.
    EXPECT_EQ(Occurrences(Stdout(), "Left out 3 facets with a corner that is not a finite number\n"), 1u) << Stdout();
    EXPECT_EQ(ReadText(Path("mixed.gcode")), BoxProgram(box)) << "the finite facets make the whole box";

    // Here no facet is left after the bad ones are dropped, and that counts as an unreadable file,
    // not as an empty model.
    EXPECT_EQ(Run("-t -i broken.stl -o broken.gcode"), 3);
    EXPECT_EQ(Stderr(), "Error reading file: broken.stl\n");
    EXPECT_FALSE(Exists(Path("broken.gcode")));

    // Text that is no STL is not read again as binary numbers.
    WriteText(Path("notes.stl"), "solid notes\nthis is a shopping list\nmilk\n");
    EXPECT_EQ(Run("-t -i notes.stl -o notes.gcode"), 3);
    EXPECT_EQ(Stderr(), "Error reading file: notes.stl\n");
    EXPECT_FALSE(Exists(Path("notes.gcode")));
}

TEST_F(HeadlessHostile, SettingsNoPrinterCanMakeEndWithTheirReason)
{
    struct Case {
        const char* attributes;
        const char* message;
    } cases[] = {
        {"LayerThickness=\"1e30\"",
         "Cannot convert: the layer thickness is too large for the height of the project; no layer fits.\n"},
        {"RaftEnable=\"1\" RaftSize=\"200\" RaftBaseLayerCount=\"1000\" RaftBaseDistance=\"0.01\"",
         "Cannot convert: the raft would need 57983580 lines.\n"},
        {"m_fVolume.x=\"100000\" PrintMargin.x=\"150000\" InfillDistance=\"0.01\"",
         "Cannot convert: the model lies 150010 mm from the origin, too far out for steps of 0.01 mm.\n"},
        {"m_fVolume.x=\"5\"", "Cannot convert: every move lies outside the build volume.\n"},
        {"RaftEnable=\"1\" RaftBaseLayerCount=\"2000000000\"",
         "Cannot convert: the raft can have at most 1000 base layers.\n"},
        {"RaftEnable=\"1\" RaftInterfaceLayerCount=\"2000000000\"",
         "Cannot convert: the raft can have at most 1000 interface layers.\n"},
    };
    ASSERT_TRUE(WriteTestFile(box, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 10)))));
    for (const Case& c : cases) {
        WriteText(Path("s.xml"), SettingsFile(c.attributes));
        EXPECT_EQ(Run("-t -i box.stl -s s.xml -o out.gcode"), 6) << c.attributes;
        EXPECT_EQ(Stderr(), c.message) << c.attributes;
        EXPECT_FALSE(Exists(Path("out.gcode"))) << c.attributes;
    }
}

TEST_F(HeadlessHostile, RunningOutOfMemoryIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory alone exceeds any address space limit";
#endif
    // Layers 2 µm thick make 50,000 layers of this box: far more than the
    // address space this run is allowed.
    WriteText(Path("s.xml"), SettingsFile("LayerThickness=\"0.002\""));
    ASSERT_TRUE(WriteTestFile(box, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(100, 100, 100)))));
    // The limit is given in KiB, so the run has roughly 390 MiB of address space. Thread stacks
    // count against it as well; with one thread the outcome depends less on the number of
    // processors.
    EXPECT_EQ(Run("-t -i box.stl -s s.xml --threads 1 -o out.gcode", "ulimit -v 400000"), 6);
    EXPECT_EQ(Stderr(), "Cannot convert: out of memory.\n");
    EXPECT_FALSE(Exists(Path("out.gcode")));
}

TEST_F(HeadlessHostile, AModelLargerThanMemoryIsReportedAsSuch)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory alone exceeds any address space limit";
#endif
    // 2^27 facets of zeros, announced and present: 6.7 GB that take no disk.
    std::string head(80, '\0');
    const uint32_t facets = 1u << 27;
    head.append(reinterpret_cast<const char*>(&facets), 4);
    WriteText(Path("big.stl"), head);
    ASSERT_EQ(truncate(Path("big.stl").c_str(), off_t(84) + off_t(50) * facets), 0);
    EXPECT_EQ(Run("-t -i big.stl -o out.gcode", "ulimit -v 1000000"), 3);
    EXPECT_EQ(Stderr(), "Error reading file: big.stl (out of memory)\n");
    EXPECT_FALSE(Exists(Path("out.gcode")));
}

TEST_F(HeadlessHostile, MovesOutsideTheVolumeAreReportedOnce)
{
    // The box is 30 mm long in x, so a volume of 25 cuts through it. Only x is set; the 200 and
    // 140 in the message are the defaults.
    WriteText(Path("s.xml"), SettingsFile("m_fVolume.x=\"25\""));
    ASSERT_EQ(Run("-t -i box.stl -s s.xml -o out.gcode"), 0) << Stderr();
    // Both streams are joined before counting, so the same report on standard output and on
    // standard error would count as two.
    const std::string both = Stdout() + Stderr();
    EXPECT_EQ(Occurrences(both, "outside the build volume"), 1u) << both;
    EXPECT_NE(Stderr().find("moves outside the build volume 25 x 200 x 140 mm.\n"), std::string::npos) << Stderr();
}

TEST_F(HeadlessHostile, ThreadCountFromOptionOrEnvironment)
{
    const std::string program = BoxProgram(box);
    // One thread and seven must write the same text, so the way layers are shared out may not
    // influence the program.
    EXPECT_EQ(Run("-t -i box.stl --threads 1 -o one.gcode"), 0) << Stderr();
    EXPECT_EQ(Run("-t -i box.stl --threads 7 -o seven.gcode"), 0) << Stderr();
    EXPECT_EQ(ReadText(Path("one.gcode")), program);
    EXPECT_EQ(ReadText(Path("seven.gcode")), program);

    // A bad option ends the run with 1, while a bad environment value further down gives a warning
    // and the conversion goes on.
    EXPECT_EQ(Run("-t -i box.stl --threads 0 -o out.gcode"), 1);
    EXPECT_EQ(Stderr(), "--threads takes a whole number from 1 to 1024, not \"0\"\n");
    EXPECT_FALSE(Exists(Path("out.gcode")));

    EXPECT_EQ(Run("-t -i box.stl -o env.gcode", "export CORVANE_THREADS=many"), 0);
    // rfind from position 0 tests only the beginning of the text, since what follows "using" is
    // not fixed by the test.
    EXPECT_EQ(Stderr().rfind("CORVANE_THREADS is not a whole number from 1 to 1024 (\"many\"); using ", 0), 0u)
        << Stderr();
    EXPECT_EQ(ReadText(Path("env.gcode")), program);
}

TEST_F(HeadlessHostile, WriteSettingsWritesEveryKeyAtItsDefault)
{
    // The working folder's own settings must not leak into the defaults.
    WriteText(Path("corvane.xml"), SettingsFile("LayerThickness=\"1.000000\" ShellCount=\"4\""));
    ASSERT_EQ(Run("--write-settings defaults.xml"), 0) << Stderr();
    ProcessController fresh;
    ASSERT_TRUE(fresh.SaveXML(Path("fresh.xml")));
    EXPECT_EQ(ReadText(Path("defaults.xml")), ReadText(Path("fresh.xml")));
    const std::string written = ReadText(Path("defaults.xml"));
    EXPECT_NE(written.find(" LayerThickness=\"0.400000\""), std::string::npos);
    XmlDocument document(Path("defaults.xml"));
    Settings settings;
    std::set<std::string> keys;
    for (const SettingKey& key : SettingKeysInSaveOrder(settings))
        keys.insert(key.key);
    EXPECT_EQ(document.Root()->FindElement("ProcessController")->Attributes().size(), keys.size())
        << "every key, each once";

    ProcessController changed;
    changed.LayerThickness = 3;
    changed.GCodeEndText = "M2";
    ASSERT_TRUE(changed.LoadXML(Path("defaults.xml")));
    EXPECT_EQ(changed.LayerThickness, 0.4f);
    EXPECT_EQ(changed.GCodeEndText, DefaultGCodeEndText());

    EXPECT_EQ(Run("--write-settings no/such/folder/d.xml"), 1);
    EXPECT_EQ(Stderr(), "Cannot create no/such/folder/d.xml: No such file or directory\n");
}

}  // namespace

// A head-less run that did something else than asked would look like
// success: what the command line got wrong ends it before anything is read.
TEST_F(HeadlessHostile, WhatTheCommandLineGetsWrongEndsTheRunWithCodeOne)
{
    const std::string hint = "Run corvane --help for the options.\n";
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"-t --bogus -i box.stl -o out.gcode", "Unknown option --bogus\n"},
        {"-t -i box.stl -o out.gcode --frobnicate 3", "Unknown option --frobnicate\n"},
        {"-t --thread 4 -i box.stl -o out.gcode", "Unknown option --thread\n"},
        {"-t -i box.stl -o", "Option -o needs a value\n"},
        {"-t --print x.gcode --port /dev/null --speed abc", "--speed takes a baud rate from 1 to 4000000, not \"abc\"\n"},
        {"-t --print x.gcode --port /dev/null --speed 0", "--speed takes a baud rate from 1 to 4000000, not \"0\"\n"},
        {"--write-settings s.xml --bogus", "Unknown option --bogus\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.args;
        EXPECT_EQ(Stderr(), std::string(c.message) + hint) << c.args;
        EXPECT_FALSE(Exists(Path("out.gcode"))) << c.args;
        EXPECT_FALSE(Exists(Path("s.xml"))) << c.args;
    }
}

// A raft border of 1e308 reads as infinity: it used to convert to a program
// with no model move and a thousand lines of distances of "inf" mm.
TEST_F(HeadlessHostile, ANonFiniteSettingIsNamedAndTheModelStillConverts)
{
    WriteText(Path("s.xml"), SettingsFile("RaftEnable=\"1\" RaftSize=\"1e308\""));
    EXPECT_EQ(Run("-t -i box.stl -s s.xml -o out.gcode"), 0) << Stderr();
    EXPECT_EQ(Stderr(), "Setting RaftSize in s.xml is inf, not a finite number; it is set to 50, the end of its range.\n");
    EXPECT_EQ(Stdout().find("inf"), std::string::npos) << Stdout();
    WriteText(Path("clamped.xml"), SettingsFile("RaftEnable=\"1\" RaftSize=\"50\""));
    EXPECT_EQ(Run("-t -i box.stl -s clamped.xml -o clamped.gcode"), 0) << Stderr();
    EXPECT_EQ(ReadText(Path("out.gcode")), ReadText(Path("clamped.gcode")));
}
