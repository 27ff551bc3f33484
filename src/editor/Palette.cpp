// The item palette: two rows of pictures that choose the item the left button paints.
#include "app/Unit1.h"
#include "app/Unit2.h"

#include <QLabel>

using namespace brakkel;

namespace {

// Fills one row's slots with page 1 of the image list; slots without an item get the
// blank picture and are disabled.
void fillRow(TForm2& form, const ImageList& list, bool backgroundRow) {
    const QPixmap blank = form.Image100->pixmap();
    for (int i = 1; i <= 10; ++i)
        for (PaletteImage* slot : form.findChildren<PaletteImage*>()) {
            if (tagOf(slot) != i)
                continue;
            const bool inRow = backgroundRow ? slot->top() < 10 : slot->top() > 10;
            if (!inRow)
                continue;
            if (list.count() >= i) {
                slot->setPixmap(QPixmap::fromImage(list.item(i - 1).picture));
                slot->setEnabled(true);
            } else {
                slot->setPixmap(blank);
                slot->setEnabled(false);
            }
        }
}

} // namespace

void TForm2::SpeedButton1Click() {
    Form1.store.backgroundSetupName = OpenDialog1.fileName.toStdString();
    UpDown5->setMaximum((Form1.art.backgrounds.count() - 1) / 10 + 1);
    UpDown5->setPosition(1);
    ResetPaletteSelection();
    fillRow(*this, Form1.art.backgrounds, true);
}

void TForm2::SpeedButton3Click() {
    Form1.store.foregroundSetupName = OpenDialog1.fileName.toStdString();
    UpDown8->setMaximum((Form1.art.foregrounds.count() - 1) / 10 + 1);
    UpDown8->setPosition(1);
    ResetPaletteSelection();
    fillRow(*this, Form1.art.foregrounds, false);
}

void TForm2::ResetPaletteSelection() {
    for (PaletteImage* slot : findChildren<PaletteImage*>())
        slot->setTop(slot->top() >= 10 ? 34 : 8);
}

void TForm2::SelectWeakPlatform() {
    Form1.store.activeItem = 1;
    image(1)->setTop(2);
    Label27->setText("Item: Weak platform");
}
