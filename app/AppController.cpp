/*
 * Carries out the operations on the project, the settings and the GCode program, and passes
 * results to the host's "Result" text or its alerts. Edits to the project find their target
 * through `selection`, mostly by way of FindSelection, and first ask RefusedWhileConverting, since
 * a running conversion still uses the models. Reading a GCode file, converting and clearing also
 * tell the printer controls which file the text belongs to, which ResumeOffer later relies on.
 * Printing and resuming hand the current settings to the connection before the job starts.
 */
#include "app/AppController.h"

#include <cstdio>

#include "app/PrinterSetup.h"
#include "common/Alerts.h"
#include "common/Diagnostics.h"
#include "process/MotionLimitsOf.h"

std::string FileNameOf(const std::string& path)
{
    // Both separators count on every platform: "parts\arm.stl" and "parts/arm.stl" both give
    // "arm.stl". A path that ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// This works because `console` is declared first: the constructor called here builds it before
// `process` and the constructor's body use it.
AppController::AppController() : AppController(console) {}

AppController::AppController(AppHost& host, SerialChannelFactory factory)
    : m_host(host), m_hostAlerts(host), m_alertRoute(m_hostAlerts), process(&host)
{
    // The application's own console passes alerts on to whoever had them
    // before it (the head-less run's standard error, a test's recorder).
    if (&host == &console && !console.alerts)
        console.alerts = m_alertRoute.Previous();
    m_serial = std::make_unique<RepRapSerial>(MakePrinterSettings(process), host.PrinterView(), host.Timers(),
                                              std::move(factory));
    // PrinterControl is built on *m_serial, so the connection has to exist first.
    m_printer = std::make_unique<PrinterControl>(*m_serial, host.PrinterView(), host.Result(), host.Timers());
    // The time left of a print comes from the model of the lines it queued.
    m_printer->lineTimes = [this](const std::string& queued) {
        // The limits are taken from the settings at each call, so a change made after construction
        // counts in the next estimate.
        return EstimateProgramTime(queued, MotionLimitsOf(process)).lineEnd;
    };
}

AppController::~AppController()
{
    // The controls were built on the connection and must not outlive it.
    m_printer.reset();
    m_serial.reset();
}

void AppController::Init()
{
    process.LoadXML(std::string(ProcessController::SettingsBaseName) + ".xml");
    UpdatePrinterSettings();
}

void AppController::UpdatePrinterSettings()
{
    m_serial->SetSettings(MakePrinterSettings(process));
    console.printerUI.SetTemperatureEnabled(process.TempReadingEnabled);  // the "Enable" button a run without a window lacks
}

PrinterControl::Start AppController::Print()
{
    UpdatePrinterSettings();
    return m_printer->ConnectAndPrint();
}

bool AppController::RefusedWhileConverting() const
{
    if (!IsConverting())
        return false;
    ShowAlert("A conversion is running.");
    return true;
}

bool AppController::ReadStl(const std::string& filename, bool newProject)
{
    if (RefusedWhileConverting())
        return false;
    // The file goes into a local model first, so a read that fails leaves project and selection as
    // they were, even with newProject.
    StlModel model;
    if (!model.Read(filename))
        return false;
    if (newProject)
        NewProject();
    RFO& project = process.rfo;
    // After NewProject there is neither a selection nor an object, so this finds null and a fresh
    // object is made.
    RFO_Object* target = FindSelection().object;
    if (target == nullptr)
        target = &project.AddObject("Unnamed object");
    RFO_File file;
    file.location = FileNameOf(filename);
    file.stl = std::move(model);
    selection = {project.AddFile(*target, std::move(file)).id};
    process.CalcBoundingBoxAndCenter();
    return true;
}

bool AppController::ReadRFO(const std::string& filename)
{
    if (RefusedWhileConverting())
        return false;
    RFO loaded;
    const bool read = loaded.Load(filename);
    const std::string folder = FolderOf(filename);
    DiagWrite("Splitting: " + filename + "\n");
    DiagWrite(" folder: " + folder + "\n");
    DiagWrite(" file: " + FileNameOf(filename) + "\n");
    if (!read) {
        // Without a loadError no alert is shown; the caller only gets false.
        if (!loaded.loadError.empty())
            ShowAlert("Error reading project " + filename + ": " + loaded.loadError);
        return false;
    }
    // The models' result is kept apart from the project's: the loaded project replaces the old one
    // even when this is false, and the caller then gets that false.
    const bool models = loaded.LoadStlFiles(folder);
    process.rfo = std::move(loaded);
    // The old ids belong to the replaced project.
    selection.clear();
    process.CalcBoundingBoxAndCenter();
    return models;
}

bool AppController::ReadGCode(const std::string& filename)
{
    if (RefusedWhileConverting())
        return false;
    if (process.gcode.Read(Result(), filename)) {
        m_printer->SetJob(filename);  // its prints keep the file's journal
        return true;
    }
    ShowAlert("Error reading file: " + filename);
    return false;
}

bool AppController::ConvertToGCode()
{
    std::string text;
    if (!process.ConvertToGCode(StartText(), LayerText(), text, EndText()))
        return false;
    Result().SetText(text);
    m_printer->SetJob("");  // no file's text
    return true;
}

void AppController::ClearGCode()
{
    Result().SetText("");
    // With no job file, ResumeOffer answers NoUnfinishedPrint.
    m_printer->SetJob("");
}

ResumeChoice AppController::ResumeOffer(int fromLayer)
{
    const std::string& file = m_printer->JobFile();
    const std::string text = Result().Text();
    if (file.empty()) {
        ResumeChoice none;
        none.problem = ResumeChoice::Problem::NoUnfinishedPrint;
        none.message = "No unfinished print to resume";
        return none;
    }
    // The layers are indexed from the "Result" text as it stands now, not from the file on disk.
    return ChooseResume(FileNameOf(file), text, IndexLayers(text), ReadJournal(m_printer->JournalFile()), fromLayer);
}

bool AppController::ResumePrint(int fromLayer)
{
    const ResumeChoice choice = ResumeOffer(fromLayer);
    if (choice.problem != ResumeChoice::Problem::None) {
        ShowAlert(choice.message);
        return false;
    }
    UpdatePrinterSettings();
    return m_printer->BeginResumeJob(choice);
}

void AppController::AddText(const std::string& text)
{
    Result().Append(text);
}

ProgramTime AppController::EstimateTime() const
{
    return EstimateProgramTime(m_host.Result().Text(), MotionLimitsOf(process));
}

std::string AppController::EstimateText(const ProgramTime& time) const
{
    return EstimateLine(time, process.FilamentDiameter, process.FilamentDensity);
}

AppController::Selected AppController::FindSelection()
{
    RFO& project = process.rfo;
    Selected found;
    const ItemId first = selection.empty() ? NoItem : selection.front();
    // An id may name an object or a file, so both lookups are tried in turn; FindFile also fills
    // in the owning object. An id that finds neither falls through to the first object.
    if ((found.object = project.FindObject(first)) != nullptr)
        return found;
    if ((found.file = project.FindFile(first, &found.object)) != nullptr)
        return found;
    if (!project.objects.empty())
        found.object = &project.objects.front();
    return found;
}

void AppController::NewProject()
{
    if (RefusedWhileConverting())
        return;
    process.rfo.Clear();
    selection.clear();
}

ItemId AppController::NewObject()
{
    if (RefusedWhileConverting())
        return NoItem;
    return process.rfo.AddObject("Unnamed object").id;
}

bool AppController::DeleteSelected()
{
    if (RefusedWhileConverting() || selection.empty())
        return false;
    // `selection` keeps the deleted id, which from then on finds nothing.
    return process.rfo.DeleteItem(selection.front());
}

ItemId AppController::DuplicateSelected()
{
    if (RefusedWhileConverting() || selection.empty())
        return NoItem;
    RFO_Object* object = nullptr;
    const RFO_File* original = process.rfo.FindFile(selection.front(), &object);
    if (original == nullptr)
        return NoItem;
    // The copy is completed before AddFile adds to the same object, and `original` is not read
    // after that.
    RFO_File copy;
    copy.location = original->location;
    copy.stl = original->stl;
    const Matrix4f& placed = original->transform.transform;
    const float width = original->stl.Max.x - original->stl.Min.x;
    // Elements 12, 13 and 14 hold the x, y and z translation. A model spanning x 10 to 40 and
    // placed at 100 gives 100 + 30 + 5 = 135 for the copy.
    copy.transform.transform.m[12] = placed.m[12] + width + 5;
    copy.transform.transform.m[13] = placed.m[13];
    copy.transform.transform.m[14] = placed.m[14];
    const ItemId id = process.rfo.AddFile(*object, std::move(copy)).id;
    selection = {id};
    process.CalcBoundingBoxAndCenter();
    return id;
}

void AppController::SetSelectedPosition(const std::string& axis, float value)
{
    if (RefusedWhileConverting())
        return;
    // -1 stands for an unknown axis name and skips the loop; the bounding box is still recomputed.
    const int element = axis == "X" ? 12 : axis == "Y" ? 13 : axis == "Z" ? 14 : -1;
    if (element >= 0)
        for (ItemId id : selection) {
            // Each id is looked up as both kinds; a stale one matches neither and is passed over.
            if (RFO_Object* object = process.rfo.FindObject(id))
                object->transform.transform.m[element] = value;
            if (RFO_File* file = process.rfo.FindFile(id))
                file->transform.transform.m[element] = value;
        }
    process.CalcBoundingBoxAndCenter();
}

bool AppController::RotateSelected(const Vector3f& axis, float angle)
{
    if (RefusedWhileConverting() || selection.empty())
        return false;
    RFO_File* file = process.rfo.FindFile(selection.front());
    if (file == nullptr)
        return false;
    // This turns the model's own geometry and leaves the entry's transform, and so its set
    // position, as it is.
    file->stl.RotateObject(axis, angle);
    return true;
}

void AppController::SetObjectName(const std::string& text)
{
    if (RefusedWhileConverting())
        return;
    if (RFO_Object* object = FindSelection().object)
        object->name = text;
}

void AppController::SetFileText(std::string RFO_File::*field, const std::string& text)
{
    if (RefusedWhileConverting())
        return;
    // The header's setters for location, type and material share this method and choose the string
    // by pointer to member. With an object selected, `file` is null and the text is dropped.
    if (RFO_File* file = FindSelection().file)
        file->*field = text;
}
