/*
 * Stores settings that are chosen by name or number straight into `process`, and has the host
 * update its view or button captions where these show them.
 */
#include "app/AppController.h"
#include "common/Diagnostics.h"

void AppController::SetShrinkQuality(const std::string& name)
{
    process.ShrinkQuality = ShrinkAlgorithmNamed(name);
}

void AppController::SetPrintMargin(const std::string& axis, float value)
{
    if (axis == "X")
        process.PrintMargin.x = value;
    else if (axis == "Y")
        process.PrintMargin.y = value;
    else if (axis == "Z")
        process.PrintMargin.z = value;
    DiagWrite("ModelViewController::SetPrintMargin NON-WORKING\n");
    RequestRedraw();
}

bool AppController::StoreCustomButton(int buttonNumber, const std::string& gcode, const std::string& label)
{
    const int index = buttonNumber - 1;
    // Buttons count from 1 and the lists from 0, so button 1 is index 0; the index must fit both
    // lists before either is written.
    if (index < 0 || index >= int(process.CustomButtonTexts.size()) || index >= int(process.CustomButtonLabels.size()))
        return false;
    process.CustomButtonTexts[size_t(index)] = gcode;
    process.CustomButtonLabels[size_t(index)] = label;
    m_host.ShowCustomButtonLabels(process);
    return true;
}
