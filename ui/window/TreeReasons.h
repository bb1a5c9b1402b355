#pragma once
#include <string>

// Why the object tree called back; each reason has a line of its own in the
// tree log on standard output.
enum class TreeReason {
    Highlighted = 0,
    Unhighlighted = 1,
    Selected = 2,
    Unselected = 3,
    Opened = 4,
    Closed = 5,
    DoubleClicked = 6,
    WidgetCallback = 7,
    Moved = 8,
    NodeAdded = 9,
};

// The line written to standard output for a reason, with the node's label.
std::string TreeReasonLine(TreeReason reason, const std::string& label);

// The reason of an Fl_Tree callback (its Fl_Tree_Reason value); a selection
// made with a double click reads as double-clicked. False for reasons the
// tree log has no line for.
bool TreeReasonOf(int flTreeReason, bool doubleClick, TreeReason& reason);
