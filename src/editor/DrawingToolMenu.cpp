// The drawing tools and the selection in the Edit menu: choosing a tool, and copying,
// cutting, pasting, erasing and flipping the selected cells.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include "editing/BlockText.h"
#include "store/Errors.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

using namespace brakkel;

namespace {

QAction* item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setEnabled(false);
    return action;
}

} // namespace

void TForm2::createDrawingToolMenu() {
    Bearbeiten1->addSeparator()->setObjectName("NDrawingTool");
    DrawingTool1 = Bearbeiten1->addMenu("Drawing tool");
    DrawingTool1->setObjectName("DrawingTool1");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    // One radio item per row of the tool table, in its order.
    for (const ToolRow& tool : drawingTools()) {
        QAction* action = DrawingTool1->addAction(tool.caption);
        action->setObjectName(tool.objectName);
        action->setShortcut(QKeySequence(tool.shortcut));
        action->setCheckable(true);
        group->addAction(action);
        toolItems.push_back(action);
        connect(action, &QAction::triggered, this,
                [this, choice = tool.tool] { command([&] { DrawingToolClick(choice); }); });
    }
    // Every start paints freehand, as the editor always did.
    toolItems[0]->setChecked(true);

    CopySelection1 =
        item(Bearbeiten1, "CopySelection1", "Copy selection", QKeySequence("Ctrl+Shift+C"));
    CutSelection1 =
        item(Bearbeiten1, "CutSelection1", "Cut selection", QKeySequence("Ctrl+Shift+X"));
    PasteSelection1 =
        item(Bearbeiten1, "PasteSelection1", "Paste selection", QKeySequence("Ctrl+Shift+V"));
    PasteWithEmptyCells1 = item(Bearbeiten1, "PasteWithEmptyCells1",
                                "Paste selection with empty cells", QKeySequence("Ctrl+Alt+V"));
    EraseSelection1 = item(Bearbeiten1, "EraseSelection1", "Erase selection");
    Deselect1 = item(Bearbeiten1, "Deselect1", "Deselect", QKeySequence("Ctrl+Shift+A"));
    FlipHorizontally1 = item(Bearbeiten1, "FlipHorizontally1", "Flip horizontally");
    FlipVertically1 = item(Bearbeiten1, "FlipVertically1", "Flip vertically");
    const std::pair<QAction*, void (TForm2::*)()> handlers[] = {
        {CopySelection1, &TForm2::CopySelection1Click},
        {CutSelection1, &TForm2::CutSelection1Click},
        {PasteSelection1, &TForm2::PasteSelection1Click},
        {PasteWithEmptyCells1, &TForm2::PasteWithEmptyCells1Click},
        {EraseSelection1, &TForm2::EraseSelection1Click},
        {Deselect1, &TForm2::Deselect1Click},
        {FlipHorizontally1, &TForm2::FlipHorizontally1Click},
        {FlipVertically1, &TForm2::FlipVertically1Click},
    };
    for (auto [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler] { command([&] { (this->*handler)(); }); });

    // The keys work from the canvas window too.
    for (QAction* action : toolItems)
        Form1.addAction(action);
    for (QAction* action :
         {CopySelection1, CutSelection1, PasteSelection1, PasteWithEmptyCells1, Deselect1})
        Form1.addAction(action);
}

// Once the level up-down exists.
void TForm2::connectDrawingTools() {
    // The selection belongs to the level it was made on.
    connect(UpDown6, &UpDown::positionChanged, this, [this] { Form1.DropSelection(); });
    // A block copied in another program (or another editor) makes "Paste selection" usable.
    // Whether the clipboard holds text is asked only when it changes: asking the X clipboard
    // at every mouse move would wait for its owner each time.
    auto clipboardChanged = [this] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        clipboardHasText = data && data->hasText();
        ShowSelectionState();
    };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);
    clipboardChanged();
}

void TForm2::DrawingToolClick(DrawingTool tool) {
    toolItems[static_cast<std::size_t>(tool)]->setChecked(true);
    Form1.SetDrawingTool(tool);
}

// The block goes to the system clipboard as text, so that another running editor can paste
// it; this editor keeps its own copy as well, for a clipboard that holds no text.
void TForm2::CopySelection1Click() {
    const auto selected = Form1.tools.selection(Form1.toolContext());
    if (!selected)
        return;
    copiedBlock = CopyBlock(Form1.store, CurrentLevel(), *selected);
    QGuiApplication::clipboard()->setText(QString::fromStdString(WriteBlockText(*copiedBlock)));
    ShowSelectionState();
}

void TForm2::CutSelection1Click() {
    const auto selected = Form1.tools.selection(Form1.toolContext());
    if (!selected)
        return;
    CopySelection1Click();
    Form1.ApplyToolOperation(ClearChanges(Form1.store, CurrentLevel(), *selected));
}

// The block's items go down, and what lies under its empty cells stays, as the brush would
// paint each item.
void TForm2::PasteSelection1Click() {
    PasteBlock(PasteRule::Items);
}

// The block whole, its empty cells erasing what lies under them.
void TForm2::PasteWithEmptyCells1Click() {
    PasteBlock(PasteRule::WithEmptyCells);
}

// Text on the clipboard wins over the own copy: it is the newest thing the designer copied.
// Text that is no block is refused with the reason, and nothing changes.
void TForm2::PasteBlock(PasteRule rule) {
    const QString text = QGuiApplication::clipboard()->text();
    // Refused by its size before it is converted or read: no block is that long.
    if (static_cast<std::size_t>(text.size()) > kBlockTextMaxBytes)
        throw EditorError(blockTextTooLong(static_cast<std::size_t>(text.toUtf8().size())));
    CellBlock block;
    if (!text.isEmpty())
        block = ReadBlockText(text.toStdString());
    else if (copiedBlock)
        block = *copiedBlock;
    else
        return;
    Form1.tools.startPaste(Form1.toolContext(), std::move(block), rule);
    Form1.ToolStateChanged();
}

void TForm2::EraseSelection1Click() {
    if (const auto selected = Form1.tools.selection(Form1.toolContext()))
        Form1.ApplyToolOperation(ClearChanges(Form1.store, CurrentLevel(), *selected));
}

// The cells stay as they are; only the outline goes.
void TForm2::Deselect1Click() {
    Form1.DropSelection();
}

void TForm2::FlipHorizontally1Click() {
    FlipSelection(true);
}

void TForm2::FlipVertically1Click() {
    FlipSelection(false);
}

// A block being pasted is flipped before it is put down; otherwise the selected cells are
// flipped where they are.
void TForm2::FlipSelection(bool horizontally) {
    if (Form1.tools.pasting()) {
        Form1.tools.flipPaste(Form1.toolContext(), horizontally);
        Form1.ToolStateChanged();
        return;
    }
    if (const auto selected = Form1.tools.selection(Form1.toolContext()))
        Form1.ApplyToolOperation(FlipChanges(Form1.store, CurrentLevel(), *selected, horizontally));
}

void TForm2::ShowSelectionState() {
    const bool selected = Form1.tools.selection(Form1.toolContext()).has_value();
    CopySelection1->setEnabled(selected);
    CutSelection1->setEnabled(selected);
    EraseSelection1->setEnabled(selected);
    Deselect1->setEnabled(selected);
    FlipHorizontally1->setEnabled(selected || Form1.tools.pasting());
    FlipVertically1->setEnabled(selected || Form1.tools.pasting());
    PasteSelection1->setEnabled(copiedBlock.has_value() || clipboardHasText);
    PasteWithEmptyCells1->setEnabled(PasteSelection1->isEnabled());
}
