// Reading a project file. Every step names itself and lists the children it
// sees on standard output: with nothing shown to the user on a failed load,
// that trace is what tells where in the file the load stopped.

#include <string>

#include "common/Diagnostics.h"
#include "geometry/RFO.h"
#include "xml/XmlDocument.h"

namespace {

void ListChildren(const XmlElement& element)
{
    const auto& children = element.Children();
    DiagPrintf("Root element has %u children.\r\n", static_cast<unsigned>(children.size()));
    for (size_t i = 0; i < children.size(); ++i)
        DiagWrite("\t Child " + std::to_string(i) + ": Variables: "
                  + std::to_string(children[i]->Attributes().size()) + " , Name: "
                  + children[i]->GetName() + "\r\n");
}

// A missing attribute leaves the field as it was, which is empty for a freshly made entry, and is
// no error.
void CopyText(XmlElement& element, const char* key, std::string& field)
{
    if (const XmlAttribute* a = element.FindAttribute(key)) field = a->GetText();
}

// The first child is read as the transform whatever its name; Read checks only that the children
// below it are called "row". Without children the transform stays the identity and ok keeps the
// caller's value, so the caller must set it to true first.
void ReadFile(XmlElement& element, RFO_File& file, std::string& error, bool& ok)
{
    DiagWrite("RFO_File::Read");
    CopyText(element, "location", file.location);
    CopyText(element, "filetype", file.filetype);
    CopyText(element, "material", file.material);
    if (!element.Children().empty()) ok = file.transform.Read(*element.Children()[0], error);
}

bool ReadFiles(XmlElement& element, RFO_Object& object, std::string& error)
{
    DiagWrite("RFO_Object::ReadFiles");
    ListChildren(element);
    for (const auto& child : element.Children()) {
        // Every child makes a file entry; only a "file" fills it.
        object.files.emplace_back();
        bool ok = true;
        std::string name = child->GetName();
        // Children file, transform3D, file give three entries: the middle one stays blank, and its
        // matrix goes to the object itself.
        if (name == "file")
            ReadFile(*child, object.files.back(), error, ok);
        else if (name == "transform3D")
            ok = object.transform.Read(*child, error);
        if (!ok) return false;
    }
    return true;
}

bool ReadObject(XmlElement& element, RFO_Object& object, std::string& error)
{
    DiagWrite("RFO_Object::Read");
    ListChildren(element);
    // The children may come in either order, and one with another name is passed over without
    // failing the load.
    for (const auto& child : element.Children()) {
        std::string name = child->GetName();
        bool ok = true;
        if (name == "files")
            ok = ReadFiles(*child, object, error);
        else if (name == "transform3D")
            ok = object.transform.Read(*child, error);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool RFO::Load(const std::string& name)
{
    Clear();
    fileName = WithXmlExtension(name);
    XmlDocument document(fileName);
    XmlElement& root = *document.Root();

    std::string error;
    // Stays false when the version is missing or refused, so that the load then fails without
    // looking at a single child.
    bool ok = false;
    if (const XmlAttribute* versionAttribute = root.FindAttribute("version")) {
        version = versionAttribute->GetFloat();
        // An exact comparison works here because the text "0.1" parses to the same float as the
        // literal; 0.2 is refused, yet stays in version.
        if (version != 0.1f) error = "Unknown RFO version number, canceling load.";
    } else {
        error = "Malformed xml file, version nr missing";
    }
    if (error.empty()) {
        DiagWrite("RFO::ReadVersion0x1");
        ListChildren(root);
        // From here only a failed transform makes the load fail; a root without children gives an
        // empty project.
        ok = true;
        for (const auto& child : root.Children()) {
            std::string childName = child->GetName();
            if (childName == "object") {
                // An object joins the project only once it was read whole.
                RFO_Object object;
                CopyText(*child, "name", object.name);
                ok = ReadObject(*child, object, error);
                if (!ok) break;
                objects.push_back(std::move(object));
            } else if (childName == "transform3D") {
                ok = transform.Read(*child, error);
                if (!ok) break;
            }
        }
    }
    // Runs after a failed load too, since the objects read whole before the failure stay in the
    // project and still have NoItem as their id.
    AssignIds();
    loadError = ok ? "" : error;
    if (!ok) DiagWrite((error.empty() ? std::string(" unknown-bad ") : error) + "\n");
    return ok;
}
