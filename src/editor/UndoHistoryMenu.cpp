// The undo history: "Undo history" in the Options menu switches the one-step undo of the
// Edit menu to many steps per level with "Redo".
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editor/EditorSettings.h"

#include "editing/Painting.h"

#include <QAction>

using namespace brakkel;

bool TForm2::UndoHistoryOn() const {
    return undohistory1->isChecked();
}

// Either way the designer starts from nothing to undo: steps taken before the switch were
// not recorded, and the one-step undo takes its next snapshot as it always does.
void TForm2::undohistory1Click() {
    setUndoHistorySetting(UndoHistoryOn());
    undoHistory.clear();
    Rckgngig1->setEnabled(false);
    ShowUndoState();
}

void TForm2::Redo1Click() {
    if (UndoHistoryOn())
        StepUndoHistory(false);
}

void TForm2::StepUndoHistory(bool back) {
    // Undo or redo while a stroke is still held ends the stroke, which is recorded first.
    if (undoHistory.isOpen())
        Form1.store.paintMode = kPaintModeStopped;
    const int level = CurrentLevel();
    if (back ? undoHistory.undo(Form1.store, level) : undoHistory.redo(Form1.store, level))
        Form1.changes.levelChanged(level);
    ShowUndoState();
}

void TForm2::BeginUndoStep() {
    if (!UndoHistoryOn())
        return;
    undoHistory.begin(Form1.store, CurrentLevel());
    ShowUndoState();
}

// Also after a level switch, where nothing is open: the items follow the level shown.
void TForm2::EndUndoStep() noexcept {
    try {
        undoHistory.finish(Form1.store);
    } catch (const std::exception&) {
        // Out of memory for the step: the change stays and only its step is lost; the end of
        // a stroke or a command has no one to report to.
        undoHistory.abandon();
    }
    ShowUndoState();
}

void TForm2::ClearUndoHistory() {
    undoHistory.clear();
    ShowUndoState();
}

// While the switch is off the undo item keeps the one-step rules, and there is no redo.
void TForm2::ShowUndoState() {
    if (!UndoHistoryOn()) {
        Redo1->setEnabled(false);
        return;
    }
    const int level = CurrentLevel();
    // An operation under way will be a step unless it changes nothing: a stroke enables the
    // item at its press, as the one-step undo does.
    Rckgngig1->setEnabled(undoHistory.canUndo(level) || undoHistory.isOpen());
    Redo1->setEnabled(undoHistory.canRedo(level));
}
