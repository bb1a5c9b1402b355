/*
 * Checks what a ProcessController exchanges with its window when saving and loading. A save first
 * pulls the editor texts from the window into the settings; a load hands over the button captions
 * and lets the window replace the stored port name. FakeWindow supplies fixed texts and records
 * what it is given, so the tests can look at both sides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/ProcessController.h"
#include "settings_test_folder.h"

namespace {

// Stands in for the main window: its editors, custom buttons and port list.
class FakeWindow : public ProcessHost {
public:
    std::string startEditor = "; from the editor\n";
    std::string altInfillEntry = "2,-2";
    std::vector<std::string> knownPorts = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    std::string portAsLoaded;
    std::vector<std::string> buttonCaptions;
    int labelCalls = 0;

    void CopyTextsToSettings(Settings& p) override
    {
        p.GCodeStartText = startEditor;
        p.AltInfillLayers = altInfillEntry;
    }
    void ShowCustomButtonLabels(const Settings& p) override
    {
        ++labelCalls;
        buttonCaptions.assign(p.CustomButtonLabels.begin(), p.CustomButtonLabels.end());
    }
    std::string ValidatePortName(const std::string& loaded) override
    {
        // The name is recorded before any replacement, so a test can tell what the file held from
        // what was kept.
        portAsLoaded = loaded;
        for (const auto& port : knownPorts)
            if (port == loaded) return loaded;
        return knownPorts.empty() ? "No ports found" : knownPorts.front();
    }
};

}  // namespace

TEST_F(SettingsFolder, SaveTakesTheWindowsTextsFirst)
{
    FakeWindow window;
    ProcessController settings(&window);
    settings.GCodeStartText = "stale";
    ASSERT_TRUE(settings.SaveXML(Path("w.xml")));

    // This controller has no window, so the texts it ends up with can only come from the file.
    ProcessController loaded;
    loaded.LoadXML(Path("w.xml"));
    EXPECT_EQ(loaded.GCodeStartText, "; from the editor\n");
    EXPECT_EQ(loaded.AltInfillLayers, "2,-2");
}

TEST_F(SettingsFolder, LoadShowsButtonLabelsAndChecksThePortName)
{
    const struct { const char* stored; const char* kept; } ports[] = {
        {"/dev/ttyUSB1", "/dev/ttyUSB1"},
        {"COM3", "/dev/ttyUSB0"},
    };
    for (const auto& port : ports) {
        WriteText(Path("p.xml"), SettingsText(std::string("m_sPortName=\"") + port.stored
                                              + "\" CustomButton3Label=\"Home\""));
        // A new window for each case keeps labelCalls at one per load.
        FakeWindow window;
        ProcessController settings(&window);
        settings.LoadXML(Path("p.xml"));
        EXPECT_EQ(window.portAsLoaded, port.stored);
        EXPECT_EQ(settings.m_sPortName, port.kept);
        EXPECT_EQ(window.labelCalls, 1);
        ASSERT_EQ(window.buttonCaptions.size(), 20u);
        // Captions are indexed from 0, so button 3 is at index 2; button 4 is not in the file and
        // shows its default.
        EXPECT_EQ(window.buttonCaptions[2], "Home");
        EXPECT_EQ(window.buttonCaptions[3], "Custom button4");
    }

    // p.xml still holds COM3 from the last case, and with no ports there is no first one to fall
    // back on.
    FakeWindow noPorts;
    noPorts.knownPorts.clear();
    ProcessController settings(&noPorts);
    settings.LoadXML(Path("p.xml"));
    EXPECT_EQ(settings.m_sPortName, "No ports found");
}
