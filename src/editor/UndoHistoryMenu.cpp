// The undo history: "Undo history" in the Options menu switches the one-step undo of the
// Edit menu to many steps per level with "Redo".
#include "app/EditorSettings.h"
#include "app/Unit1.h"
#include "editor/ConflictWatch.h"
#include "editor/Unit2.h"

#include "editing/Painting.h"

#include <QAction>
#include <algorithm>

using namespace brakkel;

bool TForm2::UndoHistoryOn() const {
    return undohistory1->isChecked();
}

bool TForm2::UndoMenuItem::enabled() const {
    return form_.Rckgngig1->isEnabled();
}

void TForm2::UndoMenuItem::setEnabled(bool enabled) {
    form_.Rckgngig1->setEnabled(enabled);
}

// Either way the designer starts from nothing to undo: steps taken before the switch were
// not recorded, and the one-step undo takes its next snapshot as it always does.
void TForm2::undohistory1Click() {
    setUndoHistorySetting(UndoHistoryOn());
    editor.setHistoryOn(UndoHistoryOn());
    ShowUndoState();
}

void TForm2::Redo1Click() {
    // Redo while a stroke is still held ends the stroke, which is recorded first.
    if (editor.historyOn())
        Form1.store.paintMode = kPaintModeStopped;
    const int level = CurrentLevel();
    const uint64_t before = Form1.changes.counter();
    if (editor.redo(level))
        FollowUndone(editor.lastRedoneItems().has_value(), level, before);
    ShowUndoState();
}

void TForm2::FollowUndone(bool itemsStep, int level, uint64_t countBefore) {
    if (!itemsStep) {
        FollowUndoneLevels(level, countBefore);
        return;
    }
    // A conflict's choice taken back or again: its names, values and marks follow.
    if (conflictWatch)
        conflictWatch->undoDone();
    else
        ShowLevelValues();
}

void TForm2::FollowUndoneLevels(int level, uint64_t countBefore) {
    // A moved selection goes back and forth with its cells.
    Form1.tools.followUndo(Form1.toolContext(), countBefore, Form1.changes.counter());
    Form1.tools.update(Form1.toolContext());
    Form1.ToolStateChanged();
    if (!editor.history().lastStepMovedLevels())
        return;
    const LevelStore& store = Form1.store;
    if (store.columnCount != UpDown3->position() || store.rowCount != UpDown4->position())
        FollowLevelsetSize(); // a resize taken back or done again
    if (conflictWatch)
        conflictWatch->levelsMoved([this](int moved) { return editor.levelAfterUndo(moved); });
    const int count = Form1.store.maxLevels();
    if (count != MaxLevels())
        SetLevelCount(count);
    const int shown = std::clamp(editor.levelAfterUndo(level), 1, count);
    UpDown6->setPosition(shown);
    UpDown6Click();
}

// While the switch is off the undo item keeps the one-step rules, and there is no redo.
void TForm2::ShowUndoState() {
    const int level = CurrentLevel();
    if (editor.historyOn())
        Rckgngig1->setEnabled(editor.canUndo(level));
    Redo1->setEnabled(editor.canRedo(level));
}
