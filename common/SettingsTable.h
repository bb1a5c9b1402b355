#pragma once

// Every setting of the program, once: its field (also its key in the settings
// file), type, how the file stores it, default, range, label and tooltip.
// The settings are grouped by who reads them; each group becomes a plain
// struct of its own (SettingGroups.h), and the values the stages take are
// made of the groups they read, so a stage cannot miss a field or copy one by
// hand. The settings file's keys, the defaults, the window's rows and the
// README's settings section all come from these rows.
//
// A row: X(type, field, stored as, default, min, max, label, tooltip)
// "stored as" is a SettingKind (process/SettingsKeys.h); min and max are the
// range a user is offered, 0 and 0 for texts and switches.
//
// Adding a setting: one row in the group of the stage that reads it, then its
// use. A new key goes to the end of the settings file.
//
// This header includes nothing: the rows are only expanded where the types
// they name are known.

// Speeds, and how the extruder is switched: the emitter and the printer's
// manual moves. Read by: emission, printer.
#define CORVANE_SETTINGS_MOVES(X)                                                                       \
    X(float, MinPrintSpeedXY, Float, 2300.0f, 0, 8000, "Min print speed XY",                        \
      "Feed rate in mm/min at the ends of a segment")                                                  \
    X(float, MaxPrintSpeedXY, Float, 2300.0f, 0, 8000, "Max print speed XY",                        \
      "Feed rate in mm/min when cruising along a segment")                                             \
    X(float, MinPrintSpeedZ, Float, 70.0f, 1, 2500, "Min print speed Z", "Feed rate in mm/min of layer changes") \
    X(float, MaxPrintSpeedZ, Float, 70.0f, 0, 2500, "Max print speed Z",                             \
      "Fastest feed rate in mm/min of the z axis")                                                     \
    X(bool, Use3DGcode, BoolAsInt, false, 0, 0, "Use 3D Gcode (for non-stepper extruders)",           \
      "Switch the extruder on and off with M101/M103 instead of writing E")

// How much is extruded and how the tool speeds up. Read by: emission, text.
#define CORVANE_SETTINGS_EXTRUSION(X)                                                                   \
    X(float, DistanceToReachFullSpeed, Float, 3.0f, 0, 10, "Distance to reach full speed",           \
      "Length in mm of an acceleration ramp")                                                          \
    X(float, extrusionFactor, Float, 1.0f, 0, 2, "Extrusion multiplier", "mm of E per mm of printed path") \
    X(float, InfillMultiplier, Float, 1.0f, 0.1, 10, "Infill Material Multiplier",                    \
      "Infill extrusion relative to the extrusion multiplier")                                         \
    X(bool, UseIncrementalEcode, BoolAsInt, true, 0, 0,                                                \
      "Use incremental ecode (for seperate extruder controller)", "E as a running total, not per move") \
    X(bool, EnableAcceleration, BoolAsInt, false, 0, 0, "Enable Acceleration",                        \
      "Split segments into speed ramps from the min to the max speed")

// Retraction and the fan, written around and between the layers. Read by: text, order and emit.
#define CORVANE_SETTINGS_OUTPUT(X)                                                                      \
    X(bool, EnableAntiooze, BoolAsInt, false, 0, 0, "Enable Antiooze Retraction",                     \
      "Pull the filament back before every travel move")                                               \
    X(float, AntioozeDistance, Float, 4.5f, 0, 60, "Antiooze distance", "mm of filament pulled back") \
    X(float, AntioozeSpeed, Float, 1000.0f, 0, 16000, "Antiooze speed", "Feed rate in mm/min of the retraction") \
    X(float, FanThreshold, Float, -1.0f, -1, 1000000000, "Fan Threshold",                             \
      "The fan runs on layers that extrude less than this many mm of E; -1 writes no fan commands")     \
    X(bool, MergeSegmentsForLink, BoolAsInt, false, 0, 0, "Merge segments for the link",               \
      "Join consecutive printed segments, within the Optimization distance, until each lasts as long "  \
      "as its line takes on the serial link at the port's baud rate")

// Layers, shells and infill. Read by: slicing, layer preview.
#define CORVANE_SETTINGS_SLICING(X)                                                                     \
    X(float, LayerThickness, Float, 0.4f, 0.1, 3, "Layer thickness", "Height of one layer in mm")    \
    X(bool, ShellOnly, BoolReadAsFloat, false, 0, 0, "Shell Only - no infill", "Shells without infill") \
    X(int, ShellCount, IntReadAsFloat, 1, 1, 10, "Shell count", "Outlines around each island")        \
    X(ShrinkAlgorithm, ShrinkQuality, ShrinkFlags, ShrinkAlgorithm::Fast, 0, 2, "Shrinking algorithm", \
      "How the shells are made: fast, nice or Merrow")                                                 \
    X(float, ExtrudedMaterialWidth, Float, 0.7f, 0, 10, "Extruded material width",                 \
      "Width in mm of one extruded line")                                                              \
    X(float, Optimization, Float, 0.05f, 0.001, 1, "Optimization",                                    \
      "Outline points closer to a straight line than this many mm are dropped")                        \
    X(float, InfillDistance, Float, 2.0f, 0.1, 10, "Infill Distance", "Distance in mm between infill lines") \
    X(float, InfillRotation, Float, 45.0f, 0, 360, "Rotation", "Angle in degrees of the infill lines")  \
    X(float, InfillRotationPrLayer, Float, 90.0f, 0, 360, "InFill Rotation pr. Layer",                \
      "Degrees the infill turns from one layer to the next")                                           \
    X(float, AltInfillDistance, Float, 2.0f, 0.1, 10, "Alternate infill distance",                    \
      "Distance in mm between infill lines on the alternate-infill layers")                            \
    X(std::string, AltInfillLayers, Text, std::string(), 0, 0, "Alternate infill layers",             \
      "Comma-separated layer numbers; 0 is the lowest layer, negative numbers count from the top")    \
    X(int, SolidTopLayers, Int, 0, 0, 20, "Solid top layers",                                         \
      "Layers under every upward surface that are filled solid")                                       \
    X(int, SolidBottomLayers, Int, 0, 0, 20, "Solid bottom layers",                                   \
      "Layers over every downward surface that are filled solid")                                      \
    X(float, SolidInfillDistance, Float, 0.7f, 0.1, 10, "Solid infill distance",                      \
      "Distance in mm between the lines of the solid layers")                                          \
    X(float, HoleCompensation, Float, 0.0f, -1, 1, "Hole compensation",                               \
      "mm every hole of a layer grows before the shells; a negative value shrinks holes, never closes one")

// The raft under the model. Read by: raft, view (the bed offset).
#define CORVANE_SETTINGS_RAFT(X)                                                                        \
    X(bool, RaftEnable, BoolAsFloat, false, 0, 0, "Enable raft", "Print a raft under the model")      \
    X(float, RaftSize, Float, 1.33f, 1, 50, "Raft size", "mm the raft reaches beyond the model")       \
    X(int, RaftBaseLayerCount, Int, 1, 0, 5, "Base layers", "Layers of the raft's base")            \
    X(float, RaftMaterialPrDistanceRatio, Float, 1.7f, 0.1, 3, "Base material ratio",                  \
      "Extrusion of the base relative to its line distance")                                           \
    X(float, RaftRotation, Float, 90.0f, 0, 360, "Base rotation", "Angle in degrees of the base lines") \
    X(float, RaftBaseDistance, Float, 2.5f, 0.1, 10, "Base line distance", "Distance in mm between base lines") \
    X(float, RaftBaseThickness, Float, 1.0f, 0.1, 3, "Base thickness", "Height of a base layer, times the layer thickness") \
    X(float, RaftBaseTemperature, Float, 190.0f, 0.1, 3, "Base temperature", "Stored only")            \
    X(int, RaftInterfaceLayerCount, Int, 2, 0, 5, "Interface layers", "Layers between the base and the model") \
    X(float, RaftInterfaceMaterialPrDistanceRatio, Float, 1.0f, 0.1, 3, "Interface material ratio",    \
      "Extrusion of the interface relative to its line distance")                                      \
    X(float, RaftRotationPrLayer, Float, 90.0f, 0, 360, "Interface rotation pr. layer",               \
      "Degrees the interface lines turn from one layer to the next")                                   \
    X(float, RaftInterfaceDistance, Float, 2.0f, 0.1, 10, "Interface line distance",                 \
      "Distance in mm between interface lines")                                                        \
    X(float, RaftInterfaceThickness, Float, 1.0f, 0.1, 3, "Interface thickness",                       \
      "Height of an interface layer, times the layer thickness")                                       \
    X(float, RaftInterfaceTemperature, Float, 190.0f, 0.1, 3, "Interface temperature", "Stored only")

// The printer's build volume and where the project stands on it. Read by: order and emit, view.
#define CORVANE_SETTINGS_MACHINE(X)                                                                     \
    X(Vector3f, m_fVolume, Vector, (Vector3f{200.0f, 200.0f, 140.0f}), 0, 5000, "Build volume",       \
      "mm in x, y and z; moves outside are left out")                                                  \
    X(Vector3f, PrintMargin, Vector, (Vector3f{10.0f, 10.0f, 0.0f}), -50, 100, "Print margin",         \
      "mm between the bed's origin and the project")

// The GCode written before, between and after the layers. Read by: text.
#define CORVANE_SETTINGS_TEXTS(X)                                                                       \
    X(std::string, GCodeStartText, Text, DefaultGCodeStartText(), 0, 0, "Start code",                 \
      "Written before the first layer")                                                                \
    X(std::string, GCodeLayerText, Text, std::string(), 0, 0, "Next layer code", "Written after every layer change") \
    X(std::string, GCodeEndText, Text, DefaultGCodeEndText(), 0, 0, "End code", "Written after the last layer")

// The serial connection and the print controls. Read by: printer.
#define CORVANE_SETTINGS_CONNECTION(X)                                                                  \
    X(std::string, m_sPortName, Text, std::string(), 0, 0, "Port", "The printer's serial port")        \
    X(bool, ValidateConnection, BoolAsInt, true, 0, 0, "Validate connection",                         \
      "Wait for the firmware's first reply before printing")                                           \
    X(int, m_iSerialSpeed, Int, 19200, 0, 4000000, "Speed", "Baud rate of the serial port")           \
    X(bool, FileLogginEnabled, BoolAsInt, true, 0, 0, "LogFiles", "Write the printer's dialogue to log files") \
    X(bool, TempReadingEnabled, BoolAsInt, true, 0, 0, "Enable", "Ask the printer for its temperature") \
    X(bool, ClearLogfilesWhenPrintStarts, BoolAsInt, true, 0, 0, "Clear logs when print starts",      \
      "Empty the log files when a print starts")                                                       \
    X(float, TempUpdateSpeed, Float, 3.0f, 0.1, 10, "Temperature update interval",                    \
      "Seconds between temperature polls")                                                             \
    X(int, ReceivingBufferSize, Int, 4, 1, 100, "Receiving buffer size",                              \
      "Lines the firmware may hold unanswered")                                                        \
    X(int, ReceivingBufferBytes, Int, 63, 1, 1 << 20, "Receiving buffer bytes",                       \
      "Bytes the firmware may hold unanswered: an Arduino-class receive ring less one")                \
    X(int, KeepLines, NoKey, 1000, 100, 100000, "Keep only the last # lines:", "Lines the logs keep")  \
    X(CustomButtonList, CustomButtonTexts, ButtonTexts, CustomButtonList(), 0, 0, "Button gcode",     \
      "The GCode each custom button sends")

// Captions of the custom buttons. Read by: window.
#define CORVANE_SETTINGS_BUTTONS(X)                                                                     \
    X(CustomButtonList, CustomButtonLabels, ButtonLabels, DefaultCustomButtonLabels(), 0, 0,          \
      "Button label:", "The caption of each custom button")

// What the layer preview draws of the slicing. Read by: layer preview.
#define CORVANE_SETTINGS_PREVIEW(X)                                                                     \
    X(float, CuttingPlaneValue, Float, 0.5f, 0, 1, "Cuttingplane", "Height of the previewed layer, 0..1 of the model") \
    X(bool, DisplayAllLayers, BoolAsInt, false, 0, 0, "Display all layers", "Preview every layer")    \
    X(bool, DisplayinFill, BoolAsInt, true, 0, 0, "Display inFill", "Preview the infill")             \
    X(bool, DisplayDebuginFill, BoolAsInt, false, 0, 0, "Display Debug inFill", "Show the hatch hits") \
    X(bool, DrawVertexNumbers, BoolAsInt, false, 0, 0, "Draw vertex numbers", "Number the outline points") \
    X(bool, DrawLineNumbers, BoolAsInt, false, 0, 0, "Draw line numbers", "Number the outline lines") \
    X(bool, DrawCPVertexNumbers, NoKey, false, 0, 0, "Draw vertex numbers", "Number the polygon corners") \
    X(bool, DrawCPLineNumbers, NoKey, false, 0, 0, "Draw line numbers", "Number the polygon edges")   \
    X(bool, DrawCPPolygonNumbers, NoKey, false, 0, 0, "Draw polygon numbers", "Number the polygons")

// How the model and the program are drawn. Read by: drawing.
#define CORVANE_SETTINGS_DISPLAY(X)                                                                     \
    X(float, GCodeDrawStart, Float, 0.0f, 0, 1, "From", "First command drawn, 0..1 of the program")    \
    X(float, GCodeDrawEnd, Float, 1.0f, 0, 1, "To", "Last command drawn, 0..1 of the program")         \
    X(bool, DisplayGCode, BoolAsFloat, true, 0, 0, "Display GCode", "Draw the program")                \
    X(bool, LuminanceShowsSpeed, BoolAsFloat, false, 0, 0, "Luminance shows speed",                    \
      "Faster moves are drawn brighter")                                                               \
    X(bool, DisplayEndpoints, BoolAsInt, false, 0, 0, "Display Endpoints", "Draw the ends of the moves") \
    X(bool, DisplayNormals, BoolAsInt, false, 0, 0, "Display Normals", "Draw the triangles' normals")  \
    X(bool, DisplayWireframe, BoolAsInt, false, 0, 0, "Display Wireframe", "Draw the triangles' edges") \
    X(bool, DisplayWireframeShaded, BoolAsInt, true, 0, 0, "Shaded", "Light the wireframe")           \
    X(bool, DisplayPolygons, BoolAsInt, true, 0, 0, "Display Polygons", "Draw the model's faces")      \
    X(bool, DisplayDebug, BoolAsInt, false, 0, 0, "Debug", "Show the debugging controls")              \
    X(bool, DisplayCuttingPlane, BoolAsInt, false, 0, 0, "Display CuttingPlane", "Preview the layers") \
    X(bool, DisplayBBox, NoKey, false, 0, 0, "Display Bounding Box", "Draw the model's box")           \
    X(bool, ShowTravelMoves, NoKey, true, 0, 0, "Show travel moves", "Draw the moves that do not extrude") \
    X(float, GCodeLayerZ, NoKey, -1.0f, -1, 100000, "Layer shown",                                      \
      "Height of the one program layer drawn in full, those below dimmed; below 0 every layer")        \
    X(float, PolygonOpasity, SavedFloat, 0.5f, 0, 1, "Opacity", "Opacity of the faces (saved, never loaded)") \
    X(float, Examine, SavedFloat, 0.5f, 0, 1, "Examine", "Saved, never loaded")                              \
    X(float, PolygonHue, Float, 0.54f, 0, 1, "Polygon hue", "Colour of the faces")                     \
    X(float, PolygonSat, Float, 1.0f, 0, 1, "Polygon saturation", "Colour of the faces")               \
    X(float, PolygonVal, Float, 0.5f, 0, 1, "Polygon value", "Colour of the faces")                    \
    X(float, WireframeHue, Float, 0.08f, 0, 1, "Wireframe hue", "Colour of the edges")                 \
    X(float, WireframeSat, Float, 1.0f, 0, 1, "Wireframe saturation", "Colour of the edges")           \
    X(float, WireframeVal, Float, 1.0f, 0, 1, "Wireframe value", "Colour of the edges")                \
    X(float, NormalsHue, Float, 0.23f, 0, 1, "Normals hue", "Colour of the normals")                   \
    X(float, NormalsSat, Float, 1.0f, 0, 1, "Normals saturation", "Colour of the normals")             \
    X(float, NormalsVal, Float, 1.0f, 0, 1, "Normals value", "Colour of the normals")                  \
    X(float, EndpointsHue, Float, 0.45f, 0, 1, "Endpoints hue", "Colour of the move ends")             \
    X(float, EndpointsSat, Float, 1.0f, 0, 1, "Endpoints saturation", "Colour of the move ends")       \
    X(float, EndpointsVal, Float, 1.0f, 0, 1, "Endpoints value", "Colour of the move ends")            \
    X(float, GCodeExtrudeHue, Float, 0.18f, 0, 1, "Extrude hue", "Colour of the printing moves")       \
    X(float, GCodeExtrudeSat, Float, 1.0f, 0, 1, "Extrude saturation", "Colour of the printing moves") \
    X(float, GCodeExtrudeVal, Float, 1.0f, 0, 1, "Extrude value", "Colour of the printing moves")      \
    X(float, GCodeMoveHue, Float, 1.0f, 0, 1, "Move hue", "Colour of the travel moves")                \
    X(float, GCodeMoveSat, Float, 0.95f, 0, 1, "Move saturation", "Colour of the travel moves")        \
    X(float, GCodeMoveVal, Float, 1.0f, 0, 1, "Move value", "Colour of the travel moves")              \
    X(float, Highlight, Float, 0.7f, 0, 1, "Highlight", "Brightness of the selected object")          \
    X(float, NormalsLength, Float, 10.0f, 1, 30, "Normals length", "Length in mm of a drawn normal")   \
    X(float, EndPointSize, Float, 8.0f, 1, 20, "Endpoints size", "Size in pixels of a drawn move end")

// The apron, kept in the file for the files that have one. Read by: nothing (stored only).
#define CORVANE_SETTINGS_APRON(X)                                                                       \
    X(bool, ApronEnable, BoolAsFloat, false, 0, 0, "Enable apron", "Stored only")                     \
    X(bool, ApronPreview, BoolAsFloat, true, 0, 0, "Preview", "Stored only")                          \
    X(float, ApronSize, Float, 1.33f, 0, 50, "Apron size", "Stored only")                             \
    X(float, ApronHeight, Float, 7.0f, 0, 100, "Apron height", "Stored only")                         \
    X(float, ApronCoverageX, Float, 60.0f, 0, 1000, "Apron coverage x", "Stored only")                \
    X(float, ApronCoverageY, Float, 60.0f, 0, 1000, "Apron coverage y", "Stored only")                \
    X(float, ApronDistanceToObject, Float, 0.5f, 0, 100, "Apron distance to object", "Stored only")   \
    X(float, ApronInfillDistance, Float, 2.0f, 0, 100, "Apron infill distance", "Stored only")

// The folders last used in the file choosers, and the last settings file. Read by: window.
#define CORVANE_SETTINGS_FOLDERS(X)                                                                     \
    X(std::string, STLPath, Text, std::string(), 0, 0, "Model folder", "Where the model chooser opens") \
    X(std::string, RFOPath, Text, std::string(), 0, 0, "Project folder", "Where the project chooser opens") \
    X(std::string, GCodePath, Text, std::string(), 0, 0, "GCode folder", "Where the GCode chooser opens") \
    X(std::string, SettingsPath, Text, std::string(), 0, 0, "Settings file", "The settings file last used")

// The printer's motion planner, its heaters and the filament, in the firmware's
// units; the defaults are Sprinter's. Read by: time estimate.
#define CORVANE_SETTINGS_TIME(X)                                                                        \
    X(float, PrinterAcceleration, Float, 1000.0f, 0, 100000, "Printer acceleration",                  \
      "mm/s^2 of moves with X, Y or Z")                                                                \
    X(float, PrinterRetractAcceleration, Float, 2000.0f, 0, 100000, "Retract acceleration",           \
      "mm/s^2 of moves of the extruder alone")                                                         \
    X(float, PrinterJerkXY, Float, 20.0f, 0, 1000, "Jerk XY", "mm/s of speed change at a corner without slowing") \
    X(float, PrinterJerkZ, Float, 0.4f, 0, 1000, "Jerk Z", "mm/s of speed change of the z axis without slowing") \
    X(float, PrinterJerkE, Float, 5.0f, 0, 1000, "Jerk E", "mm/s of speed change of the extruder without slowing") \
    X(float, PrinterMaxAccelerationX, Float, 5000.0f, 0, 100000, "Max acceleration X", "mm/s^2")      \
    X(float, PrinterMaxAccelerationY, Float, 5000.0f, 0, 100000, "Max acceleration Y", "mm/s^2")      \
    X(float, PrinterMaxAccelerationZ, Float, 50.0f, 0, 100000, "Max acceleration Z", "mm/s^2")        \
    X(float, PrinterMaxAccelerationE, Float, 5000.0f, 0, 100000, "Max acceleration E", "mm/s^2")      \
    X(float, PrinterMaxFeedRateX, Float, 400.0f, 0, 10000, "Max feed rate X", "mm/s")                 \
    X(float, PrinterMaxFeedRateY, Float, 400.0f, 0, 10000, "Max feed rate Y", "mm/s")                 \
    X(float, PrinterMaxFeedRateZ, Float, 2.0f, 0, 10000, "Max feed rate Z", "mm/s")                   \
    X(float, PrinterMaxFeedRateE, Float, 45.0f, 0, 10000, "Max feed rate E", "mm/s")                  \
    X(float, HotendHeatingRate, Float, 10.0f, 0, 1000, "Hotend heating rate",                          \
      "Degrees C a second the hotend heats by, for the waits of M109")                                 \
    X(float, BedHeatingRate, Float, 2.8f, 0, 1000, "Bed heating rate",                                 \
      "Degrees C a second the bed heats by, for the waits of M190")                                    \
    X(float, FilamentDiameter, Float, 3.0f, 0.1, 10, "Filament diameter", "mm, for the filament's weight") \
    X(float, FilamentDensity, Float, 1.24f, 0.1, 25, "Filament density", "g/cm^3, for the filament's weight") \
    X(float, MinLayerTime, Float, 10.0f, 0, 3600, "Minimum layer time",                                \
      "Layers the printer runs through in fewer seconds are marked in the layer times")

// Every group with the name of its struct and who reads it: G(struct, rows, read by).
#define CORVANE_SETTING_GROUPS(G)                                                                       \
    G(RaftSettings, CORVANE_SETTINGS_RAFT, "raft, view")                                              \
    G(TextSettings, CORVANE_SETTINGS_TEXTS, "text")                                                   \
    G(ConnectionSettings, CORVANE_SETTINGS_CONNECTION, "printer")                                     \
    G(ButtonSettings, CORVANE_SETTINGS_BUTTONS, "window")                                             \
    G(SlicingSettings, CORVANE_SETTINGS_SLICING, "slicing, layer preview")                            \
    G(MoveSettings, CORVANE_SETTINGS_MOVES, "emission, printer")                                      \
    G(ExtrusionSettings, CORVANE_SETTINGS_EXTRUSION, "emission, text")                                \
    G(OutputSettings, CORVANE_SETTINGS_OUTPUT, "text, order and emit")                                \
    G(MachineSettings, CORVANE_SETTINGS_MACHINE, "order and emit, view")                              \
    G(ApronSettings, CORVANE_SETTINGS_APRON, "nothing (stored only)")                                 \
    G(PreviewSettings, CORVANE_SETTINGS_PREVIEW, "layer preview")                                     \
    G(DisplaySettings, CORVANE_SETTINGS_DISPLAY, "drawing")                                           \
    G(FolderSettings, CORVANE_SETTINGS_FOLDERS, "window")                                             \
    G(TimeSettings, CORVANE_SETTINGS_TIME, "time estimate")
