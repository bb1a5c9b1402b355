#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingAlerts.h"
#include "process/ProcessController.h"
#include "process/SettingsKeys.h"
#include "settings_test_folder.h"

namespace {

// A value no conversion can use is refused as the file is read: the key
// keeps the value it had, and one alert says which key and why.
TEST_F(SettingsFolder, NonFiniteAndFarOutValuesAreRefusedNamingTheKey)
{
    struct Case {
        const char* attributes;
        const char* key;
        const char* why;
        float kept;
    };
    const Case cases[] = {
        {"RaftSize=\"1e308\"", "RaftSize", "is inf, not a finite number; it keeps 1.33.", 1.33f},
        {"LayerThickness=\"-1e999\"", "LayerThickness", "is -inf, not a finite number; it keeps 0.4.", 0.4f},
        {"InfillDistance=\"1e39\"", "InfillDistance", "is inf, not a finite number; it keeps 2.", 2},
        {"RaftSize=\"1e30\"", "RaftSize", "is 1e+30, larger than the build volume; it keeps 1.33.", 1.33f},
        {"PrintMargin.x=\"1e17\"", "PrintMargin.x", "is 1e+17, beyond the build volume by more than its size; it keeps 10.",
         10},
        {"PrintMargin.y=\"-250\"", "PrintMargin.y", "is -250, beyond the build volume by more than its size; it keeps 10.",
         10},
        {"m_fVolume.z=\"1e6\"", "m_fVolume.z", "is 1e+06, larger than any printer (at most 100000 mm); it keeps 140.",
         140},
        {"m_fVolume.x=\"1000\" PrintMargin.x=\"1500\"", "", "", 0},  // judged against the volume read with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string path = Path("s.xml");
        WriteText(path, SettingsText(c.attributes));
        ProcessController p;
        RecordingAlerts alerts;
        p.LoadXML(path);
        if (*c.key == '\0') {
            EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
            continue;
        }
        ASSERT_EQ(alerts.messages.size(), 1u);
        EXPECT_EQ(alerts.messages[0], std::string("Setting ") + c.key + " in " + path + " " + c.why);
        std::vector<SettingKey> keys = SettingKeysInLoadOrder(p);
        for (const SettingKey& key : keys)
            if (key.key == c.key)
                EXPECT_EQ(*std::get<float*>(key.field), c.kept);
    }
}

// A refused key keeps what the controller held before the file, not the default.
TEST_F(SettingsFolder, ARefusedValueKeepsTheValueBeforeTheLoad)
{
    const std::string path = Path("s.xml");
    WriteText(path, SettingsText("RaftSize=\"1e999\" LayerThickness=\"0.2\""));
    ProcessController p;
    p.RaftSize = 3;
    RecordingAlerts alerts;
    p.LoadXML(path);
    EXPECT_EQ(p.RaftSize, 3.0f);
    EXPECT_EQ(p.LayerThickness, 0.2f) << "the other keys of the file are read";
}

}  // namespace
