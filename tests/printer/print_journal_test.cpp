// The journal file: records written whole, read back with whatever a crash
// left at the end ignored, and the place each job's journal lives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "ScratchFolder.h"
#include "printer/PrintJournal.h"

namespace {

// Sets an environment variable for the length of a test.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class PrintJournal : public ScratchFolderTest {
protected:
    JournalJob Job() const
    {
        JournalJob job;
        job.path = dir + "/my part #2.gcode";  // a blank and a "#" in the name
        job.size = 48213;
        job.hash = 0x9f0c2a4be1d07733ull;
        job.lines = 2000;
        job.layers = 31;
        return job;
    }
    // A journal of a print that got to line 455 of layer 4.
    std::string WriteUnfinished()
    {
        const std::string path = Path("j/part.journal");
        JournalWriter w;
        EXPECT_TRUE(w.Create(path)) << w.Error();
        w.Write(JobRecord(Job()));
        JournalSettings s;
        s.hotend = 200;
        s.bed = 60;
        w.Write(SettingsRecord(s));
        for (int n = 0; n < 5; ++n) {
            JournalLayer l;
            l.number = n;
            l.line = 12 + 100 * n;
            l.z = 0.2 + 0.4 * n;
            l.e = 30.125 * n;
            l.feed = 2300;
            l.fan = n > 0 ? 255 : 0;
            l.hotend = 200;
            l.bed = 60;
            w.Write(LayerRecord(l));
            w.Write(AckedRecord(l.line + 43));
        }
        return path;
    }
};

TEST_F(PrintJournal, ReadsBackWhatWasWritten)
{
    const JournalContents j = ReadJournal(WriteUnfinished());
    ASSERT_TRUE(j.hasJob);
    EXPECT_EQ(j.job.path, Job().path);
    EXPECT_EQ(j.job.size, 48213u);
    EXPECT_EQ(j.job.hash, 0x9f0c2a4be1d07733ull);
    EXPECT_EQ(j.job.lines, 2000);
    EXPECT_EQ(j.job.layers, 31);
    EXPECT_DOUBLE_EQ(j.settings.hotend, 200);
    EXPECT_DOUBLE_EQ(j.settings.bed, 60);
    EXPECT_FALSE(j.settings.relativeE);
    ASSERT_EQ(j.layers.size(), 5u);
    EXPECT_EQ(j.layers[4].line, 412);
    EXPECT_DOUBLE_EQ(j.layers[4].z, 1.8);
    EXPECT_DOUBLE_EQ(j.layers[3].e, 90.375);
    EXPECT_EQ(j.layers[4].fan, 255);
    EXPECT_EQ(j.lastAcked, 455);
    EXPECT_FALSE(j.finished);
    EXPECT_EQ(j.damagedRecords, 0);
}

// What a crash can leave at the end of the file, and what must survive it.
TEST_F(PrintJournal, DamagedRecordsAreIgnored)
{
    const std::string whole = ReadText(WriteUnfinished());
    const std::string lastAcked = "acked line=455";
    const size_t cut = whole.rfind(lastAcked);
    ASSERT_NE(cut, std::string::npos);
    struct Case {
        const char* what;
        std::string text;
        int lastAcked;
        int damaged;
    } cases[] = {
        {"the last record cut short", whole.substr(0, whole.size() - 5), 412, 1},
        {"cut in its checksum", whole.substr(0, cut + lastAcked.size() + 4) + "\n", 412, 1},
        {"a block of zeros after it", whole + std::string(4096, '\0'), 455, 1},
        {"a record changed on the disk",
         whole.substr(0, cut) + "acked line=999" + whole.substr(cut + lastAcked.size()), 412, 1},
        {"the header alone", "corvane-journal 1\n", -1, 0},
    };
    for (const Case& c : cases) {
        const JournalContents j = ParseJournal(c.text);
        EXPECT_EQ(j.lastAcked, c.lastAcked) << c.what;
        EXPECT_EQ(j.damagedRecords, c.damaged) << c.what;
        EXPECT_FALSE(j.finished) << c.what;
    }
    EXPECT_TRUE(ParseJournal(whole.substr(0, cut)).hasJob);
    EXPECT_FALSE(ParseJournal("corvane-journal 1\n").hasJob);
    EXPECT_FALSE(ReadJournal(Path("none.journal")).exists);
}

// A new print of the file starts its journal afresh; a resumed one appends to
// the journal of the print it continues, and its lines count from the layer.
TEST_F(PrintJournal, NewPrintResumeAndFinish)
{
    const std::string path = WriteUnfinished();
    {
        JournalWriter w;
        ASSERT_TRUE(w.Append(path));
        w.Write(ResumeRecord(4, 412));
    }
    JournalContents j = ReadJournal(path);
    EXPECT_EQ(j.resumes, 1);
    EXPECT_EQ(j.lastAcked, 412);  // the resumed print has acknowledged nothing yet
    EXPECT_EQ(j.layers.size(), 5u);
    {
        JournalWriter w;
        ASSERT_TRUE(w.Append(path));
        w.Write(AckedRecord(430));
        w.Write(FinishedRecord());
    }
    j = ReadJournal(path);
    EXPECT_EQ(j.lastAcked, 430);
    EXPECT_TRUE(j.finished);
    {
        JournalWriter w;
        ASSERT_TRUE(w.Create(path));
        JournalJob job = Job();
        job.hash = 1;
        w.Write(JobRecord(job));
    }
    j = ReadJournal(path);
    EXPECT_TRUE(j.hasJob);
    EXPECT_EQ(j.job.hash, 1u);
    EXPECT_FALSE(j.finished);
    EXPECT_TRUE(j.layers.empty());
    EXPECT_EQ(j.lastAcked, -1);
}

TEST_F(PrintJournal, WhereJournalsLive)
{
    WriteText(Path("a.gcode"), "G1 X1\n");
    WriteText(Path("b.gcode"), "G1 X1\n");
    mkdir(Path("sub").c_str(), 0755);
    {
        EnvironmentValue state("XDG_STATE_HOME", Path("state").c_str());
        EXPECT_EQ(JournalFolder(), Path("state") + "/corvane/journals");
        const std::string a = JournalPathFor(Path("a.gcode"));
        EXPECT_EQ(a.rfind(JournalFolder() + "/a.gcode.", 0), 0u) << a;
        // One journal per file, however the file is named on the command line.
        EXPECT_EQ(JournalPathFor(Path("sub/../a.gcode")), a);
        EXPECT_NE(JournalPathFor(Path("b.gcode")), a);
        // The folders are made on the first print, private to the user.
        JournalWriter w;
        ASSERT_TRUE(w.Create(a)) << w.Error();
        struct stat info {};
        ASSERT_EQ(stat(JournalFolder().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    {
        EnvironmentValue state("XDG_STATE_HOME", nullptr);
        EnvironmentValue home("HOME", Path("home").c_str());
        EXPECT_EQ(JournalFolder(), Path("home") + "/.local/state/corvane/journals");
    }
    {
        // A relative XDG_STATE_HOME is not to be used.
        EnvironmentValue state("XDG_STATE_HOME", "relative/state");
        EnvironmentValue home("HOME", Path("home").c_str());
        EXPECT_EQ(JournalFolder(), Path("home") + "/.local/state/corvane/journals");
    }
    {
        EnvironmentValue state("XDG_STATE_HOME", nullptr);
        EnvironmentValue home("HOME", nullptr);
        EXPECT_EQ(JournalPathFor(Path("a.gcode")), "");
        JournalWriter w;
        EXPECT_FALSE(w.Create(""));
        EXPECT_FALSE(w.Error().empty());
    }
    // A folder that cannot be made: the writer says why instead of failing quietly.
    WriteText(Path("blocker"), "");
    JournalWriter w;
    EXPECT_FALSE(w.Create(Path("blocker/j/x.journal")));
    EXPECT_FALSE(w.Error().empty());
}

}  // namespace
