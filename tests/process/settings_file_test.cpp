/*
 * Checks how ProcessController settings go out to an XML file and come back: which keys a save
 * writes and in what order, how odd or absent values read, and what a save leaves alone in a file
 * that already exists. ExpectedKeyOrder holds the list of keys; the fresh save is compared with
 * it, and the round trip walks through it to prove that its test values cover the keys. Attribute
 * fetches the stored text of one key where the written form matters and not just the field. Tests
 * that touch files work in the folder of the SettingsFolder fixture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "process/ProcessController.h"
#include "settings_test_folder.h"
#include "xml/XmlDocument.h"

namespace {

// Every key a save writes, in the order of a newly made file.
std::vector<std::string> ExpectedKeyOrder()
{
    // Names are compared exactly and in sequence, so the spelling must be the one in the file,
    // PolygonOpasity and FileLogginEnabled included. Each line that is followed by another needs
    // its closing blank, since adjacent literals are joined as they stand and two keys would
    // become one.
    std::string keys =
        "RaftSize RaftBaseLayerCount RaftMaterialPrDistanceRatio RaftRotation RaftBaseDistance "
        "RaftBaseThickness RaftBaseTemperature RaftInterfaceLayerCount "
        "RaftInterfaceMaterialPrDistanceRatio RaftRotationPrLayer RaftInterfaceDistance "
        "RaftInterfaceThickness RaftInterfaceTemperature GCodeStartText GCodeLayerText GCodeEndText "
        "m_sPortName ValidateConnection ";
    // Button keys count from 1 while the arrays count from 0, so CustomButton1Label belongs to
    // CustomButtonLabels[0]. Text comes before Label for each button, which makes 40 keys in this
    // loop.
    for (int n = 1; n <= 20; ++n)
        keys += "CustomButton" + std::to_string(n) + "Text CustomButton" + std::to_string(n) + "Label ";
    keys +=
        "m_iSerialSpeed GCodeDrawStart GCodeDrawEnd ShellOnly ShellCount MinPrintSpeedXY "
        "MaxPrintSpeedXY MinPrintSpeedZ MaxPrintSpeedZ DistanceToReachFullSpeed extrusionFactor "
        "EnableAcceleration UseIncrementalEcode Use3DGcode EnableAntiooze AntioozeDistance "
        "AntioozeSpeed FanThreshold FileLogginEnabled TempReadingEnabled "
        "ClearLogfilesWhenPrintStarts m_fVolume.x m_fVolume.y m_fVolume.z PrintMargin.x "
        "PrintMargin.y PrintMargin.z ExtrudedMaterialWidth LayerThickness InfillMultiplier "
        "InfillDistance InfillRotation InfillRotationPrLayer AltInfillDistance AltInfillLayers "
        "PolygonOpasity CuttingPlaneValue Examine DisplayEndpoints DisplayNormals DisplayWireframe "
        "DisplayWireframeShaded DisplayPolygons DisplayAllLayers DisplayinFill DisplayDebuginFill "
        "DisplayDebug DisplayCuttingPlane DrawVertexNumbers DrawLineNumbers PolygonVal PolygonSat "
        "PolygonHue WireframeVal WireframeSat WireframeHue NormalsSat NormalsVal NormalsHue "
        "EndpointsSat EndpointsVal EndpointsHue GCodeExtrudeHue GCodeExtrudeSat GCodeExtrudeVal "
        "GCodeMoveHue GCodeMoveSat GCodeMoveVal Highlight NormalsLength EndPointSize "
        "TempUpdateSpeed DisplayGCode LuminanceShowsSpeed RaftEnable ApronEnable ApronPreview "
        "ApronSize ApronHeight ApronCoverageX ApronCoverageY ApronDistanceToObject "
        "ApronInfillDistance ShrinkFast ShrinkNice ShrinkMerrow Optimization ReceivingBufferSize "
        "ReceivingBufferBytes STLPath RFOPath GCodePath SettingsPath "
        // Keys added since go at the end, in the order of the settings table.
        "SolidTopLayers SolidBottomLayers SolidInfillDistance HoleCompensation MergeSegmentsForLink "
        "PrinterAcceleration PrinterRetractAcceleration PrinterJerkXY PrinterJerkZ PrinterJerkE "
        "PrinterMaxAccelerationX PrinterMaxAccelerationY PrinterMaxAccelerationZ PrinterMaxAccelerationE "
        "PrinterMaxFeedRateX PrinterMaxFeedRateY PrinterMaxFeedRateZ PrinterMaxFeedRateE "
        "HotendHeatingRate BedHeatingRate FilamentDiameter FilamentDensity MinLayerTime";
    std::istringstream in(keys);
    std::vector<std::string> order;
    // Extraction skips runs of blanks, so the blank left by the loop above and the ones between
    // the literals give no empty keys.
    for (std::string key; in >> key;) order.push_back(key);
    return order;
}

// Gives the text of one key as it stands in the file, still escaped, so a test can tell "1" from
// "1.000000". The text is parsed anew on each call. An absent key gives "<missing>" instead of a
// null dereference; two files that both lack a key therefore compare as equal.
std::string Attribute(const std::string& fileText, const std::string& key)
{
    XmlDocument document = XmlDocument::FromText(fileText);
    XmlAttribute* a = document.Root()->FindElement("ProcessController")->FindAttribute(key);
    return a ? a->EscapedValue() : "<missing>";
}

}  // namespace

// Loading a file that is not there must report failure, create nothing and leave the settings at
// their defaults, because the save that follows is checked for exactly those defaults.
TEST_F(SettingsFolder, FreshSaveWritesEveryKeyOnceInTableOrder)
{
    ProcessController settings;
    EXPECT_TRUE(!settings.LoadXML(Path("corvane.xml")));
    EXPECT_NE(access(Path("corvane.xml").c_str(), F_OK), 0) << "loading creates no file";
    ASSERT_TRUE(settings.SaveXML(Path("corvane.xml")));

    const std::string text = ReadText(Path("corvane.xml"));
    // The file is parsed again rather than searched as text, which also proves that it is well
    // formed. The checks on the error code and the root come first because the rest relies on
    // them.
    XmlDocument document = XmlDocument::FromText(text);
    ASSERT_EQ(document.ErrorCode(), 0);
    ASSERT_EQ(document.Root()->GetName(), "root");
    ASSERT_EQ(document.Root()->Children().size(), 1u);
    std::vector<std::string> written;
    for (const auto& a : document.Root()->FindElement("ProcessController")->Attributes())
        written.push_back(a->GetName());
    // Comparing whole vectors catches a missing key, a doubled key and a changed order in one go.
    EXPECT_EQ(written, ExpectedKeyOrder());
    // A new setting needs its name in ExpectedKeyOrder, a higher count here, a higher count in
    // SaveKeepsOtherElementsAndUnknownAttributes, and a value other than its default in
    // EveryKeyLoadsBackAsSaved.
    EXPECT_EQ(written.size(), 174u);

    // The samples pin the written form as well as the value. Floats have six decimals and counts
    // have none, but flags come in both forms: ShellOnly is "0" while RaftEnable is "0.000000".
    // The one shrink setting is spread over three keys, with a 1 for the chosen algorithm.
    const struct { const char* key; const char* value; } values[] = {
        {"RaftSize", "1.330000"}, {"RaftBaseLayerCount", "1"}, {"m_iSerialSpeed", "19200"},
        {"ValidateConnection", "1"}, {"ShellOnly", "0"}, {"DisplayGCode", "1.000000"},
        {"RaftEnable", "0.000000"}, {"ShrinkFast", "1"}, {"ShrinkNice", "0"}, {"ShrinkMerrow", "0"},
        {"FanThreshold", "-1.000000"}, {"m_fVolume.z", "140.000000"}, {"PolygonOpasity", "0.500000"},
        {"CustomButton7Label", "Custom button7"}, {"CustomButton7Text", ""}, {"m_sPortName", ""},
        {"SolidTopLayers", "0"}, {"SolidBottomLayers", "0"}, {"SolidInfillDistance", "0.700000"},
        {"HoleCompensation", "0.000000"},
        {"PrinterJerkZ", "0.400000"}, {"PrinterMaxFeedRateE", "45.000000"}, {"FilamentDensity", "1.240000"},
        {"MergeSegmentsForLink", "0"},
    };
    for (const auto& v : values) EXPECT_EQ(Attribute(text, v.key), v.value) << v.key;
}

// The texts are compared down to single blanks and line breaks, so reformatting them fails here
// even where a printer would see no difference.
TEST(SettingsDefaultsTest, StartAndEndTextsToTheBlank)
{
    const std::string start = DefaultGCodeStartText();
    EXPECT_EQ(start.substr(0, 41), "; GCode generated by Corvane by Vellmark\n");
    // The blanks cannot be worked out from a common column: the semicolon follows 33 characters
    // after G21, 35 after T0 and 29 after M104 S73.0.
    EXPECT_NE(start.find("\nG21" + std::string(30, ' ') + ";metric is good!\n"), std::string::npos);
    EXPECT_NE(start.find("\nT0" + std::string(33, ' ') + ";select new extruder\n"), std::string::npos);
    EXPECT_NE(start.find("\nM104 S73.0" + std::string(19, ' ') + ";set temperature\n"), std::string::npos);
    EXPECT_EQ(start.substr(start.size() - 4), "er\n\n") << "ends with two line breaks";
    int lines = 0;
    // The comparison is added as 0 or 1. The last of the nine breaks ends an empty line, as the
    // check on the final four characters shows.
    for (char c : start) lines += c == '\n';
    EXPECT_EQ(lines, 9);
    EXPECT_EQ(DefaultGCodeEndText(),
              "G1 X0 Y0 F2000.0       ;feed for start of next move\nM104 S0.0" + std::string(14, ' ')
                  + ";Heater off\n");
    // A new object must hold the same texts without any load, and its labels must be numbered from
    // 1 through 20.
    ProcessController fresh;
    EXPECT_EQ(fresh.GCodeStartText, start);
    EXPECT_EQ(fresh.CustomButtonLabels[0], "Custom button1");
    EXPECT_EQ(fresh.CustomButtonLabels[19], "Custom button20");
}

// Each case is a file with only the attributes given, loaded into a new object. The checks are
// lambdas without captures, so they convert to plain function pointers and can sit in the table.
TEST_F(SettingsFolder, ValuesReadAsTheirKindSays)
{
    // Flags do not all read alike: "0.5" is off for DisplayGCode, where only the integer part
    // counts, but on for ShellOnly, where any nonzero number does. Shrink flags are taken in turn,
    // so with ShrinkFast and ShrinkMerrow both 1 the result is Merrow.
    const struct { const char* attributes; const char* what; bool (*check)(const ProcessController&); } cases[] = {
        {"ShellCount=\"2.9\"", "a fractional shell count is truncated", [](const ProcessController& p) { return p.ShellCount == 2; }},
        {"ShrinkFast=\"1\" ShrinkMerrow=\"1\"", "the last set shrink flag wins", [](const ProcessController& p) { return p.ShrinkQuality == ShrinkAlgorithm::Merrow; }},
        {"ShrinkFast=\"0\" ShrinkNice=\"1\"", "ShrinkNice alone", [](const ProcessController& p) { return p.ShrinkQuality == ShrinkAlgorithm::Nice; }},
        {"DisplayGCode=\"1.000000\"", "a flag written as float reads on", [](const ProcessController& p) { return p.DisplayGCode; }},
        {"DisplayGCode=\"0.5\"", "a flag written as float needs a nonzero integer part", [](const ProcessController& p) { return !p.DisplayGCode; }},
        {"RaftEnable=\"1\"", "an integer 1 reads on as well", [](const ProcessController& p) { return p.RaftEnable; }},
        {"ShellOnly=\"0.5\"", "ShellOnly is read as a number", [](const ProcessController& p) { return p.ShellOnly; }},
        {"LayerThickness=\"thick\" m_iSerialSpeed=\"fast\"", "non-numbers read as 0", [](const ProcessController& p) { return p.LayerThickness == 0.0f && p.m_iSerialSpeed == 0; }},
        {"ApronCoverageX=\"60\" ApronSize=\"2.25\"", "apron values read as stored", [](const ProcessController& p) { return p.ApronCoverageX == 60.0f && p.ApronSize == 2.25f; }},
        {"ShellCount=\"1e30\"", "a huge shell count is clamped", [](const ProcessController& p) { return p.ShellCount == INT_MAX; }},
        {"", "missing keys take their load defaults", [](const ProcessController& p) {
             // This case has no attributes at all, so each value here comes from the load itself
             // or from the constructor. LayerThickness can only come from the load, as the loop
             // below changes it first.
             return p.LayerThickness == 0.4f && p.m_iSerialSpeed == 19200 && p.ValidateConnection
                    && p.DisplayGCode && p.ShrinkQuality == ShrinkAlgorithm::Fast && p.m_fVolume.z == 140.0f
                    && p.GCodeStartText == DefaultGCodeStartText(); }},
    };
    for (const auto& c : cases) {
        WriteText(Path("s.xml"), SettingsText(c.attributes));
        ProcessController settings;
        // Set to a value that no case expects, so that a load which skips the key is noticed:
        // absent must give 0.4 and "thick" must give 0, not 9.
        settings.LayerThickness = 9.0f;
        EXPECT_TRUE(settings.LoadXML(Path("s.xml")));
        EXPECT_TRUE(c.check(settings)) << c.what;
    }
}

// Three zero flags name no algorithm, so the earlier choice must stay. PolygonOpasity and Examine
// are absent from this file; other absent keys are reset to a default, so their unchanged values
// show that a load does not touch them.
TEST_F(SettingsFolder, LoadLeavesUnreadFieldsAndNoneSetShrinkFlagsAlone)
{
    WriteText(Path("s.xml"), SettingsText("ShrinkFast=\"0\" ShrinkNice=\"0\" ShrinkMerrow=\"0\""));
    ProcessController settings;
    settings.ShrinkQuality = ShrinkAlgorithm::Nice;
    settings.PolygonOpasity = 0.25f;
    settings.Examine = 0.75f;
    settings.LoadXML(Path("s.xml"));
    EXPECT_EQ(settings.ShrinkQuality, ShrinkAlgorithm::Nice);
    EXPECT_EQ(settings.PolygonOpasity, 0.25f);
    EXPECT_EQ(settings.Examine, 0.75f);
}

// The texts mix quotes, angle brackets, ampersands and both kinds of line break. Under the XML
// rules a bare line break in an attribute is read as a blank, so the breaks need escaping just as
// the markup characters do.
TEST_F(SettingsFolder, TextsWithMarkupCharactersSurviveSaveAndLoad)
{
    ProcessController settings;
    settings.GCodeStartText = "G1 X\"1\" ; <start> & go\r\nM104 S200 ; 'hot' && ready\n\n";
    settings.GCodeLayerText = "; layer <n>\n";
    // Index 4 is the button whose keys are CustomButton5Text and CustomButton5Label.
    settings.CustomButtonTexts[4] = "M106 ; fan & \"on\"";
    settings.CustomButtonLabels[4] = "Fan <on>";
    settings.AltInfillLayers = "0,-1";
    settings.m_sPortName = "/dev/ttyUSB0";
    ASSERT_TRUE(settings.SaveXML(Path("t.xml")));

    ProcessController loaded;
    ASSERT_TRUE(loaded.LoadXML(Path("t.xml")));
    EXPECT_EQ(loaded.GCodeStartText, settings.GCodeStartText);
    EXPECT_EQ(loaded.GCodeLayerText, settings.GCodeLayerText);
    EXPECT_EQ(loaded.CustomButtonTexts[4], settings.CustomButtonTexts[4]);
    EXPECT_EQ(loaded.CustomButtonLabels[4], "Fan <on>");
    EXPECT_EQ(loaded.AltInfillLayers, "0,-1");
    EXPECT_EQ(loaded.m_sPortName, "/dev/ttyUSB0") << "without a window the port name stays as loaded";
}

// Saving over an existing file must update it, not replace it: foreign elements and attributes
// stay, and known keys are changed in place or added.
TEST_F(SettingsFolder, SaveKeepsOtherElementsAndUnknownAttributes)
{
    WriteText(Path("s.xml"),
              "<?xml version=\"1.0\"?>\n<root>\n  <Other keep=\"yes\"><Inner/></Other>\n"
              "  <ProcessController Mine=\"42\" LayerThickness=\"0.2\"/>\n</root>\n");
    ProcessController settings;
    settings.LoadXML(Path("s.xml"));
    EXPECT_FLOAT_EQ(settings.LayerThickness, 0.2f);
    settings.LayerThickness = 0.3f;
    ASSERT_TRUE(settings.SaveXML(Path("s.xml")));

    XmlDocument document(Path("s.xml"));
    ASSERT_EQ(document.ErrorCode(), 0);
    // FindExistingElement can give null for an absent element, so the result is asserted before it
    // is used.
    XmlElement* other = document.Root()->FindExistingElement("Other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->FindAttribute("keep")->GetText(), "yes");
    EXPECT_NE(other->FindExistingElement("Inner"), nullptr);
    XmlElement* pc = document.Root()->FindExistingElement("ProcessController");
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->FindAttribute("Mine")->GetInt(), 42);
    EXPECT_EQ(pc->FindAttribute("LayerThickness")->EscapedValue(), "0.300000");
    // LayerThickness was already in the file and must be overwritten, not added again; a second
    // copy would make 176.
    EXPECT_EQ(pc->Attributes().size(), 175u) << "the unknown attribute plus the 174 keys";
}

// Sets the fields to values other than their defaults, saves, loads into a new object and saves
// again. The two files must match. A key that the load ignored would keep its default and show up
// as a difference.
TEST_F(SettingsFolder, EveryKeyLoadsBackAsSaved)
{
    ProcessController settings;
    settings.RaftSize = 2.5f; settings.RaftBaseLayerCount = 3; settings.RaftMaterialPrDistanceRatio = 1.25f;
    settings.RaftRotation = 30; settings.RaftBaseDistance = 3.5f; settings.RaftBaseThickness = 1.5f;
    settings.RaftBaseTemperature = 200; settings.RaftInterfaceLayerCount = 4;
    settings.RaftInterfaceMaterialPrDistanceRatio = 0.75f; settings.RaftRotationPrLayer = 45;
    settings.RaftInterfaceDistance = 1.5f; settings.RaftInterfaceThickness = 0.5f;
    settings.RaftInterfaceTemperature = 210; settings.RaftEnable = true;
    settings.GCodeStartText = "start"; settings.GCodeLayerText = "layer"; settings.GCodeEndText = "end";
    settings.m_sPortName = "/dev/ttyACM1"; settings.ValidateConnection = false;
    settings.m_iSerialSpeed = 115200; settings.FileLogginEnabled = false;
    settings.TempReadingEnabled = false; settings.ClearLogfilesWhenPrintStarts = false;
    settings.TempUpdateSpeed = 5; settings.ReceivingBufferSize = 8; settings.ReceivingBufferBytes = 127;
    // Every button gets its own text and label, so an index mixed up on loading changes the second
    // file.
    for (int i = 0; i < ProcessController::CustomButtonCount; ++i) {
        settings.CustomButtonTexts[i] = "G" + std::to_string(i);
        settings.CustomButtonLabels[i] = "B" + std::to_string(i);
    }
    settings.GCodeDrawStart = 0.25f; settings.GCodeDrawEnd = 0.75f;
    settings.ShellOnly = true; settings.ShellCount = 3; settings.ShrinkQuality = ShrinkAlgorithm::Nice;
    settings.ExtrudedMaterialWidth = 0.5f; settings.LayerThickness = 0.25f;
    settings.InfillMultiplier = 1.5f; settings.InfillDistance = 3; settings.InfillRotation = 30;
    settings.InfillRotationPrLayer = 60; settings.AltInfillDistance = 4; settings.AltInfillLayers = "1,2";
    settings.SolidTopLayers = 4; settings.SolidBottomLayers = 2; settings.SolidInfillDistance = 0.625f;
    settings.HoleCompensation = -0.125f;
    settings.Optimization = 0.125f; settings.MinPrintSpeedXY = 1000; settings.MaxPrintSpeedXY = 3000;
    settings.MinPrintSpeedZ = 50; settings.MaxPrintSpeedZ = 80; settings.DistanceToReachFullSpeed = 2;
    settings.extrusionFactor = 1.125f; settings.EnableAcceleration = true;
    settings.UseIncrementalEcode = false; settings.Use3DGcode = true; settings.EnableAntiooze = true;
    settings.AntioozeDistance = 2.5f; settings.AntioozeSpeed = 900; settings.FanThreshold = 12.5f;
    settings.m_fVolume = {210, 220, 230}; settings.PrintMargin = {5, 6, 0.5f};
    settings.ApronEnable = true; settings.ApronPreview = false; settings.ApronSize = 2;
    settings.ApronHeight = 8; settings.ApronCoverageX = 61; settings.ApronCoverageY = 62;
    settings.ApronDistanceToObject = 0.75f; settings.ApronInfillDistance = 2.75f;
    settings.CuttingPlaneValue = 0.25f;
    settings.DisplayEndpoints = true; settings.DisplayNormals = true; settings.DisplayWireframe = true;
    settings.DisplayWireframeShaded = false; settings.DisplayPolygons = false;
    settings.DisplayAllLayers = true; settings.DisplayinFill = false; settings.DisplayDebuginFill = true;
    settings.DisplayDebug = true; settings.DisplayCuttingPlane = true; settings.DrawVertexNumbers = true;
    settings.DrawLineNumbers = true; settings.DisplayGCode = false; settings.LuminanceShowsSpeed = true;
    // The colours step by 0.03125, from 0.03125 to 0.5625. These values are exact in a float and
    // fit in the six decimals written, so no rounding can blur the comparison, and no two colours
    // are alike.
    float colour = 0.0f;
    for (float* c : {&settings.PolygonVal, &settings.PolygonSat, &settings.PolygonHue,
                     &settings.WireframeVal, &settings.WireframeSat, &settings.WireframeHue,
                     &settings.NormalsSat, &settings.NormalsVal, &settings.NormalsHue,
                     &settings.EndpointsSat, &settings.EndpointsVal, &settings.EndpointsHue,
                     &settings.GCodeExtrudeHue, &settings.GCodeExtrudeSat, &settings.GCodeExtrudeVal,
                     &settings.GCodeMoveHue, &settings.GCodeMoveSat, &settings.GCodeMoveVal})
        *c = (colour += 0.03125f);
    settings.Highlight = 0.5f; settings.NormalsLength = 12; settings.EndPointSize = 6;
    settings.STLPath = "/m/stl"; settings.RFOPath = "/m/rfo"; settings.GCodePath = "/m/gcode";
    settings.SettingsPath = "/m/s.xml";
    settings.ReceivingBufferBytes = 127;
    // The limits run from 101.5 to 127 in steps of 1.5, again exact and all different. They must
    // come back as saved, so a load that pulled one of them to another value would fail the test.
    float limit = 100.0f;
    for (float* f : {&settings.PrinterAcceleration, &settings.PrinterRetractAcceleration, &settings.PrinterJerkXY,
                     &settings.PrinterJerkZ, &settings.PrinterJerkE, &settings.PrinterMaxAccelerationX,
                     &settings.PrinterMaxAccelerationY, &settings.PrinterMaxAccelerationZ,
                     &settings.PrinterMaxAccelerationE, &settings.PrinterMaxFeedRateX, &settings.PrinterMaxFeedRateY,
                     &settings.PrinterMaxFeedRateZ, &settings.PrinterMaxFeedRateE, &settings.HotendHeatingRate,
                     &settings.BedHeatingRate, &settings.FilamentDiameter, &settings.FilamentDensity,
                     &settings.MinLayerTime})
        *f = (limit += 1.5f);
    settings.MergeSegmentsForLink = true;
    ASSERT_TRUE(settings.SaveXML(Path("all.xml")));

    ProcessController loaded;
    ASSERT_TRUE(loaded.LoadXML(Path("all.xml")));
    // Saving what was loaded must give the same file: every key came back equal.
    ASSERT_TRUE(loaded.SaveXML(Path("again.xml")));
    // The comparison is on the whole text, so order and number format have to match too.
    EXPECT_EQ(ReadText(Path("again.xml")), ReadText(Path("all.xml")));
    EXPECT_EQ(loaded.ShrinkQuality, ShrinkAlgorithm::Nice);
    EXPECT_EQ(loaded.m_fVolume, settings.m_fVolume);
    EXPECT_EQ(loaded.PrintMargin, settings.PrintMargin);
    EXPECT_EQ(loaded.CustomButtonLabels, settings.CustomButtonLabels);
    EXPECT_EQ(loaded.GCodeMoveVal, settings.GCodeMoveVal);
    EXPECT_FALSE(loaded.DisplayGCode);
    EXPECT_TRUE(loaded.ShellOnly);
    // And the file differs from a default one in every key but the two never loaded.
    ProcessController defaults;
    ASSERT_TRUE(defaults.SaveXML(Path("defaults.xml")));
    const std::string all = ReadText(Path("all.xml")), plain = ReadText(Path("defaults.xml"));
    int same = 0;
    // A key left at its default would pass the round trip even if it were never read, so equal
    // texts are counted and must be none. Keys starting with Shrink are left out because choosing
    // Nice changes only two of the three: ShrinkFast goes from 1 to 0 and ShrinkNice from 0 to 1,
    // but ShrinkMerrow stays 0.
    for (const std::string& key : ExpectedKeyOrder())
        if (key != "PolygonOpasity" && key != "Examine" && key.rfind("Shrink", 0) != 0)
            same += Attribute(all, key) == Attribute(plain, key);
    EXPECT_EQ(same, 0) << "every key is covered by this round trip";
}

// With no name given, the save must go to SettingsBaseName plus ".xml" in the current folder. The
// working folder belongs to the whole process, so the test has to put it back.
TEST_F(SettingsFolder, SaveWithoutNameWritesTheDefaultFileInTheWorkingFolder)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ProcessController settings;
    settings.InfillDistance = 2.5f;
    // The result is kept and checked only after the folder is restored.
    bool saved = settings.SaveXML();
    ProcessController loaded;
    loaded.LoadXML(std::string(ProcessController::SettingsBaseName) + ".xml");
    // This comes before the remaining checks, so that a failure among them cannot leave later
    // tests running in the fixture's folder.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(saved);
    EXPECT_EQ(loaded.InfillDistance, 2.5f);
    // The full path proves that the file landed in the fixture's folder, and fixes the default
    // name as corvane.xml.
    EXPECT_EQ(access(Path("corvane.xml").c_str(), F_OK), 0);
}
