#include "process/SettingsDoc.h"

#include <cstdio>
#include <vector>

#include "process/SettingsKeys.h"

namespace {

const char* const kBegin = "<!-- settings table: made from common/SettingsTable.h by tools/settings_doc, do not edit -->\n";
const char* const kEnd = "<!-- end of settings table -->\n";

std::string Code(const std::string& text) { return "`" + text + "`"; }

// What the file holds for a key, in words.
const char* FileForm(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Float: return "number";
    case SettingKind::SavedFloat: return "number, saved and never read";
    case SettingKind::Int: return "whole number";
    case SettingKind::IntReadAsFloat: return "whole number (a fraction is cut off)";
    case SettingKind::BoolAsInt:
    case SettingKind::BoolReadAsFloat: return "0 or 1";
    case SettingKind::BoolAsFloat: return "0.000000 or 1.000000";
    case SettingKind::Text: return "text";
    case SettingKind::ShrinkFlag:
    case SettingKind::ShrinkFlags: return "0 or 1 each; the last one set wins";
    case SettingKind::Vector: return "a number each";
    case SettingKind::ButtonTexts:
    case SettingKind::ButtonLabels: return "text each";
    case SettingKind::NoKey: return "not stored";
    }
    return "";
}

std::string DefaultText(const std::string& value)
{
    if (value.empty()) return "empty";
    if (value.find('\n') != std::string::npos) return "built-in GCode";
    return Code(value);
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// One row of the Markdown table for a setting of the table.
std::string Row(const SettingDef& def, const std::vector<SettingKey>& keysOfDefaults)
{
    const std::vector<std::string> names = SettingKeyNames(def);
    std::string keys, defaults;
    if (names.empty()) return "";
    std::vector<std::string> values;
    for (const std::string& name : names)
        for (const SettingKey& key : keysOfDefaults)
            if (key.key == name) {
                values.push_back(SettingValueText(key));
                break;
            }
    if (def.kind == SettingKind::ButtonTexts || def.kind == SettingKind::ButtonLabels) {
        keys = Code(names.front()) + " … " + Code(names.back());
        defaults = values.front().empty() ? "empty" : Code(values.front()) + " … " + Code(values.back());
    } else {
        const char* separator = def.kind == SettingKind::ShrinkFlags ? " / " : ", ";
        for (size_t i = 0; i < names.size(); ++i) {
            keys += (i ? separator : "") + Code(names[i]);
            defaults += (i ? separator : "") + DefaultText(values[i]);
        }
    }
    const std::string range = def.min < def.max ? Number(def.min) + " to " + Number(def.max) : "";
    return "| " + keys + " | " + defaults + " | " + range + " | " + FileForm(def.kind) + " | " + def.readers +
           " | " + def.tooltip + " |\n";
}

// Where the generated part lies: from the end of the first marker line to the
// start of the second.
bool FindSection(const std::string& readme, size_t& from, size_t& end)
{
    const size_t begin = readme.find(kBegin);
    if (begin == std::string::npos) return false;
    from = begin + std::string(kBegin).size();
    end = readme.find(kEnd, from);
    return end != std::string::npos;
}

}  // namespace

std::string SettingsReadmeSection()
{
    Settings defaults;
    const std::vector<SettingKey> keys = SettingKeysInSaveOrder(defaults);
    std::string text = "| key | default | range | stored as | read by | what it is |\n|---|---|---|---|---|---|\n";
    for (const SettingDef& def : SettingDefs()) text += Row(def, keys);
    return text;
}

std::string SettingsReadmeSectionOf(const std::string& readme)
{
    size_t from = 0, end = 0;
    return FindSection(readme, from, end) ? readme.substr(from, end - from) : "";
}

std::string WithSettingsReadmeSection(const std::string& readme)
{
    size_t from = 0, end = 0;
    if (!FindSection(readme, from, end)) return "";
    return readme.substr(0, from) + SettingsReadmeSection() + readme.substr(end);
}
