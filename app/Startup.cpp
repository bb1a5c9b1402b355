#include "app/Startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <sys/stat.h>

#include "app/AppController.h"
#include "app/HeadlessPrint.h"
#include "app/ResultFile.h"
#include "app/ThreadCount.h"
#include "common/Alerts.h"
#include "common/RegularFile.h"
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

// Why the output may not be written where it was asked: it would overwrite one
// of the run's own inputs, under whatever name or hard link. Empty when it may.
std::string OutputProblem(const CommandLineOptions& options, AppController& controller)
{
    struct stat output;
    if (stat(options.gcode_output_file.c_str(), &output) != 0)
        return "";  // a new file cannot be an input
    auto same = [&output](const std::string& path) {
        struct stat st;
        return !path.empty() && stat(path.c_str(), &st) == 0 && st.st_dev == output.st_dev &&
               st.st_ino == output.st_ino;
    };
    if (same(options.stl_input_file))
        return "it is the input file " + options.stl_input_file;
    if (same(options.settings_file))
        return "it is the settings file " + options.settings_file;
    // Read at start-up from the working folder whenever it is there.
    const std::string startupSettings = std::string(ProcessController::SettingsBaseName) + ".xml";
    if (same(startupSettings))
        return "it is the settings file " + startupSettings;
    if (same(controller.Serial().logFilePath))
        return "it is the log file " + controller.Serial().logFilePath;
    return "";
}

int ConvertHeadless(const CommandLineOptions& options, AppController& controller, StderrAlerts& alerts)
{
    const ThreadChoice threads = ChooseThreads(options.threads, std::getenv("CORVANE_THREADS"));
    if (!threads.error.empty()) {
        std::fprintf(stderr, "%s\n", threads.error.c_str());
        return kExitCannotCreateOutput;  // 1, the code of a command line that is wrong
    }
    if (!threads.warning.empty())
        std::fprintf(stderr, "%s\n", threads.warning.c_str());
    controller.process.conversionThreads = threads.threads;

    const std::string& input = options.stl_input_file;
    const std::string inputProblem = RegularFileProblem(input);
    if (!inputProblem.empty()) {
        // Pipes and devices are refused before reading: they never end.
        std::fprintf(stderr, "Error reading file: %s (%s)\n", input.c_str(), inputProblem.c_str());
        return kExitModelUnreadable;
    }
    if (!options.gcode_output_file.empty()) {
        const std::string outputProblem = OutputProblem(options, controller);
        if (!outputProblem.empty()) {
            std::fprintf(stderr, "Cannot create %s: %s\n", options.gcode_output_file.c_str(),
                         outputProblem.c_str());
            return kExitCannotCreateOutput;
        }
    }

    const int alertsBefore = alerts.count;
    const bool read = controller.ReadStl(input);
    const bool hasFacets = read && !controller.process.rfo.objects.empty() &&
                           !controller.process.rfo.objects.front().files.back().stl.triangles.empty();
    if (!hasFacets) {
        // Converting nothing would write a file of start and end text only and
        // look like success.
        if (alerts.count == alertsBefore)
            ShowAlert("Error reading file: " + input);
        return kExitModelUnreadable;
    }

    const std::string& settings = options.settings_file;
    if (!settings.empty() && !controller.process.LoadXML(settings)) {
        const std::string problem = RegularFileProblem(settings);
        const std::string why = problem.empty() ? "" : " (" + problem + ")";
        std::fprintf(stderr, "Could not read all of the settings file %s%s; what it lacks has its default value\n",
                     settings.c_str(), why.c_str());
    }

    if (!controller.ConvertToGCode())
        return kExitConversionRefused;
    std::printf("%s\n", controller.EstimateText(controller.EstimateTime()).c_str());
    std::fflush(stdout);
    if (controller.process.lastRemovedOutsideBox > 0)
        std::fprintf(stderr, "%s\n",
                     OutsideBoxMessage(controller.process.lastRemovedOutsideBox,
                                       controller.process.m_fVolume).c_str());

    if (options.gcode_output_file.empty())
        return kExitOk;
    int error = 0;
    const std::string& output = options.gcode_output_file;
    switch (WriteResultFile(output, controller.console.result.Ref(), error)) {
    case WriteResult::Written:
        return kExitOk;
    case WriteResult::CannotCreate:
        std::fprintf(stderr, "Cannot create %s: %s\n", output.c_str(), std::strerror(error));
        return kExitCannotCreateOutput;
    case WriteResult::WriteFailed:
        break;
    }
    std::fprintf(stderr, "Writing %s failed: %s\n", output.c_str(), std::strerror(error));
    return kExitWriteFailed;
}

int RunHeadless(const CommandLineOptions& options, AppController& controller)
{
    if (!options.print_gcode_file.empty()) {
        HeadlessPrintOptions print;
        print.gcodeFile = options.print_gcode_file;
        print.port = options.print_port;
        print.speed = options.print_speed;
        print.settingsFile = options.settings_file;
        print.journalFile = options.journal_file;
        print.resume = options.resume || !options.from_layer.empty();
        if (!options.from_layer.empty()) {
            char* end = nullptr;
            errno = 0;
            const long layer = std::strtol(options.from_layer.c_str(), &end, 10);
            if (*end != '\0' || end == options.from_layer.c_str() || errno != 0 || layer < 0 || layer > 100000000) {
                std::fprintf(stderr, "--from-layer needs a layer number (0 for the first), not \"%s\"\n",
                             options.from_layer.c_str());
                return kPrintUsage;
            }
            print.fromLayer = static_cast<int>(layer);
        }
        return RunHeadlessPrint(controller, controller.console.timers, print);
    }
    if (options.resume || !options.from_layer.empty()) {
        std::fprintf(stderr, "--resume needs the GCode file to print: --print FILE\n");
        return kPrintUsage;
    }
    if (options.stl_input_file.empty())
        return kExitOk;

    StderrAlerts alerts;
    AlertSink* previous = SetAlertSink(&alerts);
    struct Restore {
        AlertSink* sink;
        ~Restore() { SetAlertSink(sink); }
    } restore{previous};
    try {
        return ConvertHeadless(options, controller, alerts);
    } catch (const std::bad_alloc&) {
        // Settings or a model beyond what this machine holds: say so rather
        // than abort with a core dump.
        std::fprintf(stderr, "Cannot convert: out of memory.\n");
        return kExitConversionRefused;
    }
}

// Every key at its default: a fresh controller, never loaded, saved.
int WriteDefaultSettings(const std::string& path)
{
    ProcessController defaults;
    errno = 0;
    if (defaults.SaveXML(path))
        return kExitOk;
    std::fprintf(stderr, "Cannot create %s: %s\n", path.c_str(),
                 errno != 0 ? std::strerror(errno) : "the file could not be written");
    return kExitCannotCreateOutput;
}

}  // namespace

int RunStartup(const CommandLineOptions& options, InteractiveRoad interactive)
{
    // Without a window nobody would see what was not understood: a run that
    // did something else than asked would look like success.
    if ((!options.use_gui || !options.write_settings_file.empty()) && !options.problems.empty()) {
        for (const std::string& problem : options.problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        std::fprintf(stderr, "%s\n", kUsageHint);
        return kExitCannotCreateOutput;  // 1, the code of a command line that is wrong
    }
    if (!options.write_settings_file.empty())
        return WriteDefaultSettings(options.write_settings_file);
    if (options.use_gui) {
        if (interactive)
            return interactive(options);
        std::fprintf(stderr, "corvane: this build has no window; run it head-less with -t\n");
        return 1;
    }
    AppController controller;
    controller.Init();
    return RunHeadless(options, controller);
}

int RunCommandLine(const std::vector<std::string>& args, const InteractiveRoad& interactive)
{
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (parsed.show_help) {
        WriteUsage(std::cerr);
        return 1;
    }
    return RunStartup(parsed.options, interactive);
}
