// The raw editor of the twelve values: caption hints, deleting every value of the
// levelset, and the largest cell value in use.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include "editor/Caption.h"
#include "store/LargestCellValue.h"

#include <QLineEdit>

using namespace brakkel;

void TForm2::Edit1Change(QObject* sender) {
    // The caption edits are narrow: the hint shows the whole caption.
    if (auto* edit = qobject_cast<QLineEdit*>(sender))
        edit->setToolTip(edit->text());
}

void TForm2::Label19Click() {
    if (!dialogs.confirm(QStringLiteral("Zusatzinfos wirklich löschen?"),
                         QStringLiteral("Bestätigen")))
        return;
    // All 500 levels, also those above the level count: the values outlive it.
    editor.editAllLevels(EditKind::LevelValues, [](LevelStore& store) {
        for (auto& values : store.extraValues)
            values.fill(0);
    });
    ShowLevelValues();
}

void TForm2::Button9Click() {
    const int32_t largest = LargestCellValue(Form1.store, MaxLevels());
    setCaption(Label9, QStringLiteral("Max. ben. Wert: %1").arg(largest));
}
