#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "process/SettingsDoc.h"
#include "process/SettingsKeys.h"

namespace {

std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kMarkers =
    "intro\n<!-- settings table: made from common/SettingsTable.h by tools/settings_doc, do not edit -->\n"
    "| stale |\n<!-- end of settings table -->\nafter\n";

}  // namespace

// The README lists exactly what the table holds; after changing the table,
// `build/settings_doc README.md` writes the new list.
TEST(SettingsDocTest, ReadmeHoldsTheTablesSection)
{
    const std::string readme = ReadFile(CORVANE_SOURCE_DIR "/README.md");
    ASSERT_FALSE(readme.empty()) << CORVANE_SOURCE_DIR "/README.md";
    EXPECT_EQ(SettingsReadmeSectionOf(readme), SettingsReadmeSection())
        << "the README's settings section is not the table's: run build/settings_doc README.md";
}

TEST(SettingsDocTest, SectionNamesEveryKeyWithItsDefaultAndReaders)
{
    const std::string section = SettingsReadmeSection();
    const char* rows[] = {
        "| `InfillDistance` | `2` | 0.1 to 10 | number | slicing, layer preview | Distance in mm between infill lines |\n",
        "| `m_fVolume.x`, `m_fVolume.y`, `m_fVolume.z` | `200`, `200`, `140` |",
        "| `ShrinkFast` / `ShrinkNice` / `ShrinkMerrow` | `1` / `0` / `0` |",
        "| `CustomButton1Label` … `CustomButton20Label` | `Custom button1` … `Custom button20` |",
        "| `GCodeStartText` | built-in GCode |",
        "| `DisplayGCode` | `1` |  | 0.000000 or 1.000000 | drawing |",
    };
    for (const char* row : rows) EXPECT_NE(section.find(row), std::string::npos) << row;
    for (const SettingDef& def : SettingDefs()) {
        const std::vector<std::string> keys = SettingKeyNames(def);
        if (!keys.empty())
            EXPECT_NE(section.find("`" + keys.front() + "`"), std::string::npos) << keys.front();
        else
            EXPECT_EQ(section.find("`" + std::string(def.field) + "`"), std::string::npos)
                << def.field << " has no key and is not listed";
    }
}

TEST(SettingsDocTest, WritingReplacesOnlyTheMarkedPart)
{
    const std::string written = WithSettingsReadmeSection(kMarkers);
    EXPECT_EQ(written.substr(0, 6), "intro\n");
    EXPECT_EQ(written.substr(written.size() - 6), "after\n");
    EXPECT_EQ(SettingsReadmeSectionOf(written), SettingsReadmeSection());
    EXPECT_EQ(written.find("stale"), std::string::npos);
    EXPECT_EQ(WithSettingsReadmeSection("no markers\n"), "");
    EXPECT_EQ(SettingsReadmeSectionOf("<!-- end of settings table -->\n"), "");
}
