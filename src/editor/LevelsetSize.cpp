// The size of the levelset: a new levelset of any grid and level count, and another grid or
// level count for the open one that keeps its cells.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include "app/EditorSettings.h"
#include "app/FramePause.h"
#include "editing/LevelsetResize.h"
#include "editor/Caption.h"
#include "editor/Recovery.h"

#include <QAction>
#include <QFile>
#include <filesystem>

using namespace brakkel;

namespace {

ResizeAnchor anchorOf(bool aroundMiddle) {
    return aroundMiddle ? ResizeAnchor::Middle : ResizeAnchor::TopLeft;
}

} // namespace

void TForm2::NewLevelset1Click() {
    // Offered as last chosen; the first time as a start makes it.
    LevelsetSizeDialog dialog;
    dialog.kind = LevelsetSizeDialog::Kind::New;
    NewLevelsetSize last;
    if (newLevelsetSetting(last)) {
        dialog.columns = last.columns;
        dialog.rows = last.rows;
        dialog.levels = last.levels;
        dialog.cellWidth = last.cellWidth;
        dialog.cellHeight = last.cellHeight;
    }
    if (!dialogs.execute(dialog))
        return;
    setNewLevelsetSetting(
        {dialog.columns, dialog.rows, dialog.levels, dialog.cellWidth, dialog.cellHeight});
    StartNewLevelset(dialog);
}

void TForm2::StartNewLevelset(const LevelsetSizeDialog& size) {
    // A changed levelset is kept first, as a load keeps it; when it cannot be, nothing changes.
    const std::string kept = KeepReplacedWork(CurrentLevel());
    {
        const FramePause pause(*Form1.DXTimer1);
        // The hidden controls take the sizes and their handlers run, as the designer's clicks
        // would run them: the store is made again empty, and the windows and level arrows
        // follow. Each runs also for the size it had, so that every level is emptied.
        UpDown6->setPosition(1);
        UpDown1->setPosition(size.cellWidth);
        UpDown1Click();
        UpDown2->setPosition(size.cellHeight);
        UpDown2Click();
        UpDown3->setPosition(size.columns);
        UpDown3Click();
        UpDown4->setPosition(size.rows);
        UpDown4Click();
        UpDown7->setPosition(size.levels);
        UpDown7Click();
    }
    // Names and values as a start gives them: no names, the default values for the levels a
    // start gives them to and for every level of the new set.
    const int valued = std::max(kDefaultLevelCount, MaxLevels());
    editor.editAllLevels(EditKind::NewLevelset, [valued](LevelStore& store) {
        for (int level = 1; level <= kLevelLimit; ++level) {
            store.levelName(level).clear();
            store.extraValues[static_cast<std::size_t>(level - 1)] =
                level <= valued ? kDefaultLevelValues : LevelValues{};
        }
        store.foregroundUnit = kDefaultForegroundUnit;
        store.workFileName.clear();
    });
    speichern2->setEnabled(false); // no file yet: Ctrl+S asks for a name
    ResetPaletteSelection();
    SelectWeakPlatform();
    UpDown6Click(); // level 1 with its values and settings
    FollowConflicts(QString());
    recovery->levelsetLoaded();
    recovery->setWorkChangedAt(std::nullopt);
    MarkLevelsetUnchanged();
    if (!kept.empty())
        dialogs.notice(replacedWorkNotice(QFile::decodeName(
                           std::filesystem::path(kept).filename().string().c_str())),
                       QStringLiteral("LevelEditor"), MessageIcon::Information);
}

void TForm2::LevelsetSize1Click() {
    LevelStore& store = Form1.store;
    LevelsetSizeDialog dialog;
    dialog.kind = LevelsetSizeDialog::Kind::Resize;
    dialog.columns = store.columnCount;
    dialog.rows = store.rowCount;
    dialog.levels = MaxLevels();
    dialog.aroundMiddle = resizeAroundMiddle;
    dialog.cutCells = [&store](int columns, int rows, int levels, bool aroundMiddle) {
        return CutItemCells(store, {columns, rows, levels}, anchorOf(aroundMiddle));
    };
    if (!dialogs.execute(dialog))
        return;
    resizeAroundMiddle = dialog.aroundMiddle;
    const LevelsetSize size{dialog.columns, dialog.rows, dialog.levels};
    if (size == LevelsetSize{store.columnCount, store.rowCount, MaxLevels()})
        return;
    const ResizeAnchor anchor = anchorOf(dialog.aroundMiddle);
    const int64_t cut = CutItemCells(store, size, anchor);
    if (cut > 0 && !dialogs.confirmDefaultNo(
                       (cut == 1 ? QStringLiteral("1 cell with an item will be cut.")
                                 : QStringLiteral("%1 cells with items will be cut.").arg(cut)) +
                           QStringLiteral(" Change the levelset size all the same?"),
                       QStringLiteral("LevelEditor")))
        return;
    const FramePause pause(*Form1.DXTimer1);
    editor.resizeLevelset(size, anchor, kDefaultLevelValues);
    FollowLevelsetSize();
}

void TForm2::FollowLevelsetSize() {
    LevelStore& store = Form1.store;
    const int count = store.maxLevels();
    const bool levelMoved = CurrentLevel() > count;
    if (count != MaxLevels() || levelMoved) {
        SetLevelCount(count);
        if (levelMoved)
            UpDown6->setPosition(count);
        setCaption(Label17, QStringLiteral("Level No: %1").arg(CurrentLevel()));
    }
    if (store.columnCount != UpDown3->position() || store.rowCount != UpDown4->position()) {
        UpDown3->setPosition(store.columnCount);
        UpDown4->setPosition(store.rowCount);
        setCaption(Label5, QStringLiteral("X: %1").arg(store.columnCount));
        setCaption(Label6, QStringLiteral("Y: %1").arg(store.rowCount));
        // A press before the next mouse move must not address a cell beyond the new grid,
        // and a selection outlined cells that moved.
        ClampCursorCell(store);
        Form1.DropSelection();
        ArrangeWindows();
    }
    // The level shown may be another one, or hold other values.
    if (levelMoved)
        UpDown6Click();
    else
        ShowLevelValues();
    ShowUndoState();
}
