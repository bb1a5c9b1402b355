#include <climits>
#include <cmath>

#include "process/ProcessController.h"
#include "process/SettingsKeys.h"
#include "xml/XmlDocument.h"

namespace {

int TruncateToInt(float value)
{
    if (!(value > static_cast<float>(INT_MIN))) return value < 0 ? INT_MIN : 0;  // also NaN -> 0
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

void ReadSetting(const SettingKey& key, const XmlAttribute& attribute)
{
    switch (key.kind) {
    case SettingKind::Float: *std::get<float*>(key.field) = attribute.GetFloat(); break;
    case SettingKind::Int: *std::get<int*>(key.field) = attribute.GetInt(); break;
    case SettingKind::BoolAsInt:
    case SettingKind::BoolAsFloat: *std::get<bool*>(key.field) = attribute.GetInt() != 0; break;
    case SettingKind::Text: *std::get<std::string*>(key.field) = attribute.GetText(); break;
    case SettingKind::IntReadAsFloat: *std::get<int*>(key.field) = TruncateToInt(attribute.GetFloat()); break;
    case SettingKind::BoolReadAsFloat: *std::get<bool*>(key.field) = attribute.GetFloat() != 0.0f; break;
    case SettingKind::ShrinkFlag:
        // Each set flag selects its quality, so the last set flag wins; with
        // none set the quality stays as it was.
        if (attribute.GetInt() != 0) *std::get<int*>(key.field) = key.shrinkQuality;
        break;
    default: break;  // SavedFloat is never read; the kinds of whole settings are never a key's
    }
}

}  // namespace

bool ProcessController::LoadXML(const std::string& filename)
{
    XmlDocument document(filename);
    XmlElement* element = document.Root()->FindElement("ProcessController");
    const std::string lastCustomButtonKey = "CustomButton" + std::to_string(CustomButtonCount) + "Label";
    for (const SettingKey& key : SettingKeysInLoadOrder(*this)) {
        // A missing key is created with its load default and read back, so it
        // reads exactly as a file holding the default would.
        ReadSetting(key, *element->FindAttribute(key.key, true, key.loadDefault));
        if (!windowHooks) continue;
        if (key.key == lastCustomButtonKey) windowHooks->ShowCustomButtonLabels(*this);
        if (key.key == "m_sPortName") m_sPortName = windowHooks->ValidatePortName(m_sPortName);
    }
    return document.FileWasRead() && document.ErrorCode() == XmlDocument::NoError;
}
