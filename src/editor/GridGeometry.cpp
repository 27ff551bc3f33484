// The grid geometry: the size of a cell on the canvas and the number of cells of a level.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include "app/FramePause.h"
#include "editor/Caption.h"

#include <QAction>
#include <QCheckBox>

using namespace brakkel;

namespace {
QString xCaption(int number) {
    return QStringLiteral("X: %1").arg(number);
}
QString yCaption(int number) {
    return QStringLiteral("Y: %1").arg(number);
}
} // namespace

void TForm2::UpDown1Click() {
    Form1.store.cellWidth = UpDown1->position();
    setCaption(Label1, xCaption(Form1.store.cellWidth));
    ArrangeWindows();
}

void TForm2::UpDown2Click() {
    Form1.store.cellHeight = UpDown2->position();
    setCaption(Label2, yCaption(Form1.store.cellHeight));
    ArrangeWindows();
}

// A new column or row count re-creates the level field: every level is empty afterwards,
// and the undo snapshot no longer fits the grid.
void TForm2::UpDown3Click() {
    const FramePause pause(*Form1.DXTimer1);
    Form1.store.columnCount = UpDown3->position();
    setCaption(Label5, xCaption(Form1.store.columnCount));
    ResizeLevelArrays();
    ArrangeWindows();
}

void TForm2::UpDown4Click() {
    const FramePause pause(*Form1.DXTimer1);
    Form1.store.rowCount = UpDown4->position();
    setCaption(Label6, yCaption(Form1.store.rowCount));
    ResizeLevelArrays();
    ArrangeWindows();
}

// "x2" and "/2" act on the cell width only; the up-down keeps it within 1..50, and the mouse
// mapping divides by it.
void TForm2::Button5Click() {
    UpDown1->setPosition(UpDown1->position() * 2);
    Form1.store.cellWidth = UpDown1->position();
    setCaption(Label1, xCaption(Form1.store.cellWidth));
    ArrangeWindows();
}

void TForm2::Button6Click() {
    UpDown1->setPosition(UpDown1->position() / 2);
    Form1.store.cellWidth = UpDown1->position();
    setCaption(Label1, xCaption(Form1.store.cellWidth));
    ArrangeWindows();
}

void TForm2::CheckBox2Click() {
    const bool show = !CheckBox2->isChecked();
    for (UpDown* control : {UpDown3, UpDown4, UpDown7, UpDown9})
        control->setVisible(show);
}
