// The item palette: two rows of pictures that choose the item the left button paints.
#include "app/Unit1.h"
#include "editor/Caption.h"
#include "editor/Unit2.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

using namespace brakkel;

namespace {

// The label names the item of the palette picture itself, whatever page the row shows.
const char* itemLabel(const QString& slotName) {
    static const struct {
        const char* slot;
        const char* label;
    } labels[] = {
        {"Image1", "Item: Weak platform"},
        {"Image2", "Item: Hard platform"},
        {"Image4", "Item: Ladder"},
        {"Image5", "Item: - - Pole"},
        {"Image6", "Item: I - Pole"},
        {"Image7", "Item: T - Pole"},
        {"Image8", "Item: + - Pole"},
        {"Image13", "Item: Donut"},
        {"Image14", "Item: Goal"},
        {"Image15", "Item: Phoenix (reincarnation)"},
        {"Image16", "Item: places for random coins"},
        {"Image17", "Item: Opponent"},
        {"Image20", "Item: Nubo"},
    };
    for (const auto& entry : labels)
        if (slotName == QLatin1String(entry.slot))
            return entry.label;
    return nullptr;
}

// Fills one row's slots with a page of ten pictures of the image list; slots without an
// item get the blank picture and are disabled.
void fillRow(TForm2& form, const ImageList& list, bool backgroundRow, int page) {
    const QPixmap blank = form.Image100->pixmap();
    for (int i = 1; i <= 10; ++i)
        for (PaletteImage* slot : form.findChildren<PaletteImage*>()) {
            if (tagOf(slot) != i)
                continue;
            const bool inRow = backgroundRow ? slot->top() < 10 : slot->top() > 10;
            if (!inRow)
                continue;
            const int index = (page - 1) * 10 + i - 1;
            if (list.count() > index) {
                slot->setPixmap(QPixmap::fromImage(list.item(index).picture));
                slot->setEnabled(true);
                // The picture is small; its tooltip names it as the item label would.
                const char* label = itemLabel(slot->objectName());
                slot->setToolTip(label ? QString::fromUtf8(label) : QString());
            } else {
                slot->setPixmap(blank);
                slot->setEnabled(false);
                slot->setToolTip({});
            }
        }
}

// Shape colours and the device values of the canvas fill they stand for (red and blue
// bytes exchanged against the window colour).
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kNavy = 0x000080;
constexpr QRgb kMaroon = 0x800000;

} // namespace

void TForm2::SpeedButton1Click() {
    Form1.store.backgroundSetupName = OpenDialog1.fileName.toStdString();
    UpDown5->setMaximum((Form1.art.backgrounds.count() - 1) / 10 + 1);
    UpDown5->setPosition(1);
    ResetPaletteSelection();
    fillRow(*this, Form1.art.backgrounds, true, 1);
}

void TForm2::SpeedButton3Click() {
    Form1.store.foregroundSetupName = OpenDialog1.fileName.toStdString();
    UpDown8->setMaximum((Form1.art.foregrounds.count() - 1) / 10 + 1);
    UpDown8->setPosition(1);
    ResetPaletteSelection();
    fillRow(*this, Form1.art.foregrounds, false, 1);
}

void TForm2::UpDown5Click() {
    ResetPaletteSelection();
    fillRow(*this, Form1.art.backgrounds, true, UpDown5->position());
}

void TForm2::UpDown8Click() {
    ResetPaletteSelection();
    fillRow(*this, Form1.art.foregrounds, false, UpDown8->position());
}

void TForm2::Image1Click(QObject* sender) {
    LevelStore& store = Form1.store;
    store.paintMode = 2; // choosing an item ends a running stroke
    auto* slot = qobject_cast<PaletteImage*>(sender);
    if (!slot)
        return;
    // Clicking the selected picture again chooses the erase item.
    if (slot->top() == 2 || slot->top() == 28) {
        slot->setTop(slot->top() + 6);
        store.activeItem = 0;
        setCaption(Label27, "Item: Erase items");
        return;
    }
    ResetPaletteSelection();
    if (slot->top() < 10) {
        store.activeItem = (UpDown5->position() - 1) * 10 + tagOf(slot);
        slot->setTop(2);
    } else {
        store.activeItem = ((UpDown8->position() - 1) * 10 + tagOf(slot)) * store.foregroundUnit;
        slot->setTop(28);
    }
    if (const char* text = itemLabel(slot->objectName()))
        setCaption(Label27, text);
}

// Cell values already in the store keep their numbers; only new paint uses the new unit.
void TForm2::UpDown9Click() {
    const int32_t unit = UpDown9->position() * 10;
    Form1.store.foregroundUnit = unit;
    Label8->setText(QStringLiteral("Transparent: *%1").arg(unit));
    // Red warns that the unit no longer lies above every foreground picture's number.
    QPalette palette = Label8->palette();
    palette.setColor(QPalette::WindowText, Form1.art.foregrounds.count() < unit
                                               ? QApplication::palette().color(QPalette::WindowText)
                                               : QColor(Qt::red));
    Label8->setPalette(palette);
}

void TForm2::Shape1MouseDown(QObject* sender, Qt::MouseButton button) {
    auto* shape = qobject_cast<Shape*>(sender);
    if (!shape)
        return;
    const QColor colour = shape->brushColor();
    if (button == Qt::LeftButton) {
        QPalette frame = Form1.palette();
        frame.setColor(QPalette::Window, colour);
        Form1.setPalette(frame);
        return;
    }
    switch (colour.rgb() & 0xFFFFFF) {
    case kBlack:
        Form1.store.canvasFillColor = 0;
        break;
    case kNavy:
        Form1.store.canvasFillColor = 128;
        break;
    case kMaroon:
        Form1.store.canvasFillColor = 128 * 65536;
        break;
    default:
        break; // the fill keeps its colour
    }
}

void TForm2::ResetPaletteSelection() {
    for (PaletteImage* slot : findChildren<PaletteImage*>())
        slot->setTop(slot->top() >= 10 ? 34 : 8);
}

void TForm2::SelectWeakPlatform() {
    Form1.store.activeItem = 1;
    image(1)->setTop(2);
    setCaption(Label27, "Item: Weak platform");
}
