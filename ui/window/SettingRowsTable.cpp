// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>

#include "ui/window/MainWindow.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/PrinterPanel.h"

namespace {

using S = Settings;

// Greys a control out or brings it back; its value and the setting bound to it stay as they are.
void ActivateIf(Fl_Widget* widget, bool on)
{
    if (on)
        widget->activate();
    else
        widget->deactivate();
}

// Runs as a row's `after` hook, once the switch has been stored. It reads the switch itself, so
// the two fields follow what the user sees.
void AntioozeChanged(MainWindow& w, Fl_Widget&)
{
    ActivateIf(w.antioozeDistance, w.enableAntiooze->value());
    ActivateIf(w.antioozeSpeed, w.enableAntiooze->value());
}

void AccelerationChanged(MainWindow& w, Fl_Widget&)
{
    ActivateIf(w.distanceToReachFullSpeed, w.enableAcceleration->value());
}

// The legend is a widget of its own and is marked here; the view is redrawn separately through the
// row's redraw flag.
void LegendChanged(MainWindow& w, Fl_Widget&)
{
    w.gcodeLegend->redraw();
}

// The row's callback has stored the switch and called UpdatePrinterSettings before this refresh.
void ValidateChanged(MainWindow& w, Fl_Widget&)
{
    w.CopyPortToGUI();
}

// The panel rereads the controls before the poll is started. Switching off only rereads them; no
// poll is stopped here.
void TemperatureEnableChanged(MainWindow& w, Fl_Widget&)
{
    w.printerPanel->ReadControls();
    if (w.tempReadingEnabled->value())
        w.app->Serial().StartTemperaturePoll();
}

// A smaller limit takes effect at once on the lines already in the logs, without waiting for new
// ones to arrive.
void KeepLinesChanged(MainWindow& w, Fl_Widget&)
{
    w.printerPanel->TrimLogs();
}

// The row is marked as not stored, so the new state is read from the button; the setting keeps its
// old value.
void DebugChanged(MainWindow& w, Fl_Widget&)
{
    w.ShowDebugControls(w.displayDebug->value() != 0);
}

}  // namespace

// Fills the table that ties controls to settings. The controls must exist already, since their
// pointers are copied here, and BindSettingRows must follow, since its callbacks point into this
// vector. Filling it again after binding could leave those callbacks with dangling row pointers
// until they are bound anew.
void MainWindow::BuildSettingRows()
{
    constexpr bool kRedraw = true;
    constexpr bool kNoRedraw = false;
    // Shorter names for the table: a kPushed control is set from its setting, while for kKept the
    // setting starts from the control.
    constexpr SettingRow::Show kPushed = SettingRow::Shown;
    constexpr SettingRow::Show kKept = SettingRow::NoKey;
    std::vector<SettingRow>& t = settingRows;
    // Members come in the order widget, field, redraw, show, after, stored, and those left out
    // keep their defaults: redraw, show and store, with no hook. The keepLines row, for example,
    // stores the number, trims the logs and leaves the view alone, and its setting starts from the
    // control. A widget holds one callback, so a control listed twice would obey only its later
    // row.
    t = {
        // "Print options"
        {shellOnly, &S::ShellOnly},
        {shellCount, &S::ShellCount},
        {infillRotation, &S::InfillRotation},
        {infillRotationPrLayer, &S::InfillRotationPrLayer},
        {infillDistance, &S::InfillDistance},
        {infillMultiplier, &S::InfillMultiplier},
        {altInfillDistance, &S::AltInfillDistance},
        {solidTopLayers, &S::SolidTopLayers},
        {solidBottomLayers, &S::SolidBottomLayers},
        {solidInfillDistance, &S::SolidInfillDistance},
        {raftEnable, &S::RaftEnable},
        {apronPreview, &S::ApronPreview, kNoRedraw, SettingRow::NotShown},
        {optimization, &S::Optimization},
        {holeCompensation, &S::HoleCompensation},
        {fanThreshold, &S::FanThreshold},
        // "Display options"
        {displayPolygons, &S::DisplayPolygons},
        {polygonColour[0], &S::PolygonHue},
        {polygonColour[1], &S::PolygonSat},
        {polygonColour[2], &S::PolygonVal},
        {polygonOpacity, &S::PolygonOpasity},
        {displayWireframe, &S::DisplayWireframe},
        {displayWireframeShaded, &S::DisplayWireframeShaded},
        {wireframeColour[0], &S::WireframeHue},
        {wireframeColour[1], &S::WireframeSat},
        {wireframeColour[2], &S::WireframeVal},
        {displayNormals, &S::DisplayNormals},
        {normalsColour[0], &S::NormalsHue},
        {normalsColour[1], &S::NormalsSat},
        {normalsColour[2], &S::NormalsVal},
        {normalsLength, &S::NormalsLength},
        {displayEndpoints, &S::DisplayEndpoints},
        {endpointsColour[0], &S::EndpointsHue},
        {endpointsColour[1], &S::EndpointsSat},
        {endpointsColour[2], &S::EndpointsVal},
        {endPointSize, &S::EndPointSize},
        {displayBBox, &S::DisplayBBox, kRedraw, kKept},
        {highlight, &S::Highlight},
        {displayGCode, &S::DisplayGCode},
        {extrudeColour[0], &S::GCodeExtrudeHue},
        {extrudeColour[1], &S::GCodeExtrudeSat},
        {extrudeColour[2], &S::GCodeExtrudeVal},
        {luminanceShowsSpeed, &S::LuminanceShowsSpeed},
        {showTravelMoves, &S::ShowTravelMoves, kRedraw, kKept, &LegendChanged},
        {moveColour[0], &S::GCodeMoveHue},
        {moveColour[1], &S::GCodeMoveSat},
        {moveColour[2], &S::GCodeMoveVal},
        {gcodeDrawStart, &S::GCodeDrawStart},
        {gcodeDrawEnd, &S::GCodeDrawEnd},
        {displayCuttingPlane, &S::DisplayCuttingPlane},
        {displayInfill, &S::DisplayinFill},
        {displayAllLayers, &S::DisplayAllLayers},
        {cuttingPlaneValue, &S::CuttingPlaneValue},
        {cuttingPlaneNumbers[0], &S::DrawCPVertexNumbers, kRedraw, kKept},
        {cuttingPlaneNumbers[1], &S::DrawCPLineNumbers, kRedraw, kKept},
        {cuttingPlaneNumbers[2], &S::DrawCPPolygonNumbers, kRedraw, kKept},
        // "Debug" only shows its controls; the setting is shown, never stored.
        {displayDebug, &S::DisplayDebug, kRedraw, kPushed, &DebugChanged, false},
        {displayDebugInfill, &S::DisplayDebuginFill},
        {drawVertexNumbers, &S::DrawVertexNumbers},
        {drawLineNumbers, &S::DrawLineNumbers},
        {examine, &S::Examine},
        // "Print"
        {keepLines, &S::KeepLines, kNoRedraw, kKept, &KeepLinesChanged},
        {fileLogging, &S::FileLogginEnabled, kNoRedraw},
        {clearLogsOnPrint, &S::ClearLogfilesWhenPrintStarts, kNoRedraw},
        {tempUpdateSpeed, &S::TempUpdateSpeed, kNoRedraw},
        {tempReadingEnabled, &S::TempReadingEnabled, kNoRedraw, kPushed, &TemperatureEnableChanged},
        // "Printer settings"
        {volume[0], VectorAxis{&S::m_fVolume, 0}, kRedraw},
        {volume[1], VectorAxis{&S::m_fVolume, 1}, kRedraw},
        {volume[2], VectorAxis{&S::m_fVolume, 2}, kRedraw},
        {printMargin[0], VectorAxis{&S::PrintMargin, 0}, kRedraw},
        {printMargin[1], VectorAxis{&S::PrintMargin, 1}, kRedraw},
        {printMargin[2], VectorAxis{&S::PrintMargin, 2}, kRedraw},
        {incrementalEcode, &S::UseIncrementalEcode, kNoRedraw},
        {use3DGcode, &S::Use3DGcode, kNoRedraw},
        {extrudedMaterialWidth, &S::ExtrudedMaterialWidth, kRedraw},
        {extrusionFactor, &S::extrusionFactor, kNoRedraw},
        {layerThickness, &S::LayerThickness, kRedraw},
        {minPrintSpeedXY, &S::MinPrintSpeedXY, kNoRedraw},
        {maxPrintSpeedXY, &S::MaxPrintSpeedXY, kNoRedraw},
        {minPrintSpeedZ, &S::MinPrintSpeedZ, kNoRedraw},
        {maxPrintSpeedZ, &S::MaxPrintSpeedZ, kNoRedraw},
        {enableAntiooze, &S::EnableAntiooze, kRedraw, kPushed, &AntioozeChanged},
        {antioozeDistance, &S::AntioozeDistance, kRedraw},
        {antioozeSpeed, &S::AntioozeSpeed, kRedraw},
        {enableAcceleration, &S::EnableAcceleration, kRedraw, kPushed, &AccelerationChanged},
        {distanceToReachFullSpeed, &S::DistanceToReachFullSpeed, kNoRedraw},
        {receivingBufferSize, &S::ReceivingBufferSize, kNoRedraw},
        {validateConnection, &S::ValidateConnection, kNoRedraw, kPushed, &ValidateChanged},
        // "Raft Settings"
        {raftSize, &S::RaftSize, kRedraw},
        {raftBaseLayerCount, &S::RaftBaseLayerCount, kNoRedraw},
        {raftBaseMaterialRatio, &S::RaftMaterialPrDistanceRatio, kNoRedraw},
        {raftRotation, &S::RaftRotation, kNoRedraw},
        {raftBaseDistance, &S::RaftBaseDistance, kNoRedraw},
        {raftBaseThickness, &S::RaftBaseThickness, kNoRedraw},
        {raftBaseTemperature, &S::RaftBaseTemperature, kNoRedraw},
        {raftInterfaceLayerCount, &S::RaftInterfaceLayerCount, kNoRedraw},
        {raftInterfaceMaterialRatio, &S::RaftInterfaceMaterialPrDistanceRatio, kNoRedraw},
        {raftRotationPrLayer, &S::RaftRotationPrLayer, kNoRedraw},
        {raftInterfaceDistance, &S::RaftInterfaceDistance, kNoRedraw},
        {raftInterfaceThickness, &S::RaftInterfaceThickness, kNoRedraw},
        {raftInterfaceTemperature, &S::RaftInterfaceTemperature, kNoRedraw},
    };
}

// Call this once the table is complete. Rows must not be added, removed or moved afterwards,
// because each callback holds the address of its row.
void MainWindow::BindSettingRows()
{
    for (const SettingRow& row : settingRows)
        DescribeRow(row);
    // A callback gets one void pointer, so window and row travel together in a pair on the heap.
    // m_rowCallbacks owns the pairs; as each is allocated on its own, its address holds when that
    // vector grows. The lambda captures nothing, which lets it convert to the toolkit's plain
    // function pointer.
    for (SettingRow& row : settingRows)
        row.widget->callback(
            [](Fl_Widget*, void* data) {
                // The type must match the make_unique below exactly, as a void pointer carries no
                // type to check.
                auto* bound = static_cast<std::pair<MainWindow*, const SettingRow*>*>(data);
                MainWindow& w = *bound->first;
                const SettingRow& r = *bound->second;
                // Storing comes before the hook and the redraw, so both run with the new setting
                // in place.
                if (r.stored) {
                    StoreRow(r, w.settings());
                    // The connection works on its own copy of its settings.
                    w.app->UpdatePrinterSettings();
                }
                // Runs for rows that store nothing too; the Debug row depends on that.
                if (r.after != nullptr)
                    r.after(w, *r.widget);
                // Rows marked kNoRedraw, such as fileLogging, leave the view as it is.
                if (r.redraw)
                    w.RedrawView();
            },
            m_rowCallbacks.emplace_back(std::make_unique<std::pair<MainWindow*, const SettingRow*>>(this, &row))
                .get());
    // A field without a key starts as its control shows it.
    for (const SettingRow& row : settingRows)
        if (row.show == SettingRow::NoKey)
            StoreRow(row, settings());
}
