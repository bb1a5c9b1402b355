#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process/ProcessController.h"
#include "settings_test_folder.h"

namespace {

// While alive, no file of this process may grow beyond `bytes`; writes past it
// fail as on a full disk. Works for root too, unlike a read-only folder.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool Active() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

}  // namespace

TEST_F(SettingsFolder, FailedSaveLeavesTheOldFileIntact)
{
    const std::string path = Path("s.xml");
    ProcessController settings;
    settings.LayerThickness = 0.3f;
    ASSERT_TRUE(settings.SaveXML(path));
    const std::string before = ReadText(path);

    settings.LayerThickness = 0.1f;
    {
        FileSizeLimit limit(1024);  // the settings file is several kilobytes
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(settings.SaveXML(path)) << "a write cut short is reported";
    }
    EXPECT_EQ(ReadText(path), before);
    EXPECT_FLOAT_EQ(settings.LayerThickness, 0.1f) << "the settings in memory are unchanged";

    EXPECT_FALSE(settings.SaveXML(Path("missing/s.xml")));

    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        EXPECT_FALSE(settings.SaveXML(path));
        EXPECT_EQ(ReadText(path), before);
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }
    // Nothing but the settings file itself was left in the folder.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(SettingsFolder, SaveRefusesToReplaceAnExistingFileItCannotRead)
{
    // Saving keeps what the file holds besides the settings; a file that cannot
    // be read would lose all of that, so it is left alone. A link that points
    // at itself cannot be read even by root, yet renaming over it would work.
    const std::string loop = Path("loop.xml");
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    ProcessController settings;
    EXPECT_FALSE(settings.SaveXML(loop));
    struct stat info{};
    ASSERT_EQ(lstat(loop.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";

    if (geteuid() != 0) {
        const std::string locked = Path("locked.xml");
        WriteText(locked, SettingsText("Mine=\"1\""));
        ASSERT_EQ(chmod(locked.c_str(), 0), 0);
        EXPECT_FALSE(settings.SaveXML(locked));
        ASSERT_EQ(chmod(locked.c_str(), 0644), 0);
        EXPECT_EQ(ReadText(locked), SettingsText("Mine=\"1\""));
    }
}

TEST_F(SettingsFolder, BadFilesLoadWithDefaultsForWhatCannotBeRead)
{
    ProcessController saved;
    saved.LayerThickness = 0.3f;
    saved.InfillDistance = 3.0f;
    ASSERT_TRUE(saved.SaveXML(Path("good.xml")));
    const std::string good = ReadText(Path("good.xml"));

    const size_t infill = good.find("InfillDistance=");
    // `clean`: the reader found nothing to complain about (garbage can be
    // well-formed enough, and end tags match by depth, not by name).
    const struct { const char* what; std::string text; bool clean; float layer; float infill; } cases[] = {
        {"cut inside the settings tag", good.substr(0, infill), false, 0.4f, 2.0f},
        {"cut after the settings element", good.substr(0, good.find("</root>")), false, 0.3f, 3.0f},
        {"binary garbage", std::string("\x00\xff<\x01?>\"<<</>\xfe", 14) + std::string(3000, '\x9c'), true, 0.4f, 2.0f},
        {"garbage without a tag", std::string(5000, '\x01'), false, 0.4f, 2.0f},
        {"unbalanced tags", "<?xml ?><root><ProcessController LayerThickness=\"0.3\"></a></b></c>", true, 0.3f, 2.0f},
        {"unclosed tags", "<?xml ?><root><ProcessController LayerThickness=\"0.3\"><a><b>", false, 0.3f, 2.0f},
        {"deep nesting", "<?xml ?>" + std::string(500000, '<') + "<root>", false, 0.4f, 2.0f},
        {"deep elements", "<?xml ?>" + [] { std::string t; for (int i = 0; i < 100000; ++i) t += "<a>"; return t; }(), false, 0.4f, 2.0f},
        {"empty file", "", false, 0.4f, 2.0f},
    };
    for (const auto& c : cases) {
        WriteText(Path("bad.xml"), c.text);
        ProcessController settings;
        EXPECT_EQ(settings.LoadXML(Path("bad.xml")), c.clean) << c.what;
        EXPECT_FLOAT_EQ(settings.LayerThickness, c.layer) << c.what;
        EXPECT_FLOAT_EQ(settings.InfillDistance, c.infill) << c.what;
        EXPECT_EQ(settings.m_iSerialSpeed, 19200) << c.what;
    }
}

TEST_F(SettingsFolder, HugeAttributeLoadsWhole)
{
    const std::string huge(100u << 20, 'G');
    WriteText(Path("huge.xml"), SettingsText("GCodeStartText=\"" + huge + "\" ShellCount=\"4\""));
    ProcessController settings;
    EXPECT_TRUE(settings.LoadXML(Path("huge.xml")));
    EXPECT_EQ(settings.GCodeStartText.size(), huge.size());
    EXPECT_EQ(settings.ShellCount, 4);
}
