#include "app/Startup.h"

#include <cstdio>

#include "app/AppController.h"
#include "app/HeadlessPrint.h"
#include "app/ResultFile.h"
#include "common/Alerts.h"
#include "gcode/RemoveOutsideBox.h"

namespace {

// Alerts of a head-less run go to standard error; counting them lets the run
// add its own message only where nothing was said yet.
class StderrAlerts : public AlertSink {
public:
    void Alert(const std::string& message) override
    {
        std::fprintf(stderr, "%s\n", message.c_str());
        ++count;
    }
    int count = 0;
};

int RunHeadless(const CommandLineOptions& options, AppController& controller)
{
    if (!options.print_gcode_file.empty()) {
        HeadlessPrintOptions print;
        print.gcodeFile = options.print_gcode_file;
        print.port = options.print_port;
        print.speed = options.print_speed;
        print.settingsFile = options.settings_file;
        return RunHeadlessPrint(controller, controller.timerLoop, print);
    }
    if (options.stl_input_file.empty())
        return kExitOk;

    StderrAlerts alerts;
    AlertSink* previous = SetAlertSink(&alerts);
    struct Restore {
        AlertSink* sink;
        ~Restore() { SetAlertSink(sink); }
    } restore{previous};

    const int alertsBefore = alerts.count;
    const bool read = controller.ReadStl(options.stl_input_file);
    const bool hasFacets = read && !controller.process.rfo.objects.empty() &&
                           !controller.process.rfo.objects.front().files.back().stl.triangles.empty();
    if (!hasFacets) {
        // Converting nothing would write a file of start and end text only and
        // look like success.
        if (alerts.count == alertsBefore)
            ShowAlert("Error reading file: " + options.stl_input_file);
        return kExitModelUnreadable;
    }

    if (!options.settings_file.empty() && !controller.process.LoadXML(options.settings_file))
        std::fprintf(stderr, "Could not read all of the settings file %s; what it lacks has its default value\n",
                     options.settings_file.c_str());

    if (!controller.ConvertToGCode())
        return kExitConversionRefused;
    if (controller.process.lastRemovedOutsideBox > 0)
        std::fprintf(stderr, "%s\n",
                     OutsideBoxMessage(controller.process.lastRemovedOutsideBox,
                                       controller.process.m_fVolume).c_str());

    if (options.gcode_output_file.empty())
        return kExitOk;
    switch (WriteResultFile(options.gcode_output_file, controller.plainResult.Ref())) {
    case WriteResult::Written: return kExitOk;
    case WriteResult::CannotCreate: return kExitCannotCreateOutput;
    case WriteResult::WriteFailed: return kExitWriteFailed;
    }
    return kExitWriteFailed;
}

}  // namespace

int RunStartup(const CommandLineOptions& options, InteractiveRoad interactive)
{
    if (options.use_gui) {
        if (interactive != nullptr)
            return interactive(options);
        std::fprintf(stderr, "corvane: this build has no window; run it head-less with -t\n");
        return 1;
    }
    AppController controller;
    controller.Init();
    return RunHeadless(options, controller);
}
