#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/AppHost.h"
#include "common/TextBuffer.h"
#include "gcode/ProgramTime.h"
#include "geometry/RFO.h"
#include "printer/PrinterControl.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "printer/ResumePlan.h"
#include "process/ProcessController.h"

// The application's operations on settings, project and program. Whoever
// shows them is its host (AppHost.h): the window, or head-less its own
// ConsoleHost; the application reaches the host only through that interface.
//
// A conversion lets the window handle its events between layers while it holds
// the project's models. Every operation here that would change the project or
// the program therefore refuses while one runs (RefusedWhileConverting); the
// settings need no such guard, since a conversion works on a copy of them.
class AppController {
public:
    // A run without a window: the host is `console`.
    AppController();
    // Shown by `host`, which outlives the controller. The printer connection
    // opens its channels with `factory` (tests pass a fake one), by default
    // real serial ports.
    explicit AppController(AppHost& host, SerialChannelFactory factory = {});
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The host of a run without a window; unused when another host was given.
    ConsoleHost console;

private:
    AppHost& m_host;
    // While the application lives, the alerts of the core under it go to its host.
    struct HostAlerts : AlertSink {
        explicit HostAlerts(AppHost& h) : host(h) {}
        void Alert(const std::string& message) override { host.Alert(message); }
        AppHost& host;
    } m_hostAlerts;
    ScopedAlertSink m_alertRoute;

public:
    ProcessController process;

    // The "Result" text: the GCode of the last conversion or file read.
    TextBuffer& Result() { return m_host.Result(); }
    // Where conversions and scripts show how far they are and are asked to stop; may be null.
    ProgressSink* Progress() { return m_host.Progress(); }

    // The selected tree items, first first, as ids of project objects and
    // files. The window's tree keeps it current; ReadStl and DuplicateSelected
    // select the file they add. Ids of deleted entries simply find nothing.
    std::vector<ItemId> selection;

    // The start, next-layer and end texts as the host has them.
    std::string StartText() const { return m_host.StartText(process); }
    std::string LayerText() const { return m_host.LayerText(process); }
    std::string EndText() const { return m_host.EndText(process); }

    // Loads the default settings file (SettingsBaseName + ".xml").
    void Init();

    bool IsConverting() const { return process.IsConverting(); }
    // While a conversion runs: shows "A conversion is running." and returns
    // true, and the caller must leave the project and the program alone.
    bool RefusedWhileConverting() const;

    // Reads an STL file into a new file entry of the selected object (the
    // object of the selected file, else the first object, made as "Unnamed
    // object" when there is none) and selects it. With newProject the project
    // is cleared first, but only once the file was read. False, with the
    // project unchanged, when the file cannot be read.
    bool ReadStl(const std::string& filename, bool newProject = false);
    // Loads a project file and the STL files it names, from the project's
    // folder. The project is replaced only when the project file was read
    // whole; a failed load leaves the old one as it was.
    bool ReadRFO(const std::string& filename);
    // Reads a GCode file into the program and the "Result" text. A file that
    // cannot be opened changes neither and is reported in an alert.
    bool ReadGCode(const std::string& filename);
    // Converts the project and replaces the "Result" text by the program text.
    // False when the conversion was refused or stopped; the "Result" text and
    // the program are then as they were.
    bool ConvertToGCode();
    // Empties the "Result" text / appends to it. The program the view draws
    // stays as it is.
    void ClearGCode();
    void AddText(const std::string& text);
    // How long the printer takes for the "Result" text, line by line, with
    // the printer's limits from the settings.
    ProgramTime EstimateTime() const;
    // "Estimated print time: H:MM:SS, filament L mm (M g)" of an estimate.
    std::string EstimateText(const ProgramTime& time) const;

    // ---- Settings the window sets by name ------------------------------------
    // "Fast" gives shrink quality 0, "Merrow" 2, any other name 1.
    void SetShrinkQuality(const std::string& name);
    // Stores value as the "X", "Y" or "Z" print margin (any other axis name
    // stores nothing), writes "ModelViewController::SetPrintMargin NON-WORKING"
    // and redraws: the margin shows only through the view and the next
    // conversion.
    void SetPrintMargin(const std::string& axis, float value);
    // Stores the GCode and the caption of custom button buttonNumber (1 to
    // 20) and puts the captions on the buttons; false, storing nothing, for a
    // number outside the stored lists.
    bool StoreCustomButton(int buttonNumber, const std::string& gcode, const std::string& label);
    // The host's view redraws; nothing without one.
    void RequestRedraw() { m_host.RequestRedraw(); }

    // ---- Editing the project ---------------------------------------------
    // What the first selected item stands for: an object and no file, a file
    // and its object, or (nothing or nothing known selected) the first object
    // and no file. Both null for a project without objects.
    struct Selected {
        RFO_Object* object = nullptr;
        RFO_File* file = nullptr;
    };
    Selected FindSelection();
    // An empty project, nothing selected.
    void NewProject();
    // Appends an empty object "Unnamed object"; its id, or NoItem when refused.
    ItemId NewObject();
    // Removes the first selected object or file; false when there was none.
    bool DeleteSelected();
    // When the first selected item is a file: a copy of it in the same object,
    // moved right by the model's width and 5 mm, and selected. Its id, or NoItem.
    ItemId DuplicateSelected();
    // Sets the "X", "Y" or "Z" translation of every selected object and file;
    // any other axis name moves nothing. Then the bounding box is recomputed.
    void SetSelectedPosition(const std::string& axis, float value);
    // Rotates the model of the first selected file about axis by angle
    // (radians); false when no file is selected. The bounding box is left to
    // the caller.
    bool RotateSelected(const Vector3f& axis, float angle);
    // The texts of FindSelection's object or file; nothing without one.
    void SetObjectName(const std::string& text);
    void SetFileLocation(const std::string& text) { SetFileText(&RFO_File::location, text); }
    void SetFileType(const std::string& text) { SetFileText(&RFO_File::filetype, text); }
    void SetFileMaterial(const std::string& text) { SetFileText(&RFO_File::material, text); }

    // ---- The printer ------------------------------------------------------
    // The controller owns the printer connection and its controls; they talk
    // through the host's printer widgets and run on its timers.
    RepRapSerial& Serial() { return *m_serial; }
    PrinterControl& Printer() { return *m_printer; }
    // Hands the current settings to the printer; after every settings change.
    void UpdatePrinterSettings();
    // Prints the "Result" text (the script's base:Print()): connects first
    // when needed, and never waits for the printer. Printing: the first lines
    // are on their way. WaitingForConnection: an attempt runs, and the print
    // starts from the timers once the firmware answered (the window's event
    // loop runs them; head-less, whoever runs console.timers). Refused: an
    // alert said why (already printing, not connected, a line too long).
    PrinterControl::Start Print();
    // The last print of the GCode file the "Result" text was read from, when
    // it did not finish and the text is still that file's: which layer to take
    // it up again from (fromLayer when 0 or more). problem is set otherwise.
    ResumeChoice ResumeOffer(int fromLayer = -1);
    // Prints the "Result" text again from the start of a layer of that print
    // after the prologue; false, with an alert, when it cannot.
    bool ResumePrint(int fromLayer = -1);

private:
    void SetFileText(std::string RFO_File::*field, const std::string& text);

    // Declared last: the controls go before the connection, the connection
    // (and its I/O thread) before everything it reports to.
    std::unique_ptr<RepRapSerial> m_serial;
    std::unique_ptr<PrinterControl> m_printer;
};

// The part of a path after its last "/" or "\", or the whole path.
std::string FileNameOf(const std::string& path);
// The part before the last "/" or "\", or "" when there is none.
std::string FolderOf(const std::string& path);
