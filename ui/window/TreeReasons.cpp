/*
 * Translates FLTK's tree callback reasons into the program's own and words each as a log line.
 * TreeReasonOf does the mapping and its result is handed to TreeReasonLine with the node's label.
 * Five FLTK reasons are mapped; the double click is told apart by the caller's flag.
 */
#include "ui/window/TreeReasons.h"

#include <FL/Fl_Tree.H>

std::string TreeReasonLine(TreeReason reason, const std::string& label)
{
    switch (reason) {
    case TreeReason::Highlighted: return label + " hilighted\n";
    case TreeReason::Unhighlighted: return label + " unhilighted\n";
    case TreeReason::Selected: return label + " selected\n";
    case TreeReason::Unselected: return label + " unselected\n";
    case TreeReason::Opened: return label + " opened\n";
    case TreeReason::Closed: return label + " closed\n";
    case TreeReason::DoubleClicked: return label + " double-clicked\n";
    case TreeReason::WidgetCallback: return label + " widget callback\n";
    case TreeReason::Moved: return label + " moved\n";
    case TreeReason::NodeAdded: return "node '" + label + "' added to the tree\n";
    }
    // Reached only by a value outside the enumerators; it gives an empty line.
    return std::string();
}

bool TreeReasonOf(int flTreeReason, bool doubleClick, TreeReason& reason)
{
    switch (static_cast<Fl_Tree_Reason>(flTreeReason)) {
    // The flag counts only for a selection, so a double click that deselects still reads as
    // unselected.
    case FL_TREE_REASON_SELECTED: reason = doubleClick ? TreeReason::DoubleClicked : TreeReason::Selected; return true;
    case FL_TREE_REASON_DESELECTED: reason = TreeReason::Unselected; return true;
    case FL_TREE_REASON_OPENED: reason = TreeReason::Opened; return true;
    case FL_TREE_REASON_CLOSED: reason = TreeReason::Closed; return true;
    case FL_TREE_REASON_DRAGGED: reason = TreeReason::Moved; return true;
    // `reason` is left as it was, so callers must check the result before using it.
    default: return false;
    }
}
