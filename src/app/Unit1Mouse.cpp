// Painting on the canvas with the mouse, and the key that leaves the manual.
#include "app/Unit1.h"
#include "app/Unit2.h"

#include "editing/Painting.h"
#include "editing/Undo.h"

#include <QAction>
#include <QCheckBox>

using namespace brakkel;

// The cursor cell follows the mouse with or without a button held. While a stroke runs, a
// move processes the cells on the line from the stroke's last cell first, because a quick
// mouse reports positions several cells apart; then the cell under the mouse again, also
// when it has not changed, so that erasing peels one layer per event. The line runs through
// cells off the surface too: a stroke that leaves the surface and comes back resumes where
// the straight line re-enters it.
void TForm1::DXDraw1MouseMove(int x, int y) {
    if (!Form2)
        return;
    runCommand(Form2->dialogs, [&] {
        const Cell before{store.cursorColumn, store.cursorRow};
        SetCursorCell(store, x, y);
        if (before.column != store.cursorColumn || before.row != store.cursorRow)
            requestFrame(); // the title names the cell under the mouse
        if (tools.takesMouse()) {
            ToolMouseMove();
            return;
        }
        const int level = Form2->CurrentLevel();
        if (PaintLineToCursor(store, level, paintOptions(), strokeCell_))
            changes.levelChanged(level);
        strokeCell_ = {store.cursorColumn, store.cursorRow};
    });
}

// A press starts a stroke on the cell of the last move; the cursor cell is deliberately not
// taken from the press position. Every press, also one that paints nothing, replaces the
// undo snapshot.
void TForm1::DXDraw1MouseDown(int button, int, int) {
    if (!Form2)
        return;
    runCommand(Form2->dialogs, [&] {
        if (tools.takesMouse()) {
            ToolMouseDown(button);
            return;
        }
        Form2->BeginUndoStep();
        if (!Form2->Rckgngig1->isEnabled())
            Form2->Rckgngig1->setEnabled(true);
        TakeUndoSnapshot();
        store.paintMode = static_cast<uint8_t>(button);
        // The press's cell starts the line to the first move; no line joins two strokes.
        strokeCell_ = {store.cursorColumn, store.cursorRow};
        PaintCell();
    });
}

// Releasing any button ends the stroke, also while another button is still held.
void TForm1::DXDraw1MouseUp(int button, int, int) {
    store.paintMode = kPaintModeStopped;
    if (!Form2)
        return;
    Form2->EndUndoStep();
    if (tools.dragging())
        runCommand(Form2->dialogs, [&] { ToolMouseUp(button); });
}

void TForm1::DXDraw1Enter() {
    store.paintMode = kPaintModeStopped;
}

void TForm1::DXDraw1Exit() {
    store.paintMode = kPaintModeStopped;
    // A drag whose release may now go elsewhere is dropped.
    if (tools.dragging()) {
        tools.cancelDrag();
        if (Form2)
            ToolStateChanged();
    }
}

// Any key in the canvas window returns from the manual, as one in the editor window does.
void TForm1::FormKeyDown(QKeyEvent* event) {
    if (Form2)
        Form2->FormKeyDown(event);
}

PaintOptions TForm1::paintOptions() const {
    PaintOptions options;
    options.showBackGraphics = Form2->CheckBox3->isChecked();
    options.showFrontGraphics = Form2->CheckBox6->isChecked();
    options.keepForeground = Form2->CheckBox4->isChecked();
    return options;
}

void TForm1::PaintCell() {
    const int level = Form2->CurrentLevel();
    if (brakkel::PaintCell(store, level, paintOptions()))
        changes.levelChanged(level);
}

void TForm1::TakeUndoSnapshot() {
    brakkel::TakeUndoSnapshot(store, Form2->CurrentLevel());
}
