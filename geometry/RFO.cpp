#include "geometry/RFO.h"

void RFO::Clear()
{
    objects.clear();
    transform = RFO_Transform3D();
    version = 0.0f;
    fileName.clear();
    node = nullptr;
}

std::string RFO::WithXmlExtension(const std::string& fileName)
{
    return fileName.find(".xml") == std::string::npos ? fileName + ".xml" : fileName;
}

bool RFO::LoadStlFiles(const std::string& folder)
{
    bool allRead = true;
    for (RFO_Object& object : objects)
        for (RFO_File& file : object.files) {
            file.stl = StlModel();
            // An empty folder is the working folder, not the root.
            const std::string path = folder.empty() ? file.location : folder + "/" + file.location;
            if (!file.stl.Read(path)) {
                file.stl.Clear();
                allRead = false;
            }
        }
    return allRead;
}

bool RFO::DeleteSelected(const void* selected)
{
    if (selected == nullptr) return false;
    for (auto object = objects.begin(); object != objects.end(); ++object) {
        if (object->node == selected) {
            objects.erase(object);
            return true;
        }
        for (auto file = object->files.begin(); file != object->files.end(); ++file)
            if (file->node == selected) {
                object->files.erase(file);
                return true;
            }
    }
    return false;
}
