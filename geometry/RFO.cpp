/*
 * Keeps the project's objects and files and the ids that name them. Entries get an id when they
 * are added, or later through AssignIds when a loader filled the lists directly. Lookup and
 * deletion search the nested vectors in order, and NoItem never matches.
 */
#include "geometry/RFO.h"

#include <atomic>

namespace {

// One counter for every project of the process, so an id kept from a project
// that was since replaced never names an entry of its successor.
ItemId NewId()
{
    // Starts at 1 because 0 is NoItem. Relaxed order is enough: only the uniqueness of the number
    // matters, and no other data is published through it.
    static std::atomic<ItemId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void RFO::Clear()
{
    objects.clear();
    transform = RFO_Transform3D();
    version = 0.0f;
    fileName.clear();
}

// The returned reference holds only until `objects` next grows or loses an entry.
RFO_Object& RFO::AddObject(const std::string& name)
{
    RFO_Object object;
    object.name = name;
    object.id = NewId();
    objects.push_back(std::move(object));
    return objects.back();
}

RFO_File& RFO::AddFile(RFO_Object& object, RFO_File file)
{
    // Overwrites an id the passed file brought along, so a copy of an existing entry gets its own.
    file.id = NewId();
    object.files.push_back(std::move(file));
    return object.files.back();
}

void RFO::AssignIds()
{
    for (RFO_Object& object : objects) {
        if (object.id == NoItem) object.id = NewId();
        for (RFO_File& file : object.files)
            if (file.id == NoItem) file.id = NewId();
    }
}

RFO_Object* RFO::FindObject(ItemId id)
{
    // The cast to const picks the other overload; without it this would call itself forever.
    return const_cast<RFO_Object*>(static_cast<const RFO&>(*this).FindObject(id));
}

const RFO_Object* RFO::FindObject(ItemId id) const
{
    if (id == NoItem) return nullptr;
    for (const RFO_Object& object : objects)
        if (object.id == id) return &object;
    return nullptr;
}

// `owner` is written only when the file is found, and may be null.
RFO_File* RFO::FindFile(ItemId id, RFO_Object** owner)
{
    if (id == NoItem) return nullptr;
    for (RFO_Object& object : objects)
        for (RFO_File& file : object.files)
            if (file.id == id) {
                if (owner) *owner = &object;
                return &file;
            }
    return nullptr;
}

const RFO_File* RFO::FindFile(ItemId id) const
{
    return const_cast<RFO&>(*this).FindFile(id);
}

std::string RFO::WithXmlExtension(const std::string& fileName)
{
    // Looks for ".xml" anywhere and minds case: "a.xml.bak" stays as it is, "a.XML" becomes
    // "a.XML.xml".
    return fileName.find(".xml") == std::string::npos ? fileName + ".xml" : fileName;
}

bool RFO::LoadStlFiles(const std::string& folder)
{
    bool allRead = true;
    for (RFO_Object& object : objects)
        for (RFO_File& file : object.files) {
            // Starts from an empty model, so nothing of an earlier read remains. A failed file is
            // emptied again and the loop goes on to the next.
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

bool RFO::DeleteItem(ItemId id)
{
    if (id == NoItem) return false;
    for (auto object = objects.begin(); object != objects.end(); ++object) {
        if (object->id == id) {
            // Takes the object's files along. The erase invalidates the iterator, so the search
            // must end here.
            objects.erase(object);
            return true;
        }
        for (auto file = object->files.begin(); file != object->files.end(); ++file)
            if (file->id == id) {
                object->files.erase(file);
                return true;
            }
    }
    return false;
}
