#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

namespace brakkel {

// The canvas drawing surface: shows a back buffer that the frame rebuilds and presents,
// and reports mouse and focus events in surface pixels. The frame gives the back buffer the
// size of the level's picture; the widget is that size times the zoom. Where the widget is
// larger than what its window shows, the window scrolls it: the view offset is the widget
// pixel shown at the top-left of the visible part, and the widget draws its picture shifted
// by it.
class DXDraw : public QWidget {
    Q_OBJECT
public:
    explicit DXDraw(QWidget* parent = nullptr);

    QImage& surface() {
        catchUpBackBuffer();
        return surface_;
    }
    // Shows the back buffer: the frame's last step. The whole picture is not copied: the two
    // buffers change places, and the back buffer takes the picture back once the screen has
    // it (or when it is asked for before).
    void flip();
    // Shows the part area (surface pixels) of the back buffer; the rest of the picture on
    // the screen stays as it was.
    void flip(const QRect& area);
    // The last picture presented.
    const QImage& presented() const { return presented_; }
    // How many frames have been presented so far.
    int presentCount() const { return presentCount_; }

    // The view. Zoom in percent: 100 shows a surface pixel as one screen pixel.
    int zoom() const { return zoom_; }
    void setZoom(int percent);
    QPoint viewOffset() const { return viewOffset_; }
    void setViewOffset(QPoint offset);
    // The one mapping from a widget position to surface pixels, through scroll and zoom;
    // it truncates toward zero, so a position left of or above the surface by less than a
    // pixel of the surface gives 0.
    QPoint surfacePoint(QPointF widgetPos) const;
    // The widget pixels that show the surface pixels of area.
    QRect widgetRect(const QRect& area) const;
    // How much of the widget its window shows, from the top-left. Where more of the surface
    // lies beyond an edge of that part, a position beyond that edge counts as on it: a
    // stroke paints only what can be seen, and scrolls on to the rest.
    void setShownSize(QSize size) { shownSize_ = size; }
    QSize shownSize() const { return shownSize_; }
    // Where the mouse was at its last event over the widget (widget pixels).
    QPoint lastMousePos() const { return lastMousePos_; }
    // Whether the mouse is over the part of the widget its window shows.
    bool pointerOverView() const;
    // Space is held over the surface: a drag with the left button moves the view instead of
    // painting.
    bool panning() const { return spaceHeld_; }

    // The tooltip of a surface point; empty for none.
    std::function<QString(QPoint surfacePoint)> toolTipAt;
    // A context menu asked for at a surface point (the mouse's right button, or the menu key
    // at the cursor cell, where point is empty); returns whether one was shown.
    std::function<bool(std::optional<QPoint> surfacePoint, QPoint globalPos)> contextMenuAt;

signals:
    void mouseMoved(int x, int y);               // surface pixels
    void mousePressed(int button, int x, int y); // left 0, right 1, middle 2
    void mouseReleased(int button, int x, int y);
    void focusEntered();
    void focusLeft();
    // Ctrl and the wheel: + in, - out, about the widget position at (the mouse).
    void wheelZoom(int steps, QPointF at);
    // The wheel without Ctrl, in whole wheel steps (a notch is 120) each way: + down and right.
    // Shift turns a vertical wheel into a horizontal one.
    void wheelScroll(QPoint eighthsOfDegrees);
    // A drag with Space held: the view goes the other way by so many widget pixels.
    void panBy(QPoint delta);
    void panningChanged(bool on);

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    // After a whole flip the back buffer holds an older picture: it takes the presented one.
    void catchUpBackBuffer();
    // Paints the part shown (widget pixels) of the picture at a zoom of a whole factor above
    // 1: each surface pixel a square of factor x factor widget pixels, exactly as the
    // painter's nearest-neighbour scaling puts them, without its worker threads.
    void paintWholeFactor(QPainter& painter, const QRect& shown, int factor);

    QImage surface_;
    QImage presented_;
    bool backBehind_ = false;
    QImage scaled_; // the last part painted at a whole factor, kept for its memory
    int presentCount_ = 0;
    int zoom_ = 100;
    QPoint viewOffset_;
    QSize shownSize_;
    QPoint lastMousePos_;
    int wheelAngle_ = 0; // the part of a wheel step not yet turned into a zoom step
    Qt::MouseButtons heldButtons_ = Qt::NoButton; // pressed on the surface
    bool pointerInside_ = false;
    bool spaceHeld_ = false;
    std::optional<QPointF> panFrom_; // global position of the last pan step, while dragging
};

} // namespace brakkel
