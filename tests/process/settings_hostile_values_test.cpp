/*
 * Loads settings files with values that are infinite or far out of proportion and checks what the
 * load makes of them. Each case compares the one alert word for word, then finds the field through
 * SettingKeysInLoadOrder and checks the value it was given. A second test makes sure that the keys
 * around a refused one are still read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingAlerts.h"
#include "process/ProcessController.h"
#include "process/SettingsKeys.h"
#include "settings_test_folder.h"

namespace {

// A value no conversion can use is refused as the file is read: the key
// goes to the nearer end of its range, and one alert says which key and why.
TEST_F(SettingsFolder, NonFiniteAndFarOutValuesAreRefusedNamingTheKey)
{
    struct Case {
        const char* attributes;
        const char* key;
        const char* why;
        float kept;
    };
    // Both 1e39 and 1e308 exceed the largest float and become inf, while 1e30 stays finite and is
    // refused for its size. A margin may lie outside the volume by up to the volume's size: 1500
    // is 500 beyond a volume of 1000 and passes, though it would be refused against the default
    // 200.
    const Case cases[] = {
        {"RaftSize=\"1e308\"", "RaftSize", "is inf, not a finite number; it is set to 50, the end of its range.", 50},
        {"LayerThickness=\"-1e999\"", "LayerThickness",
         "is -inf, not a finite number; it is set to 0.1, the end of its range.", 0.1f},
        {"InfillDistance=\"1e39\"", "InfillDistance", "is inf, not a finite number; it is set to 10, the end of its range.",
         10},
        {"RaftSize=\"1e30\"", "RaftSize", "is 1e+30, larger than the build volume; it is set to 50, the end of its range.",
         50},
        {"PrintMargin.x=\"1e17\"", "PrintMargin.x",
         "is 1e+17, beyond the build volume by more than its size; it is set to 100, the end of its range.", 100},
        {"PrintMargin.y=\"-250\"", "PrintMargin.y",
         "is -250, beyond the build volume by more than its size; it is set to -50, the end of its range.", -50},
        {"m_fVolume.z=\"1e6\"", "m_fVolume.z",
         "is 1e+06, larger than any printer (at most 100000 mm); it is set to 5000, the end of its range.", 5000},
        {"m_fVolume.x=\"1000\" PrintMargin.x=\"1500\"", "", "", 0},  // judged against the volume read with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string path = Path("s.xml");
        WriteText(path, SettingsText(c.attributes));
        ProcessController p;
        RecordingAlerts alerts;
        p.LoadXML(path);
        // An empty key marks a case that must load without any alert, so there is no field to look
        // up.
        if (*c.key == '\0') {
            EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
            continue;
        }
        ASSERT_EQ(alerts.messages.size(), 1u);
        EXPECT_EQ(alerts.messages[0], std::string("Setting ") + c.key + " in " + path + " " + c.why);
        std::vector<SettingKey> keys = SettingKeysInLoadOrder(p);
        for (const SettingKey& key : keys) {
            if (key.key == c.key) {
                // The field pointer leads into p itself, so this reads what the load stored.
                EXPECT_EQ(*std::get<float*>(key.field), c.kept);
            }
        }
    }
}

// The other keys of the file are read as usual around a refused one.
TEST_F(SettingsFolder, TheOtherKeysOfAFileWithARefusedValueAreRead)
{
    const std::string path = Path("s.xml");
    // The refused key stands between two good ones, so stopping at it would lose InfillDistance.
    WriteText(path, SettingsText("LayerThickness=\"0.2\" RaftSize=\"1e999\" InfillDistance=\"3\""));
    ProcessController p;
    RecordingAlerts alerts;
    p.LoadXML(path);
    EXPECT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(p.RaftSize, 50.0f);
    EXPECT_EQ(p.LayerThickness, 0.2f);
    EXPECT_EQ(p.InfillDistance, 3.0f);
}

}  // namespace
