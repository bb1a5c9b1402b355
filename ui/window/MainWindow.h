#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppHost.h"
#include "gcode/ProgramTime.h"
#include "process/ProcessController.h"
#include "ui/view/ViewHost.h"
#include "ui/window/FileChooser.h"
#include "ui/window/SettingRows.h"

class Fl_Box;
class Fl_Browser;
class Fl_Button;
class Fl_Choice;
class Fl_Double_Window;
class Fl_Group;
class Fl_Input;
class Fl_Input_Choice;
class Fl_Light_Button;
class Fl_Multi_Browser;
class Fl_Output;
class Fl_Progress;
class Fl_Return_Button;
class Fl_Scroll;
class Fl_Slider;
class Fl_Tabs;
class Fl_Text_Display;
class Fl_Text_Editor;
class Fl_Tree;
class Fl_Tree_Item;
class Fl_Image;
class Fl_Value_Input;
class Fl_Value_Slider;
class Fl_Widget;
class AppController;
class EditorText;
class ModelViewController;
class PrinterPanel;
class ProgressBarSink;
class ToolkitTimers;

// The main window and its two dialogs. A plain class holding the widgets that
// other code reads or writes; the widgets belong to the toolkit's tree. It
// holds the application (`app`) and is its host; the 3D view (`view`) draws
// the application's project. Every callback is one call into the application
// or into one of the window operations below, which do the widget side of
// that call.
class MainWindow : public ViewHost, public AppHost {
public:
    // Builds every widget; nothing is shown and no callback runs. The chooser
    // is used by every load and save button; the alerts show every message
    // meant for the user (a dialog, or a test's recorder).
    MainWindow(FileChooser& chooser, AlertSink& alerts);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Loads the default settings, probes the serial ports, shows the settings
    // and starts the quarter-second tick.
    void Init();
    // The tick: probes the ports once a second while no printer is connected,
    // and redraws the "Print" tab while it is shown.
    void Tick();
    int probeTicks = 0;

    // ---- Settings and texts to and from the widgets ----------------------
    void CopySettingsToGUI();
    // The three GCode texts into their editors, the default script into the
    // script editor.
    void CopyTextsToGUI();
    // Only the two "Port:" and two "Speed:" fields, from the settings.
    void CopyPortToGUI();
    void SetPortName(const std::string& name);
    void SetSerialSpeed(double speed);
    void SetShrinkQuality(const std::string& name);

    // Custom buttons: the stored texts and captions of the twenty buttons.
    void ShowCustomButton(int index);
    void StoreCustomButton();
    void CopyButtonLabelsToGUI();

    // ---- Files -------------------------------------------------------------
    enum class FileKind { Stl = 0, Rfo = 1, GCode = 2 };
    void FileOperation(bool save, FileKind kind, bool newProject = false);
    // Shows the resume row for the loaded GCode's unfinished print (from
    // fromLayer when 0 or more, else where it stopped), or hides it.
    void ShowResumeOffer(int fromLayer = -1);
    void SaveSettings();
    void SaveSettingsAs();
    void LoadSettingsAs();
    void WriteGCode(const std::string& filename);
    // Loads an STL model and shows it in the tree, the new file selected.
    void ReadStl(const std::string& filename, bool newProject = false);

    // ---- The project and its tree -----------------------------------------
    // Fills the tree from the project; the controller's selection stays selected.
    void BuildTree();
    void TreeCallback();
    void NewObject();
    void DeleteSelected();
    void DuplicateSelected();
    void SetSelectedPosition(const std::string& axis, double value);
    // The "Rotate" inputs: degrees, once, then back to 0.
    void RotateInputEntered(Fl_Value_Input* input, int axis);
    void RotateSelectedQuarter(int axis);
    void AutoRotate();
    // The selected item's fields in the "Input file" tab.
    void ShowSelectedFields();

    // ---- Conversion and view --------------------------------------------
    void ConvertToGCode();
    // Runs the "LUA script:" text; while it runs the "Run" button says "Stop".
    void RunScript();
    // Estimates the "Result" text and shows its time, filament and layer times.
    void ShowProgramTime();
    // The "Run" / "Stop" button.
    void RunOrStopScript();
    void RedrawView();
    // After a model or project was loaded: the view fitted to it, and a word
    // on the status line when it reaches beyond the build volume.
    void ShowLoadedProject();
    // The layer slider after the program changed: every layer shown.
    void ShowProgramLayers();
    // Layer `index` (from 0) alone, the ones below dimmed; out of range: all.
    void ShowLayer(int index);
    std::vector<float> layerHeights;
    std::vector<LayerTime> layerSeconds;  // the estimate of the program shown, per layer
    void CropRange();
    void ResetCropRange();
    void ShowDebugControls(bool on);
    // While a conversion runs the controls that change the project or the
    // program are inactive.
    void SetProjectControlsActive(bool active);

    // ---- ViewHost -----------------------------------------------------------
    bool LightButtonOn(int n) const override;
    void InstallTreeCallback() override;
    void ShowLengthText(const std::string& text) override;

    // ---- AppHost (WindowHost.cpp and WindowOperations.cpp) -------------------
    void CopyTextsToSettings(Settings& settings) override;
    void ShowCustomButtonLabels(const Settings& settings) override;
    std::string ValidatePortName(const std::string& loaded) override;
    // The progress bar: conversions and scripts show how far they are and
    // are stopped by closing the window.
    ProgressSink* Progress() override;
    void RequestRedraw() override;
    void Alert(const std::string& message) override;
    PrinterUI& PrinterView() override;
    PrinterTimers& Timers() override;
    // The three GCode editors' texts.
    std::string StartText(const Settings&) const override;
    std::string LayerText(const Settings&) const override;
    std::string EndText(const Settings&) const override;
    // The "Result" editor's text.
    TextBuffer& Result() override;

    // Puts every part of the main window where its size leaves room for it.
    void LayOut();
    // The status line under the view: the whole text, or as much as fits and
    // the whole text as its tooltip.
    void ShowStatus(const std::string& text);
    std::string statusText;

    // Shows the "Printer settings" dialog, scrolling when the screen is shorter.
    void ShowPrinterDialog();
    // Shows the main window on the interactive road.
    void Show();
    // Closing asks first while a print runs.
    bool ConfirmClose();

    // ---- Widgets ------------------------------------------------------------
    Fl_Double_Window* window = nullptr;
    std::unique_ptr<AppController> app;
    ModelViewController* view = nullptr;
    Fl_Tabs* tabs = nullptr;
    Fl_Group* simpleTab = nullptr;
    Fl_Group* inputTab = nullptr;
    Fl_Group* printOptionsTab = nullptr;
    Fl_Group* gcodeTab = nullptr;
    Fl_Group* displayTab = nullptr;
    Fl_Group* printTab = nullptr;
    Fl_Group* luaTab = nullptr;
    Fl_Progress* progress = nullptr;
    Fl_Box* statusLine = nullptr;
    // Beside the view: which layer of the program is shown.
    Fl_Slider* layerSlider = nullptr;
    Fl_Box* layerLabel = nullptr;
    // Under it: where the view looks from.
    Fl_Button* resetView = nullptr;
    Fl_Button* viewTop = nullptr;
    Fl_Button* viewFront = nullptr;
    Fl_Button* viewIso = nullptr;
    Fl_Double_Window* printerDialog = nullptr;
    Fl_Scroll* printerDialogScroll = nullptr;
    Fl_Double_Window* raftDialog = nullptr;

    // "Simple"
    Fl_Button* simpleLoadStl = nullptr;
    Fl_Button* simpleConvert = nullptr;
    Fl_Button* simpleLoadGCode = nullptr;
    Fl_Light_Button* simpleConnect = nullptr;
    Fl_Input_Choice* simplePort = nullptr;
    Fl_Value_Input* simpleSpeed = nullptr;
    Fl_Button* simplePrint = nullptr;
    Fl_Button* calibrationPrint = nullptr;

    // "Input file"
    Fl_Button* loadStl = nullptr;
    Fl_Button* saveStl = nullptr;
    Fl_Light_Button* fixStlErrors = nullptr;
    Fl_Button* saveSettings = nullptr;
    Fl_Button* loadRfo = nullptr;
    Fl_Button* newRfoObject = nullptr;
    Fl_Button* loadSettings = nullptr;
    Fl_Button* saveSettingsAs = nullptr;
    Fl_Button* deleteItem = nullptr;
    Fl_Button* saveRfo = nullptr;
    Fl_Button* duplicate = nullptr;
    Fl_Tree* tree = nullptr;
    std::array<Fl_Value_Input*, 3> translate{};
    std::array<Fl_Value_Input*, 3> rotate{};
    std::array<Fl_Value_Input*, 3> scale{};
    Fl_Light_Button* scaleAllAxis = nullptr;
    Fl_Input* objectName = nullptr;
    Fl_Input* fileLocation = nullptr;
    Fl_Input* fileType = nullptr;
    Fl_Input* fileMaterial = nullptr;
    Fl_Button* autoRotate = nullptr;
    std::array<Fl_Button*, 3> rotateQuarter{};

    // "Print options"
    Fl_Light_Button* shellOnly = nullptr;
    Fl_Value_Slider* shellCount = nullptr;
    Fl_Value_Slider* infillRotation = nullptr;
    Fl_Value_Slider* infillRotationPrLayer = nullptr;
    Fl_Value_Slider* infillDistance = nullptr;
    Fl_Value_Slider* infillMultiplier = nullptr;
    Fl_Input* altInfillLayers = nullptr;
    Fl_Value_Slider* altInfillDistance = nullptr;
    Fl_Value_Slider* solidTopLayers = nullptr;
    Fl_Value_Slider* solidBottomLayers = nullptr;
    Fl_Value_Slider* solidInfillDistance = nullptr;
    Fl_Light_Button* raftEnable = nullptr;
    Fl_Button* raftSettings = nullptr;
    Fl_Light_Button* apronPreview = nullptr;
    Fl_Choice* shrinkAlgorithm = nullptr;
    Fl_Value_Slider* optimization = nullptr;
    Fl_Value_Slider* holeCompensation = nullptr;
    Fl_Value_Input* fanThreshold = nullptr;
    Fl_Button* printerSettings = nullptr;

    // "GCode"
    Fl_Button* gcodeConvert = nullptr;
    Fl_Button* loadGCode = nullptr;
    Fl_Button* saveGCode = nullptr;
    Fl_Output* gcodeInfo = nullptr;
    Fl_Output* gcodeTime = nullptr;     // "Time H:MM:SS, filament L mm, M g"
    Fl_Tabs* gcodeEditorTabs = nullptr;
    Fl_Browser* layerTimes = nullptr;   // page "Layer times": the link check, then one row per layer
    Fl_Text_Editor* startEditor = nullptr;
    Fl_Text_Editor* layerEditor = nullptr;
    Fl_Text_Editor* endEditor = nullptr;
    Fl_Text_Editor* resultEditor = nullptr;

    // "Display options"
    // Colour sliders, "Hue", "Sat", "Val" each.
    using ColourSliders = std::array<Fl_Value_Slider*, 3>;
    ColourSliders polygonColour{}, wireframeColour{}, normalsColour{}, endpointsColour{};
    ColourSliders extrudeColour{}, moveColour{};
    Fl_Value_Slider* polygonOpacity = nullptr;
    Fl_Light_Button* displayPolygons = nullptr;
    Fl_Light_Button* displayWireframe = nullptr;
    Fl_Light_Button* displayWireframeShaded = nullptr;
    Fl_Light_Button* displayNormals = nullptr;
    Fl_Value_Slider* normalsLength = nullptr;
    Fl_Light_Button* displayEndpoints = nullptr;
    Fl_Value_Slider* endPointSize = nullptr;
    Fl_Light_Button* displayBBox = nullptr;
    Fl_Value_Slider* highlight = nullptr;
    Fl_Light_Button* displayGCode = nullptr;
    Fl_Light_Button* luminanceShowsSpeed = nullptr;
    Fl_Light_Button* showTravelMoves = nullptr;
    Fl_Widget* gcodeLegend = nullptr;
    Fl_Slider* gcodeDrawStart = nullptr;
    Fl_Slider* gcodeDrawEnd = nullptr;
    Fl_Button* cropRange = nullptr;
    Fl_Button* resetCropRange = nullptr;
    Fl_Light_Button* displayCuttingPlane = nullptr;
    Fl_Light_Button* displayInfill = nullptr;
    Fl_Light_Button* displayAllLayers = nullptr;
    Fl_Value_Slider* cuttingPlaneValue = nullptr;
    std::array<Fl_Light_Button*, 3> cuttingPlaneNumbers{};
    std::array<Fl_Light_Button*, 4> enableLight{};
    std::array<Fl_Button*, 4> editLight{};
    Fl_Light_Button* displayDebug = nullptr;
    Fl_Light_Button* displayDebugInfill = nullptr;
    Fl_Light_Button* drawVertexNumbers = nullptr;
    Fl_Light_Button* drawLineNumbers = nullptr;
    Fl_Value_Slider* examine = nullptr;

    // "Print"
    Fl_Light_Button* connect = nullptr;
    Fl_Input_Choice* printPort = nullptr;
    Fl_Value_Input* printSpeed = nullptr;
    Fl_Box* printProgressText = nullptr;
    class TemperatureGraph* temperatureGraph = nullptr;
    Fl_Light_Button* powerOn = nullptr;
    Fl_Light_Button* print = nullptr;
    Fl_Light_Button* pause = nullptr;
    Fl_Button* kick = nullptr;
    // "Resume from layer N (z = ... mm)" and the layer to resume from; shown
    // while the loaded GCode file's last print is unfinished.
    Fl_Button* resumePrint = nullptr;
    Fl_Value_Input* resumeLayer = nullptr;
    Fl_Light_Button* fanOn = nullptr;
    Fl_Value_Slider* voltage = nullptr;
    std::array<Fl_Light_Button*, 3> debugBits{};  // "Errors", "Info", "Echo"
    Fl_Input* gcodeLine = nullptr;
    Fl_Return_Button* sendLine = nullptr;
    Fl_Tabs* printInnerTabs = nullptr;
    Fl_Group* logsTab = nullptr;
    Fl_Group* interactiveTab = nullptr;
    Fl_Group* customButtonsTab = nullptr;
    Fl_Tabs* logTabs = nullptr;
    Fl_Multi_Browser* communicationLog = nullptr;
    Fl_Multi_Browser* errorLog = nullptr;
    Fl_Multi_Browser* echoLog = nullptr;
    Fl_Light_Button* autoScroll = nullptr;
    Fl_Light_Button* hideTemperaturePolls = nullptr;
    Fl_Value_Slider* keepLines = nullptr;
    Fl_Light_Button* fileLogging = nullptr;
    Fl_Light_Button* clearLogsOnPrint = nullptr;
    Fl_Button* clearLogsNow = nullptr;
    std::array<Fl_Button*, 3> home{};
    Fl_Button* homeAll = nullptr;
    std::array<std::array<Fl_Button*, 8>, 3> jog{};
    std::array<Fl_Value_Input*, 3> gotoPosition{};
    Fl_Button* findPosition = nullptr;
    Fl_Button* motorsOff = nullptr;
    Fl_Button* emergencyStop = nullptr;
    Fl_Light_Button* bedHeater = nullptr;
    Fl_Value_Input* bedTemp = nullptr;
    Fl_Button* extrude = nullptr;
    Fl_Button* retract = nullptr;
    Fl_Light_Button* heater = nullptr;
    Fl_Value_Input* targetTemp = nullptr;
    Fl_Output* currentTemp = nullptr;
    Fl_Value_Slider* tempUpdateSpeed = nullptr;
    Fl_Light_Button* tempReadingEnabled = nullptr;
    Fl_Light_Button* runExtruder = nullptr;
    Fl_Light_Button* reverse = nullptr;
    Fl_Value_Slider* extruderSpeed = nullptr;
    Fl_Value_Slider* extruderLength = nullptr;
    Fl_Value_Slider* speedMultiplier = nullptr;
    Fl_Value_Slider* extrusionMultiplier = nullptr;
    std::array<Fl_Button*, Settings::CustomButtonCount> customButtons{};
    Fl_Value_Slider* buttonToEdit = nullptr;
    Fl_Input* buttonLabel = nullptr;
    Fl_Text_Editor* buttonGCode = nullptr;
    Fl_Button* buttonSave = nullptr;
    Fl_Button* buttonTest = nullptr;

    // "lua"
    Fl_Text_Editor* luaEditor = nullptr;
    Fl_Button* luaRun = nullptr;

    // "Printer settings"
    std::array<Fl_Value_Input*, 3> volume{};
    std::array<Fl_Value_Input*, 3> printMargin{};
    Fl_Light_Button* incrementalEcode = nullptr;
    Fl_Light_Button* use3DGcode = nullptr;
    Fl_Value_Slider* extrudedMaterialWidth = nullptr;
    Fl_Value_Slider* extrusionFactor = nullptr;
    Fl_Value_Slider* layerThickness = nullptr;
    Fl_Value_Slider* minPrintSpeedXY = nullptr;
    Fl_Value_Slider* maxPrintSpeedXY = nullptr;
    Fl_Value_Slider* minPrintSpeedZ = nullptr;
    Fl_Value_Slider* maxPrintSpeedZ = nullptr;
    Fl_Light_Button* enableAntiooze = nullptr;
    Fl_Value_Slider* antioozeDistance = nullptr;
    Fl_Value_Slider* antioozeSpeed = nullptr;
    Fl_Light_Button* enableAcceleration = nullptr;
    Fl_Value_Slider* distanceToReachFullSpeed = nullptr;
    Fl_Value_Slider* receivingBufferSize = nullptr;
    Fl_Input_Choice* dialogPort = nullptr;
    Fl_Value_Input* dialogSpeed = nullptr;
    Fl_Light_Button* validateConnection = nullptr;
    Fl_Button* printerDialogOk = nullptr;

    // "Raft Settings"
    Fl_Value_Slider* raftSize = nullptr;
    Fl_Value_Slider* raftBaseLayerCount = nullptr;
    Fl_Value_Slider* raftBaseMaterialRatio = nullptr;
    Fl_Value_Slider* raftRotation = nullptr;
    Fl_Value_Slider* raftBaseDistance = nullptr;
    Fl_Value_Slider* raftBaseThickness = nullptr;
    Fl_Value_Slider* raftBaseTemperature = nullptr;
    Fl_Group* raftInterfaceGroup = nullptr;
    Fl_Value_Slider* raftInterfaceLayerCount = nullptr;
    Fl_Value_Slider* raftInterfaceMaterialRatio = nullptr;
    Fl_Value_Slider* raftRotationPrLayer = nullptr;
    Fl_Value_Slider* raftInterfaceDistance = nullptr;
    Fl_Value_Slider* raftInterfaceThickness = nullptr;
    Fl_Value_Slider* raftInterfaceTemperature = nullptr;
    Fl_Button* raftDialogOk = nullptr;

    // The settings-bound controls, one row each.
    std::vector<SettingRow> settingRows;
    // The "Result" text, batched into the editor's buffer.
    std::unique_ptr<EditorText> resultText;
    // The printer's widgets as the connection sees them.
    std::unique_ptr<PrinterPanel> printerPanel;
    // The printer's timers, as toolkit timers on the main thread.
    std::unique_ptr<ToolkitTimers> timers;

    Settings& settings();
    FileChooser& chooser() { return m_chooser; }
    // The tree item of a project object or file; null when not in the tree.
    Fl_Tree_Item* TreeItemOf(ItemId id) const;

    // One callback: a plain function of the window and the widget.
    using Action = void (*)(MainWindow&, Fl_Widget&);
    void On(Fl_Widget* widget, Action action);

private:
    void BuildSimpleTab();
    void BuildInputFileTab();
    void BuildPrintOptionsTab();
    void BuildGCodeTab();
    void BuildDisplayTab();
    void BuildPrintTab();
    void BuildPrintLogsTab();
    void BuildInteractiveTab();
    void BuildCustomButtonsTab();
    void BuildLuaTab();
    void BuildPrinterDialog();
    void BuildRaftDialog();
    void BuildLayerColumn();
    void LayOutLayerColumn(int x, int y, int w, int h);
    void BuildSettingRows();
    void BindSettingRows();
    void SelectOnly(ItemId id);
    // Asks for a settings file, starting where the last one was; remembers the
    // choice. Empty when the user cancelled.
    std::string ChooseSettingsFile(const char* title, FileChooser::Mode mode);

    struct Callback {
        MainWindow* window;
        Action action;
    };
    static void Dispatch(Fl_Widget* widget, void* data);

    // Widgets that take the extra height of a tall window, with their own.
    struct Stretchy {
        Fl_Widget* widget;
        int naturalHeight;
    };
    std::vector<Stretchy> m_stretchy;
    FileChooser& m_chooser;
    AlertSink& m_alerts;
    std::vector<std::unique_ptr<Callback>> m_callbacks;
    std::vector<std::unique_ptr<std::pair<MainWindow*, const SettingRow*>>> m_rowCallbacks;
    std::vector<std::unique_ptr<Fl_Image>> m_icons;
    bool m_fillingFields = false;
    // The progress bar as conversions and scripts see it, made with the bar.
    std::unique_ptr<ProgressBarSink> m_progress;
    bool m_scriptRunning = false;
};
