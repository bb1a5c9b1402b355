#include "app/AppController.h"

#include <cstdio>

#include "common/Diagnostics.h"

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void AppController::Init()
{
    process.LoadXML(std::string(ProcessController::SettingsBaseName) + ".xml");
}

bool AppController::ReadStl(const std::string& filename)
{
    StlModel model;
    if (!model.Read(filename))
        return false;
    RFO& project = process.rfo;
    if (project.objects.empty()) {
        RFO_Object object;
        object.name = "Unnamed object";
        project.objects.push_back(std::move(object));
    }
    RFO_File file;
    file.location = FileNameOf(filename);
    file.stl = std::move(model);
    project.objects.front().files.push_back(std::move(file));
    process.CalcBoundingBoxAndCenter();
    return true;
}

bool AppController::ReadRFO(const std::string& filename)
{
    RFO& project = process.rfo;
    const bool loaded = project.Load(filename);
    const std::string folder = FolderOf(filename);
    DiagWrite("Splitting: " + filename + "\n");
    DiagWrite(" folder: " + folder + "\n");
    DiagWrite(" file: " + FileNameOf(filename) + "\n");
    const bool models = project.LoadStlFiles(folder);
    process.CalcBoundingBoxAndCenter();
    return loaded && models;
}

bool AppController::ReadGCode(const std::string& filename)
{
    return process.gcode.Read(*result, filename);
}

bool AppController::ConvertToGCode()
{
    result->SetText("");
    std::string text;
    if (!process.ConvertToGCode(StartText(), LayerText(), text, EndText()))
        return false;
    result->Append(text);
    return true;
}
