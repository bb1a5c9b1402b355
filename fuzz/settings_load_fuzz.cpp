// Feeds arbitrary bytes to the settings loader as a file. Whatever the file
// holds, every number the controller keeps is finite and every place lies
// within reach of the build volume; the conversion's checks then run on a
// small model without hanging.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "common/Alerts.h"
#include "common/Diagnostics.h"
#include "process/ProcessController.h"
#include "process/SettingsKeys.h"

namespace {
class QuietAlerts : public AlertSink {
public:
    void Alert(const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAlerts alerts;
    SetAlertSink(&alerts);
    const std::string path = WriteFuzzFile("settings", ".xml", data, size);
    if (path.empty())
        return 0;
    DiagCapture quiet;
    ProcessController p;
    p.LoadXML(path);
    for (const SettingKey& key : SettingKeysInLoadOrder(p))
        if (key.kind == SettingKind::Float && !std::isfinite(*std::get<float*>(key.field)))
            __builtin_trap();
    // A margin refused goes to the end of its range (-50 to 100 mm), which a
    // small volume read with it may leave outside as well.
    for (int j = 0; j < 3; ++j) {
        const float room = std::fmax(std::fmax(p.m_fVolume[j], 0.0f), 100.0f);
        if (p.m_fVolume[j] > 100000 || p.PrintMargin[j] < -room || p.PrintMargin[j] > 2 * room)
            __builtin_trap();
    }

    RFO_File file;
    file.stl.Min = Vector3f(0, 0, 0);
    file.stl.Max = Vector3f(10, 10, 10);
    RFO_Object object;
    object.files.push_back(file);
    p.rfo.objects.push_back(object);
    p.CalcBoundingBoxAndCenter();
    if (!std::isfinite(p.FarthestPlacedCoordinate()))
        __builtin_trap();
    (void)p.CheckConversionSettings();
    return 0;
}
