#pragma once
#include <array>
#include <string>

#include "common/Progress.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"
#include "gcode/GCode.h"
#include "geometry/RFO.h"
#include "geometry/Vector3f.h"

class ProcessController;

// What the settings code needs from the window. The GUI derives from this and
// installs itself in ProcessController::window; without a window the defaults
// do nothing, so the head-less run and the tests keep the values as loaded.
class SettingsWindowHooks {
public:
    virtual ~SettingsWindowHooks() = default;
    // Before a save: the three GCode editors and the alternate-infill entry
    // hold the user's current texts; copy them into the settings.
    virtual void CopyTextsToSettings(ProcessController&) {}
    // After the custom-button keys were loaded: put the labels on the buttons.
    virtual void ShowCustomButtonLabels(const ProcessController&) {}
    // After m_sPortName was loaded: the name to keep (a known port, the first
    // known port, or "No ports found").
    virtual std::string ValidatePortName(const std::string& loaded) { return loaded; }
};

// The conversion engine: every setting of the program, the project and the
// GCode program. Plain fields, named like their keys in the settings file.
class ProcessController {
public:
    static constexpr int CustomButtonCount = 20;
    // The default settings file, relative to the working folder; ".xml" is appended.
    static constexpr const char* SettingsBaseName = "./corvane";

    // ---- Settings ---------------------------------------------------------
    // Loading and saving live in Settings*.cpp. The initial values here are
    // the ones a missing key loads as.

    // Raft
    float RaftSize = 1.33f;
    int RaftBaseLayerCount = 1;
    float RaftMaterialPrDistanceRatio = 1.7f;
    float RaftRotation = 90.0f;
    float RaftBaseDistance = 2.5f;
    float RaftBaseThickness = 1.0f;
    float RaftBaseTemperature = 190.0f;
    int RaftInterfaceLayerCount = 2;
    float RaftInterfaceMaterialPrDistanceRatio = 1.0f;
    float RaftRotationPrLayer = 90.0f;
    float RaftInterfaceDistance = 2.0f;
    float RaftInterfaceThickness = 1.0f;
    float RaftInterfaceTemperature = 190.0f;
    bool RaftEnable = false;

    // GCode texts around the program and after every layer change
    std::string GCodeStartText = DefaultGCodeStartText();
    std::string GCodeLayerText;
    std::string GCodeEndText = DefaultGCodeEndText();

    // Printer connection
    std::string m_sPortName;
    bool ValidateConnection = true;
    int m_iSerialSpeed = 19200;
    bool FileLogginEnabled = true;
    bool TempReadingEnabled = true;
    bool ClearLogfilesWhenPrintStarts = true;
    float TempUpdateSpeed = 3.0f;
    int ReceivingBufferSize = 4;
    int KeepLines = 1000;  // no key

    // Custom buttons: GCode text and caption of each of the 20 buttons
    std::array<std::string, CustomButtonCount> CustomButtonTexts;
    std::array<std::string, CustomButtonCount> CustomButtonLabels = DefaultCustomButtonLabels();

    // GCode display range, fractions 0..1 of the command list
    float GCodeDrawStart = 0.0f;
    float GCodeDrawEnd = 1.0f;

    // Slicing
    bool ShellOnly = false;
    int ShellCount = 1;
    int ShrinkQuality = 0;  // 0 fast, 1 none, 2 Merrow; stored as ShrinkFast/ShrinkNice/ShrinkMerrow
    float ExtrudedMaterialWidth = 0.7f;
    float LayerThickness = 0.4f;
    float InfillMultiplier = 1.0f;
    float InfillDistance = 2.0f;
    float InfillRotation = 45.0f;
    float InfillRotationPrLayer = 90.0f;
    float AltInfillDistance = 2.0f;
    std::string AltInfillLayers;
    float Optimization = 0.05f;

    // Speeds and extrusion
    float MinPrintSpeedXY = 2300.0f;
    float MaxPrintSpeedXY = 2300.0f;
    float MinPrintSpeedZ = 70.0f;
    float MaxPrintSpeedZ = 70.0f;
    float DistanceToReachFullSpeed = 3.0f;
    float extrusionFactor = 1.0f;
    bool EnableAcceleration = false;
    bool UseIncrementalEcode = true;
    bool Use3DGcode = false;
    bool EnableAntiooze = false;
    float AntioozeDistance = 4.5f;
    float AntioozeSpeed = 1000.0f;
    float FanThreshold = -1.0f;

    // Machine
    Vector3f m_fVolume{200.0f, 200.0f, 140.0f};
    Vector3f PrintMargin{10.0f, 10.0f, 0.0f};

    // Apron (stored only)
    bool ApronEnable = false;
    bool ApronPreview = true;
    float ApronSize = 1.33f;
    float ApronHeight = 7.0f;
    float ApronCoverageX = 60.0f;
    float ApronCoverageY = 60.0f;
    float ApronDistanceToObject = 0.5f;
    float ApronInfillDistance = 2.0f;

    // Display
    float PolygonOpasity = 0.5f;  // saved, never loaded
    float CuttingPlaneValue = 0.5f;
    float Examine = 0.5f;         // saved, never loaded
    bool DisplayEndpoints = false;
    bool DisplayNormals = false;
    bool DisplayWireframe = false;
    bool DisplayWireframeShaded = true;
    bool DisplayPolygons = true;
    bool DisplayAllLayers = false;
    bool DisplayinFill = true;
    bool DisplayDebuginFill = false;
    bool DisplayDebug = false;
    bool DisplayCuttingPlane = false;
    bool DrawVertexNumbers = false;
    bool DrawLineNumbers = false;
    bool DisplayBBox = false;           // no key
    bool DrawCPVertexNumbers = false;   // no key
    bool DrawCPLineNumbers = false;     // no key
    bool DrawCPPolygonNumbers = false;  // no key
    bool DisplayGCode = true;
    bool LuminanceShowsSpeed = false;

    // Colours, hue/saturation/value 0..1
    float PolygonVal = 0.5f, PolygonSat = 1.0f, PolygonHue = 0.54f;
    float WireframeVal = 1.0f, WireframeSat = 1.0f, WireframeHue = 0.08f;
    float NormalsSat = 1.0f, NormalsVal = 1.0f, NormalsHue = 0.23f;
    float EndpointsSat = 1.0f, EndpointsVal = 1.0f, EndpointsHue = 0.45f;
    float GCodeExtrudeHue = 0.18f, GCodeExtrudeSat = 1.0f, GCodeExtrudeVal = 1.0f;
    float GCodeMoveHue = 1.0f, GCodeMoveSat = 0.95f, GCodeMoveVal = 1.0f;
    float Highlight = 0.7f;
    float NormalsLength = 10.0f;
    float EndPointSize = 8.0f;

    // Folders last used in the file choosers, and the last settings file
    std::string STLPath;
    std::string RFOPath;
    std::string GCodePath;
    std::string SettingsPath;

    // The window, when there is one; null runs without window hooks.
    SettingsWindowHooks* window = nullptr;

    // Reads the named settings file; every key it lacks (or the whole file,
    // when missing or unreadable) takes its load default. True when the file
    // was read without an error.
    bool LoadXML(const std::string& filename);
    // Writes SettingsBaseName + ".xml" / the named file, keeping whatever else
    // the file held. The old file is replaced only by a complete new one;
    // false when it could not be written (the old file is then unchanged).
    bool SaveXML();
    bool SaveXML(const std::string& filename);

    static std::string DefaultGCodeStartText();
    static std::string DefaultGCodeEndText();
    static std::array<std::string, CustomButtonCount> DefaultCustomButtonLabels();  // "Custom button1" ...

    // ---- End of settings --------------------------------------------------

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
    // The emitter's tool position, last layer height and last command live
    // for the whole run of the program, across conversions.
    EmissionState emission;
    // Where a conversion reports progress; null without a window.
    ProgressSink* progress = nullptr;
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
    bool ConvertToGCode(const std::string& startText, const std::string& layerText,
                        std::string& output, const std::string& endText);
    // Recomputes Min, Max, Center and Zoom from the placed files.
    void CalcBoundingBoxAndCenter();
    // Appends the raft's commands and raises z by its height.
    void MakeRaft(float& z);
    // How many hatch lines MakeRaft would run through, over all raft layers.
    double RaftLineCount() const;
    // Project x object x file: a point is moved by the file's transform first.
    Matrix4f FileTransform(const RFO_Object& object, const RFO_File& file) const;
    EmissionSettings CurrentEmissionSettings() const;
    // Empty when the settings can be converted, else why not.
    std::string CheckConversionSettings() const;

private:
    bool m_converting = false;
};
