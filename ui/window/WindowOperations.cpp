// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Tree.H>

#include <cstdlib>

#include "app/ResultFile.h"
#include "common/Alerts.h"
#include "common/Diagnostics.h"
#include "common/NumberFormat.h"
#include "gcode/RemoveOutsideBox.h"
#include "ui/draw/SceneDrawing.h"
#include "script/DefaultScript.h"
#include "script/RunLua.h"
#include "ui/window/EditorText.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/ToolkitSeams.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/ToolkitSeams.h"

namespace {

// Copies the buffer's text into a string and frees the malloc'ed copy that text() hands over. The
// buffer must not be null.
std::string BufferText(Fl_Text_Buffer* buffer)
{
    char* text = buffer->text();
    std::string copy(text);
    std::free(text);
    return copy;
}

// Replaces the whole content of the buffer, which keeps its own copy of the text.
void SetBufferText(Fl_Text_Buffer* buffer, const std::string& text)
{
    buffer->text(text.c_str());
}

}  // namespace

// ---- Settings and texts ----------------------------------------------------------

void MainWindow::CopySettingsToGUI()
{
    Settings& s = settings();
    SetBufferText(startEditor->buffer(), s.GCodeStartText);
    SetBufferText(layerEditor->buffer(), s.GCodeLayerText);
    SetBufferText(endEditor->buffer(), s.GCodeEndText);
    for (const SettingRow& row : settingRows)
        if (row.show == SettingRow::Shown)
            ShowRow(row, s);
    CopyPortToGUI();
    altInfillLayers->value(s.AltInfillLayers.c_str());
    const int algorithm = static_cast<int>(s.ShrinkQuality);
    if (algorithm >= 0 && algorithm <= 2)
        shrinkAlgorithm->value(algorithm);
    // Controls that follow a switch follow the values just shown.
    ShowDebugControls(displayDebug->value() != 0);
    const bool antiooze = enableAntiooze->value() != 0;
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(antioozeDistance), static_cast<Fl_Widget*>(antioozeSpeed)})
        antiooze ? w->activate() : w->deactivate();
    enableAcceleration->value() ? distanceToReachFullSpeed->activate() : distanceToReachFullSpeed->deactivate();
    app->UpdatePrinterSettings();
    printerPanel->ReadControls();
    CopyButtonLabelsToGUI();
    ShowCustomButton(0);
}

// Unlike CopySettingsToGUI(), this also fills the Lua editor, and with the default script, so a
// script typed there is replaced.
void MainWindow::CopyTextsToGUI()
{
    Settings& s = settings();
    SetBufferText(startEditor->buffer(), s.GCodeStartText);
    SetBufferText(layerEditor->buffer(), s.GCodeLayerText);
    SetBufferText(endEditor->buffer(), s.GCodeEndText);
    SetBufferText(luaEditor->buffer(), DefaultLuaScript());
}

void MainWindow::CopyPortToGUI()
{
    const Settings& s = settings();
    for (Fl_Input_Choice* port : {simplePort, printPort, dialogPort}) {
        // The field being typed in keeps its cursor: only a different text is put in.
        if (s.m_sPortName != port->value())
            port->value(s.m_sPortName.c_str());
    }
    for (Fl_Value_Input* speed : {simpleSpeed, printSpeed, dialogSpeed})
        speed->value(s.m_iSerialSpeed);
}

void MainWindow::SetPortName(const std::string& name)
{
    settings().m_sPortName = name;
    app->UpdatePrinterSettings();
    CopyPortToGUI();
}

void MainWindow::SetSerialSpeed(double speed)
{
    settings().m_iSerialSpeed = static_cast<int>(speed);
    app->UpdatePrinterSettings();
    CopyPortToGUI();
}

void MainWindow::SetShrinkQuality(const std::string& name)
{
    settings().ShrinkQuality = ShrinkAlgorithmNamed(name);
    RedrawView();
}

void MainWindow::CopyButtonLabelsToGUI()
{
    const Settings& s = settings();
    for (int i = 0; i < Settings::CustomButtonCount; ++i) {
        // copy_label() lets the button keep its own copy; label() would keep only the pointer,
        // which dangles once the string in the settings changes.
        customButtons[i]->copy_label(s.CustomButtonLabels[i].c_str());
        customButtons[i]->redraw();
    }
}

// Fills the editing fields from the settings. The index counts from 0, and one out of range leaves
// the fields as they are.
void MainWindow::ShowCustomButton(int index)
{
    if (index < 0 || index >= Settings::CustomButtonCount)
        return;
    SetBufferText(buttonGCode->buffer(), settings().CustomButtonTexts[index]);
    buttonLabel->value(settings().CustomButtonLabels[index].c_str());
}

void MainWindow::StoreCustomButton()
{
    const int index = static_cast<int>(buttonToEdit->value()) - 1;
    if (index < 0 || index >= Settings::CustomButtonCount)
        return;
    settings().CustomButtonTexts[index] = BufferText(buttonGCode->buffer());
    settings().CustomButtonLabels[index] = buttonLabel->value();
    app->UpdatePrinterSettings();
    CopyButtonLabelsToGUI();
}

// The way back from CopySettingsToGUI() for the free texts alone. It writes into the settings
// passed in, and the Lua script is not among them.
void MainWindow::CopyTextsToSettings(Settings& s)
{
    s.GCodeStartText = BufferText(startEditor->buffer());
    s.GCodeLayerText = BufferText(layerEditor->buffer());
    s.GCodeEndText = BufferText(endEditor->buffer());
    s.AltInfillLayers = altInfillLayers->value();
}

void MainWindow::ShowCustomButtonLabels(const Settings&)
{
    CopyButtonLabelsToGUI();
}

std::string MainWindow::ValidatePortName(const std::string& loaded)
{
    return app->Printer().ValidatePortName(loaded);
}

// ---- Files -------------------------------------------------------------------------

namespace {

// What the file dialog needs for one kind of file. The folder is a pointer to member, so the same
// entry serves to read the last used folder and to store the new one.
struct KindInfo {
    const char* extension;
    const char* title;
    std::string Settings::*folder;
};

KindInfo InfoOf(MainWindow::FileKind kind)
{
    switch (kind) {
    case MainWindow::FileKind::Stl: return {"stl", "Choose STL filename", &Settings::STLPath};
    case MainWindow::FileKind::Rfo: return {"xml", "Choose RFO filename", &Settings::RFOPath};
    // G-code leaves the switch for the final return, so the function gives a result for any value
    // of kind.
    case MainWindow::FileKind::GCode: break;
    }
    return {"gcode", "Choose GCODE filename", &Settings::GCodePath};
}

}  // namespace

void MainWindow::FileOperation(bool save, FileKind kind, bool newProject)
{
    const KindInfo info = InfoOf(kind);
    std::string folder = settings().*info.folder;
    if (folder.empty())
        folder = ".";
    const std::string chosen = m_chooser.Choose(folder, AnyCasePattern(info.extension), info.title,
                                                save ? FileChooser::Mode::Create : FileChooser::Mode::Open);
    if (chosen.empty())
        return;
    switch (kind) {
    case FileKind::Stl:
        if (save)
            Alert("STL saving not yet implemented");
        else
            ReadStl(chosen, newProject);
        break;
    case FileKind::Rfo:
        if (save) {
            if (!app->process.rfo.Save(chosen))
                Alert("Error saving project file: " + chosen);
        } else if (app->ReadRFO(chosen)) {
            app->process.gcode = GCode();
            ShowProgramLayers();
            BuildTree();
            ShowLoadedProject();
        }
        break;
    case FileKind::GCode:
        if (save)
            WriteGCode(chosen);
        else if (app->ReadGCode(chosen)) {
            ShowProgramLayers();
            ShowProgramTime();
            ShowResumeOffer();
            if (app->process.rfo.objects.empty())
                view->ResetView();
        }
        break;
    }
    settings().*info.folder = FolderOf(chosen);
    RedrawView();
}

void MainWindow::ReadStl(const std::string& filename, bool newProject)
{
    if (!app->ReadStl(filename, newProject))
        return;
    // The old program belongs to the old model: its drawing goes, its text stays
    // in "Result" until the next conversion.
    app->process.gcode = GCode();
    ShowProgramLayers();
    BuildTree();
    if (!app->selection.empty())
        SelectOnly(app->selection.front());
    ShowLoadedProject();
    RedrawView();
}

void MainWindow::ShowLoadedProject()
{
    view->ResetView();
    if (!ProjectLeavesVolume(app->process, DrawSettings(app->process))) {
        ShowStatus("");
        return;
    }
    const Vector3f& v = app->process.m_fVolume;
    std::string text = "The model reaches outside the build volume ";
    AppendFloat(text, v.x);
    text += " x ";
    AppendFloat(text, v.y);
    text += " x ";
    AppendFloat(text, v.z);
    text += " mm: the part drawn in orange would be left out of the print.";
    ShowStatus(text);
}

void MainWindow::WriteGCode(const std::string& filename)
{
    resultText->Flush();
    int error = 0;  // the alerts keep their fixed texts
    switch (WriteResultFile(filename, resultText->Text(), error)) {
    case WriteResult::Written: break;
    case WriteResult::CannotCreate: Alert("Error saving GCode file, error creating file."); break;
    case WriteResult::WriteFailed: Alert("Error saving GCode file, while writing file, is the disk full?."); break;
    }
}

void MainWindow::SaveSettings()
{
    if (!app->process.SaveXML())
        Alert("Error saving settings file");
}

// Shared by loading and saving settings. SettingsPath takes the full name of the chosen file, not
// just its folder, and takes it before the file is read or written. An empty result means nothing
// was chosen, and the path is then left alone.
std::string MainWindow::ChooseSettingsFile(const char* title, FileChooser::Mode mode)
{
    const std::string folder = settings().SettingsPath.empty() ? "." : settings().SettingsPath;
    const std::string chosen = m_chooser.Choose(folder, AnyCasePattern("xml"), title, mode);
    if (!chosen.empty())
        settings().SettingsPath = chosen;
    return chosen;
}

void MainWindow::SaveSettingsAs()
{
    const std::string chosen = ChooseSettingsFile("Save Settings As...", FileChooser::Mode::Create);
    if (chosen.empty())
        return;
    if (!app->process.SaveXML(chosen))
        Alert("Error saving settings file");
}

void MainWindow::LoadSettingsAs()
{
    const std::string chosen = ChooseSettingsFile("Load settings as...", FileChooser::Mode::Open);
    if (chosen.empty())
        return;
    app->process.LoadXML(chosen);
    CopySettingsToGUI();
    RedrawView();
}

// ---- Conversion and view -------------------------------------------------------

void MainWindow::ConvertToGCode()
{
    if (app->RefusedWhileConverting())
        return;
    m_progress->stop = false;
    SetProjectControlsActive(false);
    const bool converted = app->ConvertToGCode();
    SetProjectControlsActive(true);
    ShowResumeOffer();
    // Moves beyond the build volume are left out; the bar says how many, so a
    // print that lost part of the model does not pass as complete.
    if (converted && app->process.lastRemovedOutsideBox > 0)
        m_progress->SetLabel(OutsideBoxMessage(app->process.lastRemovedOutsideBox, app->process.m_fVolume));
    if (converted) {
        ShowProgramLayers();
        ShowProgramTime();
    }
    RedrawView();
}

void MainWindow::RunScript()
{
    // The script shows and stops on the progress bar as a conversion does:
    // the window answers while it runs, and closing it or "Stop" ends it.
    m_progress->stop = false;
    m_scriptRunning = true;
    luaRun->label("Stop");
    ShowStatus("Running script");
    RunLua(*app, BufferText(luaEditor->buffer()));
    m_scriptRunning = false;
    luaRun->label("Run");
    luaRun->redraw();
    ShowStatus(m_progress->stop ? "Script stopped" : "Script done");
    ShowProgramLayers();
    ShowProgramTime();
    RedrawView();
}

void MainWindow::RunOrStopScript()
{
    if (m_scriptRunning)
        m_progress->stop = true;
    else
        RunScript();
}

void MainWindow::RedrawView()
{
    view->redraw();
}

// Narrows both sliders to the span between them, for finer steps over their full length: with the
// sliders at 0.2 and 0.6, both then run from 0.2 to 0.6. Both values are read before either range
// is changed.
void MainWindow::CropRange()
{
    const float from = static_cast<float>(gcodeDrawStart->value());
    const float to = static_cast<float>(gcodeDrawEnd->value());
    for (Fl_Slider* s : {gcodeDrawStart, gcodeDrawEnd}) {
        s->bounds(from, to);
        s->redraw();
    }
}

// Undoes CropRange(): both sliders run from 0 to 1 again. Their values stay, so the drawn range
// does not jump.
void MainWindow::ResetCropRange()
{
    for (Fl_Slider* s : {gcodeDrawStart, gcodeDrawEnd}) {
        s->bounds(0, 1);
        s->redraw();
    }
}

void MainWindow::ShowDebugControls(bool on)
{
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(displayDebugInfill), static_cast<Fl_Widget*>(examine)})
        on ? w->show() : w->hide();
}

void MainWindow::SetProjectControlsActive(bool active)
{
    // The declared element type lets widgets of different classes stand in one list without casts.
    // A new control that loads, edits or converts the model belongs here too, or it stays usable
    // during a conversion.
    Fl_Widget* const controls[] = {
        simpleLoadStl, simpleConvert, simpleLoadGCode, loadStl, loadRfo, newRfoObject, loadSettings, deleteItem,
        duplicate, tree, autoRotate, rotateQuarter[0], rotateQuarter[1], rotateQuarter[2], translate[0],
        translate[1], translate[2], rotate[0], rotate[1], rotate[2], objectName, fileLocation, fileType,
        fileMaterial, gcodeConvert, loadGCode, luaRun,
    };
    for (Fl_Widget* w : controls)
        active ? w->activate() : w->deactivate();
}

// ---- ViewHost -------------------------------------------------------------------------

bool MainWindow::LightButtonOn(int n) const
{
    // The range is checked first, so a number outside 0 to 3 reads as off and never indexes the
    // array.
    return n >= 0 && n < 4 && enableLight[n]->value() != 0;
}

void MainWindow::InstallTreeCallback()
{
    On(tree, [](MainWindow& w, Fl_Widget&) { w.TreeCallback(); });
}

void MainWindow::ShowLengthText(const std::string& text)
{
    gcodeInfo->value(text.c_str());
}
