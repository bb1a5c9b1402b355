#pragma once
#include <string>

#include "common/Progress.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"
#include "gcode/GCode.h"
#include "geometry/RFO.h"
#include "geometry/Vector3f.h"
#include "process/Settings.h"

// What the conversion engine needs from whoever shows it: the application's
// host (app/AppHost.h) is one. Without one (tests, writing the default
// settings) the defaults do nothing, so the values stay as loaded.
class ProcessHost {
public:
    virtual ~ProcessHost() = default;
    // Before a save: the three GCode editors and the alternate-infill entry
    // hold the user's current texts; copy them into the settings.
    virtual void CopyTextsToSettings(Settings&) {}
    // After the custom-button keys were loaded: put the labels on the buttons.
    virtual void ShowCustomButtonLabels(const Settings&) {}
    // After m_sPortName was loaded: the name to keep (a known port, the first
    // known port, or "No ports found").
    virtual std::string ValidatePortName(const std::string& loaded) { return loaded; }
    // Where a conversion reports how far it is and is asked to stop; null for none.
    virtual ProgressSink* Progress() { return nullptr; }
};

// The conversion engine: the settings (its Settings base, so `process.LayerThickness`
// reads the setting and `const Settings& s = process` is the whole value), the
// project and the GCode program.
class ProcessController : public Settings {
public:
    // The default settings file, relative to the working folder; ".xml" is appended.
    static constexpr const char* SettingsBaseName = "./corvane";

    explicit ProcessController(ProcessHost* host = nullptr) : m_host(host) {}

    Settings& settings() { return *this; }
    const Settings& settings() const { return *this; }

    // Reads the named settings file; every key it lacks (or the whole file,
    // when missing or unreadable) takes its load default. True when the file
    // was read without an error.
    bool LoadXML(const std::string& filename);
    // Writes SettingsBaseName + ".xml" / the named file, keeping whatever else
    // the file held. The old file is replaced only by a complete new one;
    // false when it could not be written (the old file is then unchanged).
    bool SaveXML();
    bool SaveXML(const std::string& filename);

    // ---- The project and its conversion (ConvertToGCode.cpp, Raft.cpp) -----

    RFO rfo;      // the objects and files to print
    GCode gcode;  // the command list of the last conversion or GCode file read
    // Box of all placed files (CalcBoundingBoxAndCenter). Center is half the
    // extent, not the middle: the two agree while Min is the origin.
    Vector3f Center{100.0f, 100.0f, 0.0f};
    Vector3f Min{0.0f, 0.0f, 0.0f};
    Vector3f Max{200.0f, 200.0f, 200.0f};
    // Where the project stands on the bed: PrintMargin, plus RaftSize in x
    // and y while the raft is on.
    Vector3f PrintOffset{0.0f, 0.0f, 0.0f};
    // The view's zoom distance: the largest extent of the box (100 for none).
    float Zoom = 100.0f;
    // The emitter's tool position, last layer height and last command; every
    // conversion starts them afresh.
    EmissionState emission;
    // Threads that slice layers side by side; 0 takes every core. The output
    // is the same for any number.
    unsigned conversionThreads = 0;
    // Moves the last conversion dropped because they lay outside m_fVolume.
    size_t lastRemovedOutsideBox = 0;

    // Converts the project: the program's commands are replaced, `output` is
    // emptied and receives the GCode text (start text, the layers with the
    // layer text after every layer change, end text). False, with an alert and
    // nothing changed, when a conversion is already running or the settings
    // cannot make layers (a layer thickness or raft line distance of 0 or less).
    // False, with the program and `output` as they were, when the progress
    // sink asks to stop; that is looked at after each window of layers.
    bool ConvertToGCode(const std::string& startText, const std::string& layerText,
                        std::string& output, const std::string& endText);
    // True from the start of ConvertToGCode until it returns.
    bool IsConverting() const { return m_converting; }
    // Recomputes Min, Max, Center and Zoom from the placed files.
    void CalcBoundingBoxAndCenter();
    // Appends the raft of the given settings to the program and raises z by
    // its height.
    void MakeRaft(const Settings& s, float& z);
    // How many hatch lines MakeRaft would run through, over all raft layers.
    double RaftLineCount() const;
    // Project x object x file: a point is moved by the file's transform first.
    Matrix4f FileTransform(const RFO_Object& object, const RFO_File& file) const;
    // Empty when the settings can be converted, else why not.
    std::string CheckConversionSettings() const;
    // The largest distance from the origin, on any axis, of a corner of a
    // model's box as the conversion places it (margin and raft border
    // included); NaN or infinity when a transform makes one so.
    double FarthestPlacedCoordinate() const;

private:
    ProcessHost* const m_host;  // null: no one shows the settings or the progress
    ProgressSink* Progress() const { return m_host ? m_host->Progress() : nullptr; }
    // The layers the model's height makes, for the alternate-infill list's
    // negative entries.
    int ModelLayerCount(const Settings& s) const;
    // Starts the emitter and sets where the project stands on the bed; with the
    // raft on, makes it. Returns the raft's commands; zOffset is the height
    // the model's first layer is printed above its cut.
    std::vector<Command> StartOnBed(const Settings& s, float& zOffset);

    bool m_converting = false;
};
