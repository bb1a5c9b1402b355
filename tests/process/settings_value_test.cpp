/*
 * Checks the table of setting keys and the two stage structs built from Settings. Each key carries
 * a typed pointer into one Settings object, so the tests can write or compare fields without
 * naming them. One test scrambles the fields, loads a file that does not exist and compares the
 * result with a fresh Settings; another pins some default texts as strings. The last two pass
 * Settings through the Make functions and check the values the emitter and slicer receive.
 */
#include <gtest/gtest.h>

#include <string>

#include "gcode/EmissionSettings.h"
#include "process/ProcessController.h"
#include "process/SettingsKeys.h"
#include "process/StageSettings.h"
#include "settings_test_folder.h"

namespace {

// Sets every keyed field away from anything a default could be.
void Scramble(Settings& s)
{
    // Walks the save order because it also holds the two keys that loading skips; those must be
    // scrambled too, or the check that they stay untouched would prove nothing.
    for (const SettingKey& key : SettingKeysInSaveOrder(s)) {
        switch (key.kind) {
        case SettingKind::Float: *std::get<float*>(key.field) = -12345.5f; break;
        case SettingKind::Int:
        case SettingKind::IntReadAsFloat:
        case SettingKind::ShrinkFlag: *std::get<int*>(key.field) = -777; break;
        case SettingKind::BoolAsInt:
        case SettingKind::BoolAsFloat:
        case SettingKind::BoolReadAsFloat: {
            // A bool has no out-of-range value, so it is flipped. This differs from the default
            // only if the field still held it, so a second Scramble on the same object would undo
            // the first.
            bool& b = *std::get<bool*>(key.field);
            b = !b;
            break;
        }
        case SettingKind::Text: *std::get<std::string*>(key.field) = "scrambled"; break;
        }
    }
}

bool SameValue(const SettingKey& a, const SettingKey& b)
{
    // The index check must come first: with different field types, std::get would throw
    // std::bad_variant_access. Values are compared through the pointers, since the pointers belong
    // to different objects and never match.
    return a.field.index() == b.field.index() &&
           std::visit([&](auto* pa) { return *pa == *std::get<decltype(pa)>(b.field); }, a.field);
}

}  // namespace

// A missing key loads the text made from a fresh Settings; reading that text
// back must give the very value the fresh Settings holds, for every key.
TEST_F(SettingsFolder, EveryMissingKeyLoadsAsTheDefaultValue)
{
    ProcessController loaded;
    Scramble(loaded);
    // Scrambling before the load matters: a key the loader passed over would keep -777 or
    // "scrambled" instead of looking like a correct default.
    loaded.LoadXML(Path("missing.xml"));

    Settings fresh;
    const auto loadedKeys = SettingKeysInLoadOrder(loaded);
    const auto freshKeys = SettingKeysInLoadOrder(fresh);
    // Stops the test on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(loadedKeys.size(), freshKeys.size());
    for (size_t i = 0; i < loadedKeys.size(); ++i)
        EXPECT_TRUE(SameValue(loadedKeys[i], freshKeys[i])) << loadedKeys[i].key;
    // The two saved-only keys are not read; everything else is.
    EXPECT_EQ(loaded.PolygonOpasity, -12345.5f);
    EXPECT_EQ(loaded.Examine, -12345.5f);
}

TEST(SettingsValueTest, LoadDefaultTextsAreTheFileForms)
{
    Settings fresh;
    const struct { const char* key; const char* text; } cases[] = {
        {"RaftSize", "1.33"}, {"Optimization", "0.05"}, {"PolygonHue", "0.54"}, {"FanThreshold", "-1"},
        {"m_iSerialSpeed", "19200"}, {"ShellCount", "1"}, {"DisplayGCode", "1"}, {"ShellOnly", "0"},
        {"ShrinkFast", "1"}, {"ShrinkNice", "0"}, {"ShrinkMerrow", "0"},
        {"CustomButton7Label", "Custom button7"}, {"CustomButton7Text", ""}, {"m_sPortName", ""},
    };
    const auto keys = SettingKeysInLoadOrder(fresh);
    for (const auto& c : cases) {
        bool found = false;
        for (const SettingKey& key : keys)
            if (key.key == c.key) {
                found = true;
                EXPECT_EQ(key.loadDefault, c.text) << c.key;
            }
        // Without this flag, a key absent from the load list would pass, as no comparison would
        // run for it.
        EXPECT_TRUE(found) << c.key;
    }
}

// The emitter keeps its own defaults for callers without settings; they must
// be the settings' defaults.
TEST(StageSettingsTest, EmissionDefaultsAreTheSettingsDefaults)
{
    const EmissionSettings made = MakeEmissionSettings(Settings());
    const EmissionSettings plain;
    EXPECT_EQ(made.MinPrintSpeedXY, plain.MinPrintSpeedXY);
    EXPECT_EQ(made.MaxPrintSpeedXY, plain.MaxPrintSpeedXY);
    EXPECT_EQ(made.MinPrintSpeedZ, plain.MinPrintSpeedZ);
    EXPECT_EQ(made.DistanceToReachFullSpeed, plain.DistanceToReachFullSpeed);
    EXPECT_EQ(made.extrusionFactor, plain.extrusionFactor);
    EXPECT_EQ(made.InfillMultiplier, plain.InfillMultiplier);
    EXPECT_EQ(made.UseIncrementalEcode, plain.UseIncrementalEcode);
    EXPECT_EQ(made.Use3DGcode, plain.Use3DGcode);
    EXPECT_EQ(made.EnableAcceleration, plain.EnableAcceleration);
}

TEST(StageSettingsTest, SlicingValuesFollowTheSettings)
{
    Settings s;
    s.Optimization = 0.1f; s.ShellOnly = true; s.ShrinkQuality = 2; s.ExtrudedMaterialWidth = 0.5f;
    s.ShellCount = 3; s.InfillDistance = 1.5f; s.AltInfillDistance = 4; s.InfillRotation = 30;
    s.InfillRotationPrLayer = 60; s.AltInfillLayers = "0,-1";
    // The second argument is the layer count that negative entries are resolved against: with 10
    // layers, "0,-1" gives 0 and 10 - 1 = 9.
    const LayerSlicingSettings made = MakeLayerSlicingSettings(s, 10);
    EXPECT_EQ(made.Optimization, 0.1f);
    EXPECT_TRUE(made.ShellOnly);
    EXPECT_EQ(made.ShrinkQuality, 2);
    EXPECT_EQ(made.ExtrudedMaterialWidth, 0.5f);
    EXPECT_EQ(made.ShellCount, 3);
    EXPECT_EQ(made.InfillDistance, 1.5f);
    EXPECT_EQ(made.AltInfillDistance, 4.0f);
    EXPECT_EQ(made.InfillRotation, 30.0f);
    EXPECT_EQ(made.InfillRotationPrLayer, 60.0f);
    EXPECT_EQ(made.altInfillLayers, (std::vector<int>{0, 9})) << "negative layers count from the top";
}
