// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tree.H>
#include <FL/Fl_Value_Input.H>

#include <cstdint>

#include "common/Diagnostics.h"
#include "ui/window/MainWindow.h"
#include "ui/window/TreeReasons.h"
#include "geometry/Angles.h"

namespace {

constexpr float kQuarterTurn = 0.7853982f;
constexpr double kDegree = kRadiansPerDegree;

// Tree items carry the id of their project object or file.
void* IdData(ItemId id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
// The id is the pointer's own value; nothing is pointed to, so there is nothing to free.
ItemId IdOf(const Fl_Tree_Item* item)
{
    return static_cast<ItemId>(reinterpret_cast<std::uintptr_t>(item->user_data()));
}

// Searches depth first, starting with `from` itself; null when neither it nor anything below it
// carries the id.
Fl_Tree_Item* FindItem(Fl_Tree_Item* from, ItemId id)
{
    if (from == nullptr)
        return nullptr;
    if (IdOf(from) == id)
        return from;
    for (int i = 0; i < from->children(); ++i)
        if (Fl_Tree_Item* found = FindItem(from->child(i), id))
            return found;
    return nullptr;
}

// Axis 1 gives (0, 1, 0); a number outside 0 to 2 gives the zero vector.
Vector3f AxisVector(int axis)
{
    return Vector3f(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
}

}  // namespace

Fl_Tree_Item* MainWindow::TreeItemOf(ItemId id) const
{
    return id == NoItem ? nullptr : FindItem(tree->root(), id);
}

// Rebuilds the items below the root from the project, which destroys the old ones, so no pointer
// to them may be kept across this call. The ids survive it, and the selection is restored through
// them.
void MainWindow::BuildTree()
{
    const RFO& project = app->process.rfo;
    tree->clear_children(tree->root());
    const std::string name = project.fileName.empty() ? "Unsaved file" : FileNameOf(project.fileName);
    tree->root_label(name.c_str());
    Fl_Tree_Item* root = tree->root();
    for (size_t i = 0; i < project.objects.size(); ++i) {
        const RFO_Object& object = project.objects[i];
        const std::string label = object.name + std::to_string(i);
        // insert takes the text as one label, where the tree's add would split it into branches at
        // slashes; that matters for the file locations below. The position children() appends,
        // which keeps the project's order.
        Fl_Tree_Item* branch = tree->insert(root, label.c_str(), root->children());
        branch->user_data(IdData(object.id));
        for (const RFO_File& file : object.files) {
            Fl_Tree_Item* leaf = tree->insert(branch, file.location.c_str(), branch->children());
            leaf->user_data(IdData(file.id));
            // A file whose mesh has no triangles gets the second icon. The tree does not own the
            // icon, so m_icons must outlive the items.
            leaf->usericon(m_icons[file.stl.triangles.empty() ? 1 : 0].get());
        }
    }
    // What was selected stays selected, quietly: the rebuild changed no choice.
    for (ItemId id : app->selection)
        if (Fl_Tree_Item* item = TreeItemOf(id))
            tree->select(item, 0);
    tree->redraw();
}

// An unknown id leaves the tree with nothing selected, and as that clearing is silent, it does not
// reach app->selection.
void MainWindow::SelectOnly(ItemId id)
{
    tree->deselect_all(nullptr, 0);
    Fl_Tree_Item* item = TreeItemOf(id);
    if (item == nullptr)
        return;
    // Selecting calls the tree back, which takes the selection and fills the fields.
    tree->select(item, 1);
    // The item is used again after its callback, so that callback must not rebuild the tree.
    tree->set_item_focus(item);
    tree->show_item(item);
}

void MainWindow::TreeCallback()
{
    Fl_Tree_Item* item = tree->callback_item();
    const Fl_Tree_Reason flReason = tree->callback_reason();
    // The selection is collected afresh from the tree on each change, so it follows tree order
    // rather than click order.
    if (flReason == FL_TREE_REASON_SELECTED || flReason == FL_TREE_REASON_DESELECTED) {
        std::vector<ItemId> selected;
        for (Fl_Tree_Item* i = tree->first_selected_item(); i != nullptr; i = tree->next_selected_item(i))
            if (IdOf(i) != NoItem)
                selected.push_back(IdOf(i));
        app->selection = selected;
    }
    if (flReason == FL_TREE_REASON_SELECTED)
        ShowSelectedFields();
    TreeReason reason;
    const bool doubleClick = Fl::event() == FL_PUSH && Fl::event_clicks() > 0;
    if (item != nullptr && TreeReasonOf(flReason, doubleClick, reason))
        DiagWrite(TreeReasonLine(reason, item->label() ? item->label() : ""));
    RedrawView();
}

// With several items selected, the first decides the position fields; with none, or an id found
// neither as object nor as file, they show the whole project's position.
void MainWindow::ShowSelectedFields()
{
    const AppController::Selected found = app->FindSelection();
    const RFO& project = app->process.rfo;
    const Matrix4f* transform = &project.transform.transform;
    if (!app->selection.empty()) {
        if (const RFO_Object* object = project.FindObject(app->selection.front()))
            transform = &object->transform.transform;
        else if (const RFO_File* file = project.FindFile(app->selection.front()))
            transform = &file->transform.transform;
    }
    // Elements 12 to 14 of the matrix hold the translation.
    for (int i = 0; i < 3; ++i)
        translate[i]->value(transform->m[12 + i]);
    if (found.object != nullptr)
        objectName->value(found.object->name.c_str());
    if (found.file != nullptr) {
        fileLocation->value(found.file->location.c_str());
        fileType->value(found.file->filetype.c_str());
        fileMaterial->value(found.file->material.c_str());
    } else {
        for (Fl_Input* field : {fileLocation, fileType, fileMaterial})
            field->value("no file selected");
    }
}

void MainWindow::NewObject()
{
    if (app->NewObject() != NoItem)
        BuildTree();
    RedrawView();
}

void MainWindow::DeleteSelected()
{
    if (app->DeleteSelected())
        BuildTree();
    RedrawView();
}

void MainWindow::DuplicateSelected()
{
    const ItemId copy = app->DuplicateSelected();
    if (copy == NoItem)
        return;
    // The copy has no tree item until the rebuild, so selecting must come second.
    BuildTree();
    SelectOnly(copy);
    RedrawView();
}

void MainWindow::SetSelectedPosition(const std::string& axis, double value)
{
    app->SetSelectedPosition(axis, static_cast<float>(value));
    RedrawView();
}

void MainWindow::RotateInputEntered(Fl_Value_Input* input, int axis)
{
    const double degrees = input->value();
    // The field holds a turn to add, not an angle to keep, so it goes back to 0: entering 90 twice
    // turns by 180 in all.
    input->value(0);
    if (degrees == 0 || !app->RotateSelected(AxisVector(axis), static_cast<float>(degrees * kDegree)))
        return;
    // A rotation changes the extents, so the box and centre are worked out again before the view
    // is redrawn.
    app->process.CalcBoundingBoxAndCenter();
    RedrawView();
}

void MainWindow::RotateSelectedQuarter(int axis)
{
    if (!app->RotateSelected(AxisVector(axis), kQuarterTurn))
        return;
    app->process.CalcBoundingBoxAndCenter();
    RedrawView();
}

void MainWindow::AutoRotate()
{
    DiagWrite("Reimplementate ProcessController::OptimizeRotation\n");
    app->process.CalcBoundingBoxAndCenter();
    RedrawView();
}
