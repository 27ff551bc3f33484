#pragma once

#include "app/DXDraw.h"
#include "app/DXTimer.h"
#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "canvas/ToolSession.h"
#include "editing/Painting.h"
#include "store/LevelStore.h"
#include "store/LevelsetChanges.h"

#include <QLabel>
#include <QWidget>

class QKeyEvent;
class TForm2;

// The canvas window: shows the current level and takes the mouse strokes that paint it.
// It owns the level store, the one record of the levelset that both windows work on.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    brakkel::LevelStore store;
    // Every change of the store's cells, names or values is reported here.
    brakkel::LevelsetChanges changes;
    brakkel::Artwork art; // DXImageList1 (backgrounds), DXImageList2 (foregrounds), DXImageList3

    brakkel::DXDraw* DXDraw1;
    QLabel* Image1; // the strip under the surface
    brakkel::DXTimer* DXTimer1;

    TForm2* Form2 = nullptr; // set by the editor window when it is created

    // The frame: rebuilds the picture of the current level, presents it, sets the title.
    void DrawFrame();
    void DXTimer1Timer();
    void FormActivate();

    // Mouse painting and the key that leaves the manual.
    void DXDraw1MouseMove(int x, int y);
    void DXDraw1MouseDown(int button, int x, int y);
    void DXDraw1MouseUp(int button, int x, int y);
    void DXDraw1Enter();
    void DXDraw1Exit();
    void FormKeyDown(QKeyEvent* event);
    void PaintCell();
    void TakeUndoSnapshot();

    // The drawing tools beside the freehand brush, and the selection (Unit1Tools.cpp).
    brakkel::ToolSession tools;
    brakkel::ToolContext toolContext() const;
    void SetDrawingTool(brakkel::DrawingTool tool);
    // Writes a finished gesture or selection command into the current level as one
    // operation: one undo snapshot, one step of the history, one change report.
    void ApplyToolOperation(const std::vector<brakkel::CellChange>& cellChanges);
    // Escape: ends the drag, else the paste, else drops the selection.
    bool CancelTool();
    void DropSelection();
    // The preview, the selection or the paste changed: the Edit menu follows.
    void ToolStateChanged();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    brakkel::PaintOptions paintOptions() const;
    void ToolMouseMove();
    void ToolMouseDown(int button);
    void ToolMouseUp(int button);
    brakkel::Cell strokeCell_; // the cell the running stroke processed last
};
