/*
 * Builds the size form for a new or an open levelset, with some controls made for one kind only.
 * Those left null tell the later steps which kind it is. The window works on its own copy of the
 * request, and the caller's struct changes only when the caller takes the result of chosen(). For
 * a resize, each change of a control recounts the cells that would be lost.
 */
#include "app/LevelsetSizeWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace brakkel {

namespace {

QSpinBox* numberBox(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range has to come before the value: a fresh spin box ends at 99, so 500 levels would be
    // cut to 99. A value outside the range is pulled to its nearer end, as 0 columns to 1.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

} // namespace

LevelsetSizeWindow::LevelsetSizeWindow(const LevelsetSizeDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
    const bool resize = dialog.kind == LevelsetSizeDialog::Kind::Resize;
    setObjectName(resize ? "LevelsetSizeWindow" : "NewLevelsetWindow");
    setWindowTitle(resize ? tr("Levelset size") : tr("New levelset"));
    auto* form = new QFormLayout;
    // The ranges the editor's grid and level count can take.
    columns = numberBox(this, "columns", 1, 100, dialog.columns);
    rows = numberBox(this, "rows", 1, 100, dialog.rows);
    levels = numberBox(this, "levels", 1, 500, dialog.levels);
    form->addRow(tr("Columns (1–100):"), columns);
    form->addRow(tr("Rows (1–100):"), rows);
    form->addRow(tr("Levels (1–500):"), levels);
    if (resize) {
        aroundMiddle = new QCheckBox(tr("Add and cut columns and rows around the middle"), this);
        aroundMiddle->setObjectName("aroundMiddle");
        aroundMiddle->setChecked(dialog.aroundMiddle);
        form->addRow(aroundMiddle);
        cutCells = new QLabel(this);
        cutCells->setObjectName("cutCells");
        form->addRow(cutCells);
    } else {
        cellWidth = numberBox(this, "cellWidth", 1, 50, dialog.cellWidth);
        cellHeight = numberBox(this, "cellHeight", 1, 50, dialog.cellHeight);
        form->addRow(tr("Cell width in pixels (1–50):"), cellWidth);
        form->addRow(tr("Cell height in pixels (1–50):"), cellHeight);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected only now, when all the boxes have their values and the label exists, because
    // showCutCells() uses both resize controls without a null test. Setting the first values
    // therefore reports nothing, and the direct call fills the label.
    if (resize) {
        for (QSpinBox* box : {columns, rows, levels})
            connect(box, &QSpinBox::valueChanged, this, &LevelsetSizeWindow::showCutCells);
        connect(aroundMiddle, &QCheckBox::toggled, this, &LevelsetSizeWindow::showCutCells);
        showCutCells();
    }
}

LevelsetSizeDialog LevelsetSizeWindow::chosen() const {
    // Starting from the copy keeps what has no control here: the kind, the cutCells function and,
    // for a resize, the cell width and height.
    LevelsetSizeDialog result = dialog_;
    result.columns = columns->value();
    result.rows = rows->value();
    result.levels = levels->value();
    if (cellWidth) {
        result.cellWidth = cellWidth->value();
        result.cellHeight = cellHeight->value();
    }
    if (aroundMiddle)
        result.aroundMiddle = aroundMiddle->isChecked();
    return result;
}

void LevelsetSizeWindow::showCutCells() {
    // Without a counting function the count is 0, since calling an empty std::function throws. The
    // function should be quick: it runs for each value on the way, so typing 45 asks for 4 and
    // then for 45.
    const int64_t cut = dialog_.cutCells
                            ? dialog_.cutCells(columns->value(), rows->value(), levels->value(),
                                               aroundMiddle->isChecked())
                            : 0;
    cutCells->setText(cut == 0   ? tr("No cell with an item is cut.")
                      : cut == 1 ? tr("1 cell with an item would be cut.")
                                 : tr("%1 cells with items would be cut.").arg(cut));
}

} // namespace brakkel
