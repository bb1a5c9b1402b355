#include "common/NumberFormat.h"
#include "geometry/RFO.h"
#include "xml/XmlDocument.h"

bool RFO::Save(const std::string& name) const
{
    XmlDocument document;
    document.SetFileName(WithXmlExtension(name));
    XmlElement& root = *document.Root();
    root.SetName("reprap-fab-at-home-build");
    // A project put together in the program was never loaded and has version
    // 0; it is written as the one version this program reads back.
    root.AddAttribute("version", FormatFloat(version == 0.0f ? 0.1f : version));
    for (const RFO_Object& object : objects) {
        XmlElement* objectElement = root.AddElement("object");
        objectElement->AddAttribute("name", object.name);
        XmlElement* filesElement = objectElement->AddElement("files");
        for (const RFO_File& file : object.files) {
            XmlElement* fileElement = filesElement->AddElement("file");
            fileElement->AddAttribute("location", file.location);
            fileElement->AddAttribute("filetype", file.filetype);
            fileElement->AddAttribute("material", file.material);
            file.transform.Write(*fileElement);
        }
        object.transform.Write(*objectElement);
    }
    transform.Write(root);
    return document.Save();
}
