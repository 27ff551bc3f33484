// The Edit menu: one-step undo, the level clipboard and the edits of a whole level.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include "editing/Clipboard.h"
#include "editing/LevelEdits.h"
#include "editing/Painting.h"
#include "editor/ConflictWatch.h"

#include <QAction>
#include <QLineEdit>

using namespace brakkel;

// The one-step undo puts back the snapshot and disables the item; with the history on, the
// last step of the level (or of the levelset) is taken back.
void TForm2::Rckgngig1Click() {
    // With the history, undo while a stroke is still held ends the stroke, which is
    // recorded first.
    if (editor.historyOn())
        Form1.store.paintMode = kPaintModeStopped;
    const int level = CurrentLevel();
    const uint64_t before = Form1.changes.counter();
    if (editor.undo(level))
        FollowUndone(editor.lastUndoneItems().has_value(), level, before);
    ShowUndoState();
}

void TForm2::EraseLevel1Click() {
    editor.editLevel(CurrentLevel(), EditKind::EraseLevel,
                     [](LevelStore& store, int level) { SetEveryCell(store, level, 0); });
    ShowUndoState();
}

void TForm2::LevelmitaktiverKachelfllen1Click() {
    editor.editLevel(CurrentLevel(), EditKind::FillLevel, [](LevelStore& store, int level) {
        SetEveryCell(store, level, store.activeItem);
    });
    ShowUndoState();
}

// The values are copied as the texts their edits show, not as the stored numbers.
void TForm2::Levelkopieren1Click() {
    std::array<std::string, kValueCount> texts;
    for (int k = 1; k <= kValueCount; ++k)
        texts[k - 1] = valueEdit(k)->text().toStdString();
    CopyLevel(Form1.store, CurrentLevel(), texts);
    for (QAction* item : {Leveleinfgen1, Levelmischen1, MitallenLevelnmischen1, Level1})
        item->setEnabled(true);
}

// The values go in through the value edits, so each edit whose text changes stores its value
// by the edits' own rule (this level, or every level from here on). A text that is no number
// is reported by that edit's change handler, and the paste goes on with the next edit.
void TForm2::Leveleinfgen1Click() {
    editor.editLevel(CurrentLevel(), EditKind::PasteLevel, PasteLevelCells);
    ShowUndoState();
    for (int k = 1; k <= kValueCount; ++k)
        valueEdit(k)->setText(QString::fromStdString(Form1.store.copiedValues[k - 1]));
    ShowLevelValues();
}

void TForm2::Levelmischen1Click() {
    editor.editLevel(CurrentLevel(), EditKind::PasteLevel, MergeLevel);
    ShowUndoState();
}

// A copied text that is no number stops the command after the cells of every level and the
// values before it were written. The edits are refreshed from the store all the same, so that
// they never show values the level no longer holds, and the failure is then reported.
void TForm2::MitallenLevelnmischen1Click() {
    try {
        editor.editAllLevels(EditKind::AllLevels, InsertToAllLevels);
    } catch (...) {
        ShowUndoState();
        ShowLevelValues();
        throw;
    }
    ShowUndoState();
    ShowLevelValues();
}

void TForm2::Level1Click() {
    editor.editAllLevels(EditKind::AllLevels, MergeWithAllLevels);
    ShowUndoState();
}

void TForm2::Button1Click() {
    editor.editLevel(CurrentLevel(), EditKind::ShiftLevel, MoveLevelLeft);
    ShowUndoState();
}

void TForm2::Button2Click() {
    editor.editLevel(CurrentLevel(), EditKind::ShiftLevel, MoveLevelUp);
    ShowUndoState();
}

void TForm2::Button3Click() {
    editor.editLevel(CurrentLevel(), EditKind::ShiftLevel, MoveLevelDown);
    ShowUndoState();
}

void TForm2::Button4Click() {
    editor.editLevel(CurrentLevel(), EditKind::ShiftLevel, MoveLevelRight);
    ShowUndoState();
}
