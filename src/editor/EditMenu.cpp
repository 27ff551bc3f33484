// The Edit menu: one-step undo, the level clipboard and the edits of a whole level.
#include "app/Unit1.h"
#include "app/Unit2.h"

#include "editing/Clipboard.h"
#include "editing/LevelEdits.h"
#include "editing/Undo.h"

#include <QAction>
#include <QLineEdit>

using namespace brakkel;

// There is no redo: the buffer keeps the old cells, but the item stays off until the next
// snapshot. The undo history, when the designer switched it on, takes over.
void TForm2::Rckgngig1Click() {
    if (UndoHistoryOn()) {
        StepUndoHistory(true);
        return;
    }
    RestoreUndo();
    Rckgngig1->setEnabled(false);
}

void TForm2::RestoreUndo() {
    brakkel::RestoreUndo(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
}

void TForm2::EraseLevel1Click() {
    const UndoStep step(*this);
    EraseLevel(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
    Rckgngig1->setEnabled(true);
}

void TForm2::LevelmitaktiverKachelfllen1Click() {
    const UndoStep step(*this);
    FillLevel(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
    Rckgngig1->setEnabled(true);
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
    const UndoStep step(*this);
    PasteLevelCells(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
    for (int k = 1; k <= kValueCount; ++k)
        valueEdit(k)->setText(QString::fromStdString(Form1.store.copiedValues[k - 1]));
    ShowLevelValues();
}

void TForm2::Levelmischen1Click() {
    const UndoStep step(*this);
    MergeLevel(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
}

// A copied text that is no number stops the command after the cells of every level and the
// values before it were written. The edits are refreshed from the store all the same, so that
// they never show values the level no longer holds, and the failure is then reported.
void TForm2::MitallenLevelnmischen1Click() {
    Rckgngig1->setEnabled(false);
    ClearUndoHistory();
    try {
        InsertToAllLevels(Form1.store);
    } catch (...) {
        Form1.changes.allLevelsChanged();
        ShowLevelValues();
        throw;
    }
    Form1.changes.allLevelsChanged();
    ShowLevelValues();
}

void TForm2::Level1Click() {
    Rckgngig1->setEnabled(false);
    ClearUndoHistory();
    MergeWithAllLevels(Form1.store);
    Form1.changes.allLevelsChanged();
}

void TForm2::Button1Click() {
    const UndoStep step(*this);
    MoveLevelLeft(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
}

void TForm2::Button2Click() {
    const UndoStep step(*this);
    MoveLevelUp(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
}

void TForm2::Button3Click() {
    const UndoStep step(*this);
    MoveLevelDown(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
}

void TForm2::Button4Click() {
    const UndoStep step(*this);
    MoveLevelRight(Form1.store, CurrentLevel());
    Form1.changes.levelChanged(CurrentLevel());
}
