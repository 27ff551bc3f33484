#pragma once

#include "app/DXDraw.h"
#include "app/DXTimer.h"
#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "canvas/TileCache.h"
#include "editing/Painting.h"
#include "editing/ToolSession.h"
#include "store/LevelStore.h"
#include "store/LevelsetChanges.h"

#include <QLabel>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QKeyEvent;
class QScrollBar;
class QTimer;
namespace brakkel {
class EditorState;
}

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

    // Where the surface is larger than the window can show, the window shows part of it,
    // clipped by canvasPort, and scrolls it with the two bars.
    QWidget* canvasPort;
    brakkel::DXDraw* DXDraw1;
    QLabel* Image1; // the strip under the surface
    QScrollBar* horizontalScroll;
    QScrollBar* verticalScroll;
    brakkel::DXTimer* DXTimer1;

    // The editor window, as the canvas window sees it; set by the editor window when it is
    // created.
    brakkel::EditorState* editorState = nullptr;

    // The layout: the surface 8 pixels inside the client area, the strip below it.
    static constexpr int kCanvasLeft = 8;
    static constexpr int kCanvasTop = 8;
    static constexpr int kStripHeight = 9;
    // The client size that shows the whole surface at the zoom.
    QSize fullClientSize() const;
    // Sizes the surface to the grid at the zoom and the window to show it: whole, or, when
    // the client area may not be as large, the largest part that fits, with scroll bars.
    void LayOutCanvas(QSize maxClientSize);
    // Scrolls the view so that its top-left shows the widget pixel at offset (clamped).
    void scrollCanvasTo(QPoint offset);
    // Scrolls the cell into the middle of the view unless the view shows it whole.
    void showCell(int column, int row);

    // Zoom in percent; every start is at 100.
    static constexpr std::array<int, 6> kZoomSteps{25, 50, 100, 200, 300, 400};
    int zoom() const;
    // The surface point under the widget position `at` (of DXDraw1) stays under it, as far as
    // the view can scroll; without one, the point in the middle of the view stays there.
    void setZoom(int percent, std::optional<QPointF> at = std::nullopt);
    // Steps up (positive) or down the zoom steps, as far as they go.
    void zoomBy(int steps, std::optional<QPointF> at = std::nullopt);
    // The wheel without Ctrl: scrolls the view where it has a scroll bar, by the lines a wheel
    // step scrolls, a cell a line; nothing where it has none.
    void wheelScroll(QPoint eighthsOfDegrees);

    // The frame: brings the picture of the current level up to date, presents it, sets the
    // title. Only the part of the picture whose cells changed since the last frame is drawn
    // again, and a frame with nothing changed presents nothing.
    void DrawFrame();
    // Asks for a frame because something it shows may have changed: the frame comes at once,
    // or when the last one is 50 ms old.
    void requestFrame();
    // The same for a change that the frame cannot tell from the store and the options (a
    // picture drawn over the level): the next frame draws the whole picture again.
    void requestWholeFrame();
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

    // The drawing tools beside the freehand brush, and the selection (Unit1Tools.cpp).
    brakkel::ToolSession tools;
    brakkel::ToolContext toolContext() const;
    void SetDrawingTool(brakkel::DrawingTool tool);
    // Writes a finished gesture or selection command into the current level as one
    // operation through the edit entry point.
    void ApplyToolOperation(const std::vector<brakkel::CellChange>& cellChanges);
    // Escape: ends the drag, else the paste, else drops the selection.
    bool CancelTool();
    void DropSelection();
    // The preview, the selection or the paste changed: the Edit menu and the canvas follow.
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
    brakkel::PictureOptions pictureOptions() const;

    // What the last frame presented was drawn from.
    struct FrameInputs {
        brakkel::PictureOptions options;
        int columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
        int32_t foregroundUnit = 0; // which pictures a cell value shows
        uint32_t fill = 0;
        bool operator==(const FrameInputs&) const = default;
    };
    FrameInputs lastInputs_;
    // What the change reports since the last frame named on the level shown.
    brakkel::ChangedArea changedArea_;
    bool changedWhole_ = false;
    bool lastFrameValid_ = false;      // the back buffer holds the picture of lastInputs_
    brakkel::ToolOverlay lastOverlay_; // the drawing tools' overlay the back buffer holds
    brakkel::TileCache tiles_;         // the pictures of the cells the canvas shows
    brakkel::Cell strokeCell_;         // the cell the running stroke processed last

    // The mouse position in surface pixels: the cursor cell and, in a stroke, the cells to it.
    void followMouse(int x, int y);
    // After the view moved under a resting mouse, the cell under it is another one.
    void followMouseAfterScroll();
    // A stroke near an edge of the visible part scrolls the view on, step by step.
    void scrollNearEdge();
    QTimer* autoScroll_;
};
