/*
 * Moves values between toolkit controls and Settings fields, with a double as the common form in
 * between. The variant in a row tells which kind of field it is bound to, and the control's
 * run-time type tells how to read or set it. DescribeRow finds range and tooltip through the same
 * binding, so a row needs no description of its own.
 */
#include "ui/window/SettingRows.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Valuator.H>

#include "process/SettingsKeys.h"

namespace {

// A control that is neither a valuator nor a button reads as 0, and StoreRow would then store 0 or
// off.
double WidgetValue(Fl_Widget* widget)
{
    if (auto* valuator = dynamic_cast<Fl_Valuator*>(widget))
        return valuator->value();
    if (auto* button = dynamic_cast<Fl_Button*>(widget))
        return button->value();
    return 0;
}

void SetWidgetValue(Fl_Widget* widget, double value)
{
    if (auto* valuator = dynamic_cast<Fl_Valuator*>(widget))
        valuator->value(value);
    else if (auto* button = dynamic_cast<Fl_Button*>(widget))
        button->value(value != 0 ? 1 : 0);
}

}  // namespace

void StoreRow(const SettingRow& row, Settings& settings)
{
    const double value = WidgetValue(row.widget);
    if (auto* f = std::get_if<float Settings::*>(&row.field))
        settings.*(*f) = static_cast<float>(value);
    else if (auto* i = std::get_if<int Settings::*>(&row.field))
        settings.*(*i) = static_cast<int>(value);
    else if (auto* b = std::get_if<bool Settings::*>(&row.field))
        settings.*(*b) = value != 0;
    else if (auto* v = std::get_if<VectorAxis>(&row.field))
        (settings.*(v->vector))[v->axis] = static_cast<float>(value);
}

void ShowRow(const SettingRow& row, const Settings& settings)
{
    double value = 0;
    if (auto* f = std::get_if<float Settings::*>(&row.field))
        value = settings.*(*f);
    else if (auto* i = std::get_if<int Settings::*>(&row.field))
        value = settings.*(*i);
    else if (auto* b = std::get_if<bool Settings::*>(&row.field))
        value = (settings.*(*b)) ? 1 : 0;
    else if (auto* v = std::get_if<VectorAxis>(&row.field))
        value = (settings.*(v->vector))[v->axis];
    SetWidgetValue(row.widget, value);
}

const SettingDef* SettingDefOf(const SettingRow& row)
{
    // The three axes share the one definition of their vector.
    if (auto* v = std::get_if<VectorAxis>(&row.field)) return FindSettingDef(v->vector);
    return std::visit(
        [](auto member) -> const SettingDef* {
            // The visitor is compiled for VectorAxis too, so it needs this branch, though the
            // check above has already returned for such rows.
            if constexpr (std::is_same_v<decltype(member), VectorAxis>)
                return nullptr;
            else
                return FindSettingDef(member);
        },
        row.field);
}

void DescribeRow(const SettingRow& row)
{
    const SettingDef* def = SettingDefOf(row);
    if (def == nullptr) return;
    if (row.widget->tooltip() == nullptr) row.widget->tooltip(def->tooltip);
    // One axis of a vector may offer a range of its own.
    auto* valuator = dynamic_cast<Fl_Valuator*>(row.widget);
    // With min not below max, the control keeps the bounds it already has.
    if (valuator != nullptr && def->min < def->max && !std::holds_alternative<VectorAxis>(row.field))
        valuator->bounds(def->min, def->max);
}
