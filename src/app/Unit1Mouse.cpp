// Painting on the canvas with the mouse, and the key that leaves the manual.
#include "app/Dialogs.h"
#include "app/EditorState.h"
#include "app/Unit1.h"
#include "editing/LevelsetEditor.h"

#include "editing/DrawingTools.h"
#include "editing/Painting.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

using namespace brakkel;

// The cursor cell follows the mouse with or without a button held. While a stroke runs, a
// move processes the cells on the line from the stroke's last cell first, because a quick
// mouse reports positions several cells apart; then the cell under the mouse again, also
// when it has not changed, so that erasing peels one layer per event. The line runs through
// cells off the surface too: a stroke that leaves the surface and comes back resumes where
// the straight line re-enters it.
void TForm1::DXDraw1MouseMove(int x, int y) {
    followMouse(x, y);
    scrollNearEdge();
}

void TForm1::followMouse(int x, int y) {
    if (!editorState)
        return;
    runCommand(editorState->userDialogs(), [&] {
        const Cell before{store.cursorColumn, store.cursorRow};
        SetCursorCell(store, x, y);
        if (before.column != store.cursorColumn || before.row != store.cursorRow)
            requestFrame(); // the title names the cell under the mouse
        if (tools.takesMouse()) {
            ToolMouseMove();
            return;
        }
        if (store.paintMode != kPaintModeStopped)
            editorState->edits().gestureCells(
                StrokeChanges(store, editorState->currentLevel(), paintOptions(), strokeCell_));
        strokeCell_ = {store.cursorColumn, store.cursorRow};
    });
}

void TForm1::followMouseAfterScroll() {
    if (DXDraw1->underMouse() || store.paintMode != kPaintModeStopped || tools.dragging()) {
        const QPoint p = DXDraw1->surfacePoint(DXDraw1->lastMousePos());
        followMouse(p.x(), p.y());
    }
}

// Within a margin of about a cell from an edge of the visible part, or beyond it, the drag of
// any tool (a freehand stroke too) scrolls on toward that edge; the deeper into the margin and
// the further past the edge, the faster. It goes on while the mouse rests there, until the
// button is released or the surface ends.
void TForm1::scrollNearEdge() {
    const QSize shown = DXDraw1->shownSize();
    const bool dragging = store.paintMode != kPaintModeStopped || tools.wantsAutoscroll();
    if (!dragging || !shown.isValid()) {
        autoScroll_->stop();
        return;
    }
    const QPoint p = DXDraw1->lastMousePos();
    const int marginX = std::max(8, store.cellWidth * zoom() / 100);
    const int marginY = std::max(8, store.cellHeight * zoom() / 100);
    const QPoint before = DXDraw1->viewOffset();
    scrollCanvasTo(before + QPoint(autoscrollStep(p.x(), shown.width(), marginX),
                                   autoscrollStep(p.y(), shown.height(), marginY)));
    if (DXDraw1->viewOffset() == before)
        autoScroll_->stop();
    else if (!autoScroll_->isActive())
        autoScroll_->start();
}

// A press starts a stroke on the cell of the last move; the cursor cell is deliberately not
// taken from the press position. Every press, also one that paints nothing, is one undo
// step (the one-step undo's snapshot, or a step of the history).
void TForm1::DXDraw1MouseDown(int button, int x, int y) {
    if (!editorState)
        return;
    runCommand(editorState->userDialogs(), [&] {
        // The right button on a conflict opens its menu (the context menu that follows the
        // press) instead of erasing it.
        CanvasMarks* marks = editorState->conflictMarks();
        if (button == 1 && marks && store.cellWidth > 0 && store.cellHeight > 0 &&
            marks->marksCell(editorState->currentLevel(), x / store.cellWidth,
                             y / store.cellHeight))
            return;
        if (tools.takesMouse()) {
            ToolMouseDown(button);
            return;
        }
        editorState->edits().beginGesture(editorState->currentLevel(), EditKind::Stroke);
        editorState->showUndoState();
        tools.strokePressed();
        store.paintMode = static_cast<uint8_t>(button);
        // The press's cell starts the line to the first move; no line joins two strokes.
        strokeCell_ = {store.cursorColumn, store.cursorRow};
        PaintCell();
    });
}

// Releasing any button ends the stroke, also while another button is still held.
void TForm1::DXDraw1MouseUp(int button, int, int) {
    store.paintMode = kPaintModeStopped;
    tools.strokeReleased();
    if (!editorState)
        return;
    editorState->edits().endGesture();
    editorState->showUndoState();
    if (tools.dragging())
        runCommand(editorState->userDialogs(), [&] { ToolMouseUp(button); });
}

void TForm1::DXDraw1Enter() {
    store.paintMode = kPaintModeStopped;
}

void TForm1::DXDraw1Exit() {
    store.paintMode = kPaintModeStopped;
    // A drag whose release may now go elsewhere is dropped.
    if (tools.dragging()) {
        tools.cancelDrag();
        if (editorState)
            ToolStateChanged();
    }
}

// Any key in the canvas window returns from the manual, as one in the editor window does.
void TForm1::FormKeyDown(QKeyEvent* event) {
    if (editorState)
        editorState->keyPressed(event);
}

PaintOptions TForm1::paintOptions() const {
    return editorState->paintOptions();
}

void TForm1::PaintCell() {
    editorState->edits().gestureCells(
        StrokeChanges(store, editorState->currentLevel(), paintOptions(), std::nullopt));
}
