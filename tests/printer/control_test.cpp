// The print-job and manual operations: exact command texts, refusals and
// button states.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "PrinterRig.h"
#include "PtyPair.h"
#include "printer/WireLine.h"

namespace {

using Lines = std::vector<std::string>;

// Runs each table row against its own rig and compares the whole list of raw lines, so an extra or
// reordered command fails just like a wrong text. Each row must also raise no alert.
TEST(ManualControl, CommandTexts)
{
    struct Case {
        // Printed with a failing check, because the loop would otherwise not tell which row broke.
        const char* what;
        // Gets the rig as well as the control, since some rows must change settings through
        // Configure before they press anything.
        std::function<void(PrinterControl&, PrinterRig&)> action;
        // The complete output in order. Fan voltage scales to 255 at 12 V, so 5 V gives 5 / 12 *
        // 255 = 106.25, sent as 106. The debug bits start at 7: clearing 4 leaves 3, then setting
        // 8 gives 11. Custom buttons count from 1, so button 3 sends CustomButtonTexts[2], and
        // button 21 sends nothing.
        Lines sent;
    } cases[] = {
        {"move", [](PrinterControl& c, PrinterRig&) { c.Move("X", -0.1f); },
         {"G91", "G1 F2300", "G1 X-0.1 F2300", "G90"}},
        {"move z", [](PrinterControl& c, PrinterRig&) { c.Move("Z", 10); },
         {"G91", "G1 F70", "G1 Z10 F70", "G90"}},
        {"goto z takes the xy speed", [](PrinterControl& c, PrinterRig&) { c.Goto("Z", 20); },
         {"G1 F2300", "G1 Z20 F2300"}},
        {"home each axis with the firmware's homing", [](PrinterControl& c, PrinterRig&) { c.Home("X"); c.Home("Y"); c.Home("Z"); },
         {"G28 X", "G28 Y", "G28 Z"}},
        {"home all", [](PrinterControl& c, PrinterRig&) { c.Home("ALL"); }, {"G28"}},
        {"motors off", [](PrinterControl& c, PrinterRig&) { c.MotorsOff(); }, {"M84"}},
        {"bed heater", [](PrinterControl& c, PrinterRig&) { c.SetBedHeater(true, 60); c.SetBedHeater(true, 62.5f); c.SetBedHeater(false, 60); },
         {"M140 S60", "M140 S62.5", "M140 S0"}},
        {"heaters off", [](PrinterControl& c, PrinterRig&) { c.HeatersOff(); }, {"M104 S0", "M140 S0"}},
        {"extrude and retract take the length, whatever Reverse says", [](PrinterControl& c, PrinterRig&) { c.ExtruderForward = false; c.ExtruderLength = 5; c.Extrude(true); c.Extrude(false); },
         {"G1 F3000", "G92 E0", "G1 E5", "G1 F1500.0", "G92 E0", "G1 F3000", "G92 E0", "G1 E-5", "G1 F1500.0", "G92 E0"}},
        {"fan at 5 V", [](PrinterControl& c, PrinterRig&) { c.SetFanSpeed(PrinterControl::FanValueFromVoltage(5)); },
         {"M106 S106"}},
        {"fan at 12 V", [](PrinterControl& c, PrinterRig&) { c.SetFanSpeed(PrinterControl::FanValueFromVoltage(12)); },
         {"M106 S255"}},
        {"fan off", [](PrinterControl& c, PrinterRig&) { c.SetFanSpeed(0); }, {"M107"}},
        {"heater", [](PrinterControl& c, PrinterRig&) { c.SetHeater(true, 200); c.SetHeater(true, 212.5f); c.SetHeater(false, 200); },
         {"M104 S200", "M104 S212.5", "M104 S0"}},
        {"power", [](PrinterControl& c, PrinterRig&) { c.SetPower(true); c.SetPower(false); }, {"M80", "M81"}},
        {"extruder", [](PrinterControl& c, PrinterRig&) { c.RunExtruder(); },
         {"G1 F3000", "G92 E0", "G1 E150", "G1 F1500.0", "G92 E0"}},
        {"extruder reverse", [](PrinterControl& c, PrinterRig&) { c.ExtruderForward = false; c.ExtruderLength = 20; c.RunExtruder(); },
         {"G1 F3000", "G92 E0", "G1 E-20", "G1 F1500.0", "G92 E0"}},
        {"3D GCode extruder toggles", [](PrinterControl& c, PrinterRig& r) { r.Configure([](PrinterSettings& s) { s.Use3DGcode = true; }); c.RunExtruder(); c.RunExtruder(); c.RunExtruder(); },
         {"M101", "M103", "M101"}},
        {"debug bits", [](PrinterControl& c, PrinterRig&) { c.SetDebugBit(4, false); c.SetDebugBit(8, true); },
         {"M111 S3", "M111 S11"}},
        {"custom button", [](PrinterControl& c, PrinterRig& r) { r.Configure([](PrinterSettings& s) { s.CustomButtonTexts[2] = "G28 X0"; }); c.SendCustomButton(3); c.SendCustomButton(21); },
         {"G28 X0"}},
        {"typed line and test text", [](PrinterControl& c, PrinterRig&) { c.SendTypedLine("M114"); c.SendButtonText("M115"); },
         {"M114", "M115"}},
    };
    for (const Case& c : cases) {
        // A new rig per row, because the control keeps state between calls: the extruder toggle
        // alternates M101 and M103, and the debug bits build on the previous value.
        PrinterRig rig;
        RecordingAlerts alerts;
        c.action(rig.control, rig);
        EXPECT_EQ(rig.ui.RawSent(), c.sent) << c.what;
        EXPECT_TRUE(alerts.messages.empty()) << c.what;
    }
}

// Options for a fake firmware that answers nothing by itself, so a print advances only on replies
// the test feeds in.
FakeFirmwareOptions Silent()
{
    FakeFirmwareOptions o;
    o.silent = true;
    return o;
}

// Covers two kinds of refusal in turn: first bad axes and a start without a connection, then
// manual moves and a second start during a print.
TEST(ManualControl, UnknownAxesAndRefusalsWhilePrinting)
{
    PrinterRig rig(std::make_shared<FakeFirmware>(Silent()));
    RecordingAlerts alerts;
    // Axis names are matched by case, so a small "x" is unknown although "X" is valid.
    rig.control.Home("x");
    rig.control.Move("Q", 1);
    rig.control.Goto("E", 1);
    EXPECT_EQ(alerts.messages, (Lines{"Home called with unknown axis", "Move called with unknown axis",
                                      "Goto called with unknown axis"}));
    rig.control.BeginPrintJob();
    // Only the last message is compared, since the three axis alerts are still in the list.
    EXPECT_EQ(alerts.messages.back(), "Not connected to printer.\nCannot start printing");
    EXPECT_TRUE(rig.ui.RawSent().empty());

    ASSERT_TRUE(rig.ConnectScripted());
    rig.result.SetText("G1 X1\nG1 X2\nG1 X3\n");
    rig.control.BeginPrintJob();
    ASSERT_TRUE(rig.serial.IsPrinting());
    // Alerts and the sent log are emptied here so that the exact comparisons below see only what
    // the refused calls cause.
    alerts.messages.clear();
    rig.ui.ClearLogs();
    rig.control.Home("X");
    rig.control.Move("X", 1);
    rig.control.Goto("X", 1);
    // Taken before the refused start and compared again at the end: a refusal must neither rewind
    // the running print nor move it on.
    const int next = rig.serial.NextLine();
    EXPECT_EQ(rig.control.ConnectAndPrint(), PrinterControl::Start::Refused);
    EXPECT_EQ(alerts.messages, (Lines{"Can't go home while printing", "Can't move manually while printing",
                                      "Can't move manually while printing", "Already printing.\nCannot start printing"}));
    EXPECT_TRUE(rig.ui.RawSent().empty());
    EXPECT_TRUE(rig.serial.IsPrinting());
    EXPECT_EQ(rig.serial.NextLine(), next);
}

TEST(ManualControl, EmergencyStopGoesOutAheadOfThePrintAndReconnects)
{
    PrinterRig rig(std::make_shared<FakeFirmware>(Silent()));
    // With a window of two, five lines to print and no replies, part of the print is still unsent
    // when the stop comes.
    ASSERT_TRUE(rig.ConnectScripted(2));
    rig.result.SetText("G1 X1\nG1 X2\nG1 X3\nG1 X4\nG1 X5\n");
    rig.control.BeginPrintJob();
    ASSERT_TRUE(rig.serial.IsPrinting());
    rig.ui.ClearLogs();
    rig.control.EmergencyStop();
    // Straight onto the wire, bare, while print lines were still owed, and no "M81" after it.
    // The stop, bare, no power-off after it, then the new connection asking the firmware's name.
    EXPECT_EQ(rig.ui.RawSent(), (Lines{"M112", "M115"}));
    EXPECT_FALSE(rig.serial.IsPrinting());
    // The rest of the job is thrown away, so nothing is left to continue and the buttons go back
    // to a plain "Print" with no pause.
    EXPECT_EQ(rig.serial.QueuedLines(), 0);
    // A fresh connection to the same port: the halted firmware needs a reset.
    EXPECT_TRUE(rig.serial.IsConnected() || rig.serial.IsConnecting());
    const auto state = rig.ui.Snapshot();
    EXPECT_EQ(state.print.label, "Print");
    EXPECT_TRUE(state.print.active);
    EXPECT_FALSE(state.pause.active);
}

TEST(ManualControl, ShutDownGetsTheHeatersOffEvenPastAFirmwareThatTakesNothing)
{
    PrinterRig rig(std::make_shared<FakeFirmware>(Silent()));
    ASSERT_TRUE(rig.ConnectScripted(2));
    rig.result.SetText("G1 X1\nG1 X2\nG1 X3\nG1 X4\n");
    rig.control.BeginPrintJob();
    ASSERT_TRUE(rig.serial.IsPrinting());
    rig.ui.ClearLogs();
    // Two lines owed and no answer coming: the queue cannot drain, so the
    // three go out past it when the time is up.
    EXPECT_FALSE(rig.control.ShutDown(100));
    // Both heaters go off before the power does. ShutDown returned false because the queue did not
    // drain, yet these three lines must have gone out all the same.
    EXPECT_EQ(rig.ui.RawSent(), (Lines{"M104 S0", "M140 S0", "M81"}));
    EXPECT_FALSE(rig.serial.IsConnected());
    EXPECT_FALSE(rig.serial.IsPrinting());
}

// The head must already end in '*', because only the decimal checksum is appended to it.
std::string Numbered(const std::string& head) { return head + std::to_string(LineChecksum(head)); }

// Walks one job through its whole life with hand-fed replies. The window is four lines, commands
// included, so each "ok" that is fed decides exactly which line may leave next.
TEST(PrintJob, StartPauseContinueFinish)
{
    PrinterRig rig(std::make_shared<FakeFirmware>(Silent()));
    ASSERT_TRUE(rig.ConnectScripted(4));
    // Comment lines stay out; the empty line counts for progress but is not sent.
    rig.result.SetText("; start\nG21\n\nG1 X1 ; move\n;skip\nG1 X2");
    rig.control.BeginPrintJob();
    auto state = rig.ui.Snapshot();
    EXPECT_EQ(state.print.label, "Print");
    EXPECT_TRUE(state.print.pressed);
    EXPECT_FALSE(state.print.active);
    EXPECT_EQ(state.pause.label, "Pause");
    EXPECT_TRUE(state.pause.active);
    // G21, the empty line, G1 X1 and G1 X2 make four; the two comment lines are not counted.
    EXPECT_EQ(state.progressMaximum, 4);
    EXPECT_EQ(rig.serial.QueuedLines(), 4);

    // Sets the firmware's last line number to -1, so that the print can begin at N0. The 15 is the
    // XOR of all characters before the '*'.
    EXPECT_EQ(rig.NextWireLine(), " N-1 M110 *15");
    EXPECT_EQ(rig.NextWireLine(), "M111 S7");
    EXPECT_EQ(rig.NextWireLine(), " N-1 M110 *15");
    // The three commands before it still owe their "ok": one print line fits.
    EXPECT_EQ(rig.NextWireLine(), Numbered(" N0 G21 *"));
    // Three commands and N0 fill the window of four, so N1 has to wait.
    EXPECT_TRUE(rig.WireQuiet());
    rig.Feed("ok\r\nok\r\n");
    // Two answers free two places, so N1 and N2 leave together. The empty line used up no number,
    // and the text after ';' was cut off.
    EXPECT_EQ(rig.NextWireLine(), Numbered(" N1 G1 X1 *"));
    EXPECT_EQ(rig.NextWireLine(), Numbered(" N2 G1 X2 *"));

    rig.control.PausePrintJob();
    state = rig.ui.Snapshot();
    EXPECT_EQ(state.pause.label, "Continue");
    EXPECT_TRUE(state.pause.pressed);
    EXPECT_EQ(state.print.label, "Restart");
    EXPECT_TRUE(state.print.active);
    rig.Feed("ok\r\nok\r\n");  // lines in flight still answer; nothing is sent
    EXPECT_TRUE(rig.WireQuiet());

    // The two replies during the pause settled the second M110 and N0. N1 and N2 are still owed an
    // answer, which is why the print is not over yet.
    rig.control.ContinuePrintJob();
    EXPECT_TRUE(rig.serial.IsPrinting());
    rig.Feed("ok\r\n");  // line 1
    EXPECT_TRUE(rig.serial.IsPrinting());
    rig.Feed("ok\r\n");  // line 2, the last
    EXPECT_EQ(rig.NextWireLine(), Numbered(" N2 G1 X2 *"));  // sent again for the firmware to confirm
    rig.Feed("Serial Error: Line Number is not Last Line Number+1, Last Line:2\r\nResend:3\r\nok\r\n");
    EXPECT_FALSE(rig.serial.IsPrinting());
    state = rig.ui.Snapshot();
    EXPECT_EQ(state.progressLabel, "Print done");
    EXPECT_EQ(state.print.label, "Print");
    EXPECT_FALSE(state.print.pressed);
    EXPECT_TRUE(state.print.active);
    EXPECT_FALSE(state.pause.active);
    // Numbering is reset once more after the print has finished.
    EXPECT_EQ(rig.NextWireLine(), " N-1 M110 *15");
}

TEST(PrintJob, EdgesOfTheResultText)
{
    struct Case {
        std::string text;
        // Expected progress maximum, or -1 where the start is refused and the value is not looked
        // at. CR LF must count as one line end: empty lines count for progress, so splitting at
        // both characters would give more than 2.
        int queued;
        // Null where the start must succeed, otherwise the one alert expected.
        const char* alert;
    } cases[] = {
        {"; only\n;comments\n", 0, nullptr},
        {"", 0, nullptr},
        {"G\nG21\nG1 X1\n", 2, nullptr},  // the walk starts at the line holding character 2
        {"G21\r\nG1 X1\r\n", 2, nullptr},
        {"G21\rG1 X1\rM104 S0\r", 3, nullptr},  // CR alone ends a line too
        {"G21\n" + std::string(70000, 'X') + "\nG1 X1\n", -1, "Line 2 is longer than 64 KiB.\nCannot start printing"},
    };
    for (const Case& c : cases) {
        PrinterRig rig(std::make_shared<FakeFirmware>(Silent()));
        RecordingAlerts alerts;
        ASSERT_TRUE(rig.ConnectScripted());
        rig.result.SetText(c.text);
        const bool started = rig.control.BeginPrintJob();
        // Shortened because one of the texts holds a line of 70000 characters.
        const std::string what = c.text.substr(0, 20);
        if (c.alert) {
            EXPECT_FALSE(started) << what;
            EXPECT_EQ(alerts.messages, Lines{c.alert}) << what;
            // The text is checked before anything is sent: even the valid G21 ahead of the
            // overlong line must not reach the wire.
            EXPECT_TRUE(rig.WireQuiet()) << what;
            continue;
        }
        EXPECT_TRUE(started) << what;
        EXPECT_EQ(rig.ui.Snapshot().progressMaximum, c.queued) << what;
        // With nothing to send, the job finishes inside BeginPrintJob itself, as this firmware
        // gives no reply that could finish it later.
        if (c.queued == 0) {
            EXPECT_EQ(rig.ui.Snapshot().progressLabel, "Print done") << what;
            EXPECT_FALSE(rig.serial.IsPrinting());
        }
    }
}

TEST(PrintJob, PauseWhileIdleChangesNothing)
{
    PrinterRig rig(std::make_shared<FakeFirmware>(Silent()));
    // Compared with a later snapshot, so the test does not depend on what the idle labels say.
    const auto before = rig.ui.Snapshot();
    rig.control.PausePrintJob();
    const auto after = rig.ui.Snapshot();
    EXPECT_EQ(after.pause.label, before.pause.label);
    EXPECT_EQ(after.print.label, before.print.label);
    EXPECT_FALSE(rig.serial.IsPrinting());
    EXPECT_TRUE(rig.ui.RawSent().empty());
}

TEST(SerialPorts, ProbeAndValidate)
{
    // The slave side of a pseudo-terminal is a character device, so it can play the serial port
    // without hardware.
    PtyPair device;
    // Must be a writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/corvane_dev_XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string usb = root + "/ttyUSB0";
    const std::string byId = root + "/serial/by-id/usb-Fake_Printer-if00";
    ASSERT_EQ(symlink(device.SlavePath().c_str(), usb.c_str()), 0);
    // The parent comes first, as mkdir creates one level at a time. If either call failed, the
    // symlink check below would catch it.
    mkdir((root + "/serial").c_str(), 0755);
    mkdir((root + "/serial/by-id").c_str(), 0755);
    ASSERT_EQ(symlink(device.SlavePath().c_str(), byId.c_str()), 0);
    // A plain file is no serial device.
    { FILE* f = fopen((root + "/ttyACM0").c_str(), "w"); fclose(f); }

    PrinterRig rig;
    rig.control.DevRoot = root;
    rig.control.ProbeSerialPorts();
    // Both links lead to the same device and are still listed separately, ttyUSB first. The plain
    // file ttyACM0 is left out.
    EXPECT_EQ(rig.control.PortNames, (Lines{usb, byId}));
    EXPECT_EQ(rig.ui.Snapshot().portNames, (Lines{usb, byId}));
    EXPECT_EQ(rig.control.ValidatePortName(byId), byId);
    EXPECT_EQ(rig.control.ValidatePortName(device.SlavePath()), device.SlavePath());  // a character device
    // A name that is neither listed nor a device falls back to a known port, here the first in the
    // list.
    EXPECT_EQ(rig.control.ValidatePortName("COM3"), usb);

    // Removes only the link. The device stays open, so the by-id name still counts as present.
    unlink(usb.c_str());  // unplugged: still known, shown greyed
    rig.control.ProbeSerialPorts();
    EXPECT_EQ(rig.control.PortNames, (Lines{usb, byId}));
    // Runs parallel to PortNames: index 0 is the missing ttyUSB0, index 1 the by-id link.
    EXPECT_EQ(rig.control.PortPresent, (std::vector<bool>{false, true}));

    PrinterRig empty;
    empty.control.DevRoot = root + "/nothing";
    // With no port to fall back on, the caller gets this text in place of a port name.
    EXPECT_EQ(empty.control.ValidatePortName("COM1"), "No ports found");

    // Links and files go before their directories, and inner directories before outer ones,
    // because rmdir refuses a directory that is not empty. The ttyUSB0 link is already gone.
    unlink(byId.c_str());
    unlink((root + "/ttyACM0").c_str());
    rmdir((root + "/serial/by-id").c_str());
    rmdir((root + "/serial").c_str());
    rmdir(root.c_str());
}

}  // namespace
