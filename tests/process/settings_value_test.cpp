/*
 * Checks that the key table, the fields of Settings and the text defaults agree, and that slicing
 * values are copied over correctly. A list from SettingKeysInSaveOrder or SettingKeysInLoadOrder
 * points into the Settings object it was made from, so a test can change or compare fields through
 * the keys without naming them. The default test scrambles one object, loads a missing file into
 * it and compares it key by key with a fresh one. The table tests then count keys and look up
 * rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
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
    // The save order is used because it also holds the saved-only keys, which a load must leave
    // untouched. A key whose kind does not match the pointer type in its field makes std::get
    // throw.
    for (const SettingKey& key : SettingKeysInSaveOrder(s)) {
        switch (key.kind) {
        case SettingKind::Float:
        case SettingKind::SavedFloat: *std::get<float*>(key.field) = -12345.5f; break;
        case SettingKind::Int:
        case SettingKind::IntReadAsFloat: *std::get<int*>(key.field) = -777; break;
        case SettingKind::ShrinkFlag: *std::get<ShrinkAlgorithm*>(key.field) = ShrinkAlgorithm(-777); break;
        case SettingKind::BoolAsInt:
        case SettingKind::BoolAsFloat:
        case SettingKind::BoolReadAsFloat: {
            // A bool has no impossible value, so it is flipped, which leaves the default only if
            // the object still holds defaults and the key is listed once; a second flip would
            // restore it.
            bool& b = *std::get<bool*>(key.field);
            b = !b;
            break;
        }
        case SettingKind::Text: *std::get<std::string*>(key.field) = "scrambled"; break;
        // FAIL returns from Scramble only, so the calling test goes on with the remaining keys
        // unscrambled, but is marked failed.
        default: FAIL() << key.key << " has the kind of a whole setting";
        }
    }
}

bool SameValue(const SettingKey& a, const SettingKey& b)
{
    // The index test must come first: it guarantees that both fields hold the same pointer type,
    // so the std::get in the visitor cannot throw. Values are compared exactly, floats included.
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
    // This test never writes missing.xml, so every key that is read has to fall back on its
    // default text. The return value is not the point here.
    loaded.LoadXML(Path("missing.xml"));

    Settings fresh;
    const auto loadedKeys = SettingKeysInLoadOrder(loaded);
    const auto freshKeys = SettingKeysInLoadOrder(fresh);
    // The loop below indexes both lists by the same position, so a difference in length has to
    // stop the test.
    ASSERT_EQ(loadedKeys.size(), freshKeys.size());
    for (size_t i = 0; i < loadedKeys.size(); ++i)
        EXPECT_TRUE(SameValue(loadedKeys[i], freshKeys[i])) << loadedKeys[i].key;
    // The two saved-only keys are not read; everything else is.
    EXPECT_EQ(loaded.PolygonOpasity, -12345.5f);
    // -12345.5 is exact in a float, so an untouched field compares equal without a tolerance.
    EXPECT_EQ(loaded.Examine, -12345.5f);
}

// Pins how defaults are spelled: bools as 1 or 0, whole numbers without a decimal point, and the
// one shrink choice spread over three flags of which just ShrinkFast is 1.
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
        // Without this flag a key that is absent from the load order would pass unnoticed, since
        // nothing would be compared. The search does not stop at the first match, so a repeated
        // key is checked at each place.
        bool found = false;
        for (const SettingKey& key : keys)
            if (key.key == c.key) {
                found = true;
                EXPECT_EQ(key.loadDefault, c.text) << c.key;
            }
        EXPECT_TRUE(found) << c.key;
    }
}

// Every key the table makes is written once by a save (the two the file has
// always written twice excepted) and read once by a load (the saved-only
// ones excepted), so a setting added as a row is stored without more edits.
TEST(SettingsTableTest, EveryKeyOfTheTableIsSavedAndLoaded)
{
    Settings s;
    std::map<std::string, int> saved, loaded;
    for (const SettingKey& key : SettingKeysInSaveOrder(s)) ++saved[key.key];
    for (const SettingKey& key : SettingKeysInLoadOrder(s)) ++loaded[key.key];
    // The sizes are taken before the loop because saved[name] and loaded[name] insert a zero entry
    // for an absent name, which would hide a missing key from the totals below.
    const size_t savedKeys = saved.size(), loadedKeys = loaded.size();
    size_t keys = 0, savedOnly = 0;
    for (const SettingDef& def : SettingDefs())
        for (const std::string& name : SettingKeyNames(def)) {
            ++keys;
            savedOnly += def.kind == SettingKind::SavedFloat;
            const bool twice = name == "extrusionFactor" || name == "ApronInfillDistance";
            EXPECT_EQ(saved[name], twice ? 2 : 1) << name;
            const bool readTwice = name == "ValidateConnection";
            EXPECT_EQ(loaded[name], def.kind == SettingKind::SavedFloat ? 0 : readTwice ? 2 : 1) << name;
        }
    EXPECT_EQ(savedKeys, keys) << "a save writes a key the table lacks";
    EXPECT_EQ(loadedKeys + savedOnly, keys) << "a load reads a key the table lacks";
}

// Keys are unique over the table, and a field is found by its member.
TEST(SettingsTableTest, KeysAreUniqueAndFieldsFindTheirRow)
{
    std::set<std::string> names;
    for (const SettingDef& def : SettingDefs()) {
        for (const std::string& name : SettingKeyNames(def))
            EXPECT_TRUE(names.insert(name).second) << name << " twice";
        // Addresses are compared, so the lookup has to return the row inside the table itself, not
        // a copy.
        EXPECT_EQ(FindSettingDef(def.member), &def) << def.field;
        EXPECT_LE(def.min, def.max) << def.field;
    }
    // If the field is declared in a base class, &Settings::InfillDistance has that base's member
    // type; the cast turns it into a member of Settings.
    const SettingDef* infill = FindSettingDef(static_cast<float Settings::*>(&Settings::InfillDistance));
    ASSERT_NE(infill, nullptr);
    EXPECT_STREQ(infill->field, "InfillDistance");
    EXPECT_STREQ(infill->group, "SlicingSettings");
}

TEST(StageSettingsTest, SlicingValuesFollowTheSettings)
{
    // Paired fields get different values, such as 1.5 and 4 for the distances or 30 and 60 for the
    // rotations, so a mix-up between them shows.
    Settings s;
    s.Optimization = 0.1f; s.ShellOnly = true; s.ShrinkQuality = ShrinkAlgorithm::Merrow; s.ExtrudedMaterialWidth = 0.5f;
    s.ShellCount = 3; s.InfillDistance = 1.5f; s.AltInfillDistance = 4; s.InfillRotation = 30;
    s.InfillRotationPrLayer = 60; s.AltInfillLayers = "0,-1";
    // With 10 layers, the entry -1 becomes 10 - 1 = 9, the topmost index.
    const LayerSlicingSettings made = MakeLayerSlicingSettings(s, 10);
    EXPECT_EQ(made.Optimization, 0.1f);
    EXPECT_TRUE(made.ShellOnly);
    EXPECT_EQ(made.ShrinkQuality, ShrinkAlgorithm::Merrow);
    EXPECT_EQ(made.ExtrudedMaterialWidth, 0.5f);
    EXPECT_EQ(made.ShellCount, 3);
    EXPECT_EQ(made.InfillDistance, 1.5f);
    EXPECT_EQ(made.AltInfillDistance, 4.0f);
    EXPECT_EQ(made.InfillRotation, 30.0f);
    EXPECT_EQ(made.InfillRotationPrLayer, 60.0f);
    EXPECT_EQ(made.altInfillLayers, (std::vector<int>{0, 9})) << "negative layers count from the top";
}
