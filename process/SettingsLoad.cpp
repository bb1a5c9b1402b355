#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "common/Alerts.h"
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
        if (attribute.GetInt() != 0) *std::get<ShrinkAlgorithm*>(key.field) = key.shrinkQuality;
        break;
    default: break;  // SavedFloat is never read; the kinds of whole settings are never a key's
    }
}

std::string MessageNumber(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// The table's row of a key of the file: "PrintMargin.x" is a key of PrintMargin.
const SettingDef* DefinitionOfKey(const std::string& key)
{
    for (const SettingDef& def : SettingDefs())
        for (const std::string& name : SettingKeyNames(def))
            if (name == key)
                return &def;
    return nullptr;
}

// A machine this size is no printer: 100 m.
constexpr float kMaxVolume = 100000.0f;

// Why a length read for `key` cannot be used, or "" when it can: a value
// beyond the build volume by more than the volume's own size is a typing
// error, and one that far out breaks the float steps of the slicer.
std::string PlaceProblem(const std::string& key, float value, const Vector3f& volume)
{
    auto beyond = [value](float size) {
        const float room = std::max(size, 0.0f);
        return value < -room || value > 2 * room;
    };
    if (key.rfind("m_fVolume.", 0) == 0 && value > kMaxVolume)
        return "larger than any printer (at most 100000 mm)";
    const char axis = key.empty() ? 0 : key.back();
    if (key.rfind("PrintMargin.", 0) == 0 && beyond(volume[axis - 'x']))
        return "beyond the build volume by more than its size";
    if (key == "RaftSize" && (value > 2 * std::max({volume.x, volume.y, 0.0f}) ||
                              value < -std::max({volume.x, volume.y, 0.0f})))
        return "larger than the build volume";
    return "";
}

}  // namespace

bool ProcessController::LoadXML(const std::string& filename)
{
    XmlDocument document(filename);
    XmlElement* element = document.Root()->FindElement("ProcessController");
    const std::string lastCustomButtonKey = "CustomButton" + std::to_string(CustomButtonCount) + "Label";
    // A value that cannot be used keeps the value it had, and says so.
    Settings before = settings();
    const std::vector<SettingKey> keys = SettingKeysInLoadOrder(*this);
    const std::vector<SettingKey> previous = SettingKeysInLoadOrder(before);
    // Where the table gives the key a range, the value goes to its nearer end.
    auto refuse = [&](size_t k, const std::string& why) {
        float& field = *std::get<float*>(keys[k].field);
        const std::string said = "Setting " + keys[k].key + " in " + filename + " is " + MessageNumber(field) +
                                 ", " + why + "; ";
        const SettingDef* def = DefinitionOfKey(keys[k].key);
        if (def != nullptr && def->min < def->max && !std::isnan(field)) {
            field = static_cast<float>(field > def->max ? def->max : def->min);
            ShowAlert(said + "it is set to " + MessageNumber(field) + ", the end of its range.");
            return;
        }
        field = *std::get<float*>(previous[k].field);
        ShowAlert(said + "it keeps " + MessageNumber(field) + ".");
    };
    for (size_t k = 0; k < keys.size(); ++k) {
        const SettingKey& key = keys[k];
        // A missing key is created with its load default and read back, so it
        // reads exactly as a file holding the default would.
        ReadSetting(key, *element->FindAttribute(key.key, true, key.loadDefault));
        if (key.kind == SettingKind::Float && !std::isfinite(*std::get<float*>(key.field)))
            refuse(k, "not a finite number");
        if (!m_host) continue;
        if (key.key == lastCustomButtonKey) m_host->ShowCustomButtonLabels(*this);
        if (key.key == "m_sPortName") m_sPortName = m_host->ValidatePortName(m_sPortName);
    }
    // Places are judged against the volume read with them.
    for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].kind != SettingKind::Float)
            continue;
        const std::string why = PlaceProblem(keys[k].key, *std::get<float*>(keys[k].field), m_fVolume);
        if (!why.empty())
            refuse(k, why);
    }
    return document.FileWasRead() && document.ErrorCode() == XmlDocument::NoError;
}
