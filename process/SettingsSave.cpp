#include "process/ProcessController.h"
#include "process/SettingsKeys.h"
#include "xml/XmlDocument.h"

namespace {

void WriteSetting(const SettingKey& key, XmlAttribute& attribute)
{
    switch (key.kind) {
    case SettingKind::Float:
    case SettingKind::SavedFloat: attribute.SetFloat(*std::get<float*>(key.field)); break;
    case SettingKind::Int:
    case SettingKind::IntReadAsFloat: attribute.SetInt(*std::get<int*>(key.field)); break;
    case SettingKind::BoolAsInt:
    case SettingKind::BoolReadAsFloat: attribute.SetInt(*std::get<bool*>(key.field) ? 1 : 0); break;
    case SettingKind::BoolAsFloat: attribute.SetFloat(*std::get<bool*>(key.field) ? 1 : 0); break;
    case SettingKind::Text: attribute.SetText(*std::get<std::string*>(key.field)); break;
    case SettingKind::ShrinkFlag:
        attribute.SetInt(*std::get<ShrinkAlgorithm*>(key.field) == key.shrinkQuality ? 1 : 0);
        break;
    default: break;  // the kinds of whole settings are never a key's
    }
}

}  // namespace

bool ProcessController::SaveXML()
{
    return SaveXML(std::string(SettingsBaseName) + ".xml");
}

bool ProcessController::SaveXML(const std::string& filename)
{
    if (m_host) m_host->CopyTextsToSettings(*this);
    // Read the existing file first, so elements and attributes that are not
    // settings survive the save.
    XmlDocument document(filename);
    // Replacing a file we could not read would throw away whatever else it holds.
    if (document.FileUnreadable()) return false;
    XmlElement* element = document.Root()->FindElement("ProcessController");
    for (const SettingKey& key : SettingKeysInSaveOrder(*this))
        WriteSetting(key, *element->FindAttribute(key.key, true, std::string()));
    return document.Save();
}
