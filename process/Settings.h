#pragma once
#include <array>
#include <string>

#include "geometry/Vector3f.h"

// Every setting of the program as one plain, copyable value: what the settings
// file stores, plus the few switches that have no key. Fields are named like
// their keys in the settings file. The initial values here are the defaults:
// a missing key loads as the value a fresh Settings holds (SettingsKeys.cpp
// makes its load-default texts from one), and the values each stage takes
// are made from these (StageSettings.h).
struct Settings {
    static constexpr int CustomButtonCount = 20;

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
    // Bytes the firmware can take unanswered: an Arduino-class receive ring less one.
    int ReceivingBufferBytes = 63;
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
    int ShrinkQuality = 0;  // 0 fast, 1 Nice, 2 Merrow; stored as ShrinkFast/ShrinkNice/ShrinkMerrow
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

    // The printer's motion planner, for the time estimate, in the firmware's
    // units: mm/s, mm/s^2, degrees C a second. The defaults are Sprinter's.
    float PrinterAcceleration = 1000.0f;
    float PrinterRetractAcceleration = 2000.0f;
    float PrinterJerkXY = 20.0f;
    float PrinterJerkZ = 0.4f;
    float PrinterJerkE = 5.0f;
    float PrinterMaxAccelerationX = 5000.0f, PrinterMaxAccelerationY = 5000.0f;
    float PrinterMaxAccelerationZ = 50.0f, PrinterMaxAccelerationE = 5000.0f;
    float PrinterMaxFeedRateX = 400.0f, PrinterMaxFeedRateY = 400.0f;
    float PrinterMaxFeedRateZ = 2.0f, PrinterMaxFeedRateE = 45.0f;
    float HotendHeatingRate = 10.0f;
    float BedHeatingRate = 2.8f;
    // Filament, for its length's weight: mm and g/cm^3
    float FilamentDiameter = 3.0f;
    float FilamentDensity = 1.24f;
    // Layers faster than this many seconds are marked in the layer times
    float MinLayerTime = 10.0f;
    // Join consecutive printed segments (within the Optimization bound) until
    // each lasts as long as its line takes on the serial link
    bool MergeSegmentsForLink = false;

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

    static std::string DefaultGCodeStartText();
    static std::string DefaultGCodeEndText();
    static std::array<std::string, CustomButtonCount> DefaultCustomButtonLabels();  // "Custom button1" ...
};
