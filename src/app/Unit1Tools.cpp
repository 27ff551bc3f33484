// The drawing tools on the canvas: mouse events in cells go to the tool session, and a
// finished gesture is written into the current level as one operation.
#include "app/EditorState.h"
#include "app/Unit1.h"
#include "editing/LevelsetEditor.h"

#include "canvas/ToolOverlay.h"

#include <QAction>

using namespace brakkel;

ToolContext TForm1::toolContext() const {
    return {store, editorState->currentLevel(), paintOptions(), changes.counter()};
}

void TForm1::SetDrawingTool(DrawingTool tool) {
    // A freehand stroke still held ends here, as a palette click ends it.
    if (store.paintMode != kPaintModeStopped) {
        store.paintMode = kPaintModeStopped;
        editorState->edits().endGesture();
        editorState->showUndoState();
    }
    tools.setTool(tool);
    DXDraw1->setCursor(toolCursor(tool));
    ToolStateChanged();
}

bool TForm1::CancelTool() {
    if (!tools.cancel())
        return false;
    tools.update(toolContext());
    ToolStateChanged();
    return true;
}

void TForm1::DropSelection() {
    tools.cancelDrag();
    tools.dropSelection();
    tools.update(toolContext());
    ToolStateChanged();
}

void TForm1::ToolStateChanged() {
    editorState->showSelectionState();
    requestFrame(); // the overlay is drawn with the frame
}

// Like a stroke: one undo step, also when no cell changes.
void TForm1::ApplyToolOperation(const std::vector<CellChange>& cellChanges) {
    editorState->edits().editCells(editorState->currentLevel(), EditKind::Tool, cellChanges);
    tools.operationApplied(changes.counter());
    editorState->showUndoState();
    tools.update(toolContext());
    ToolStateChanged();
}

void TForm1::ToolMouseMove() {
    tools.move(toolContext(), {store.cursorColumn, store.cursorRow});
    ToolStateChanged();
}

// As with a stroke, the press acts on the cell of the last move.
void TForm1::ToolMouseDown(int button) {
    const auto operation =
        tools.press(toolContext(), button, {store.cursorColumn, store.cursorRow});
    if (operation)
        ApplyToolOperation(*operation);
    else
        ToolStateChanged();
}

void TForm1::ToolMouseUp(int button) {
    const auto operation = tools.release(toolContext(), button);
    if (operation)
        ApplyToolOperation(*operation);
    else
        ToolStateChanged();
}
