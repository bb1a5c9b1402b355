/*
 * Filters a command list in place against the build volume. The whole-list form runs the ranged
 * form from index 0 and adds the diagnostic line, so both apply the same test. That test looks at
 * one command at a time, its kind and its target, and never at the path that leads there.
 */
#include "gcode/RemoveOutsideBox.h"

#include <algorithm>

#include "common/Diagnostics.h"
#include "common/NumberFormat.h"

namespace {

bool IsRemovableMove(CommandKind kind)
{
    return kind == CommandKind::RapidMove || kind == CommandKind::LinearMove ||
           kind == CommandKind::FullLinearMove || kind == CommandKind::LayerChange ||
           kind == CommandKind::FeedRateOnly;
}

// The limits count as inside: with a volume of 200 x 200 x 140, x = 200 stays and x = 200.5 goes.
bool Outside(const Vector3f& p, const Vector3f& volume)
{
    return p.x < 0 || p.y < 0 || p.z < 0 || p.x > volume.x || p.y > volume.y || p.z > volume.z;
}

}  // namespace

std::string OutsideBoxMessage(size_t removed, const Vector3f& volume)
{
    std::string text = "Removed " + std::to_string(removed) +
                       (removed == 1 ? " move" : " moves") + " outside the build volume ";
    AppendFloat(text, volume.x);
    text += " x ";
    AppendFloat(text, volume.y);
    text += " x ";
    AppendFloat(text, volume.z);
    text += " mm.";
    return text;
}

size_t RemoveOutsideBoxFrom(std::vector<Command>& commands, size_t first, const Vector3f& volume)
{
    auto outside = [&](const Command& c) { return IsRemovableMove(c.kind) && Outside(c.where, volume); };
    // The kept commands move forward in their old order; `first` must not exceed the list's size.
    auto kept = std::remove_if(commands.begin() + static_cast<std::ptrdiff_t>(first), commands.end(), outside);
    // Counted before the erase, which invalidates `kept`.
    size_t removed = static_cast<size_t>(commands.end() - kept);
    commands.erase(kept, commands.end());
    return removed;
}

size_t RemoveOutsideBox(std::vector<Command>& commands, const Vector3f& volume)
{
    const size_t removed = RemoveOutsideBoxFrom(commands, 0, volume);
    if (removed > 0)
        DiagPrintf("%s\n", OutsideBoxMessage(removed, volume).c_str());
    return removed;
}
