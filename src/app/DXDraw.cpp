#include "app/DXDraw.h"

#include <QMouseEvent>
#include <QPainter>

namespace brakkel {

namespace {
// Only these three paint, erase or stop; a back or forward button must not start a stroke
// (its undo snapshot would replace the one that takes back the last stroke).
constexpr Qt::MouseButtons kCanvasButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

int buttonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    default:
        return 2;
    }
}
} // namespace

DXDraw::DXDraw(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true); // moves without a button update the cursor cell
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_ = QImage(size(), QImage::Format_RGB32);
    surface_.fill(Qt::black);
}

void DXDraw::flip() {
    presented_ = surface_;
    update();
}

void DXDraw::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, presented_);
}

void DXDraw::resizeEvent(QResizeEvent*) {
    surface_ = QImage(size(), QImage::Format_RGB32);
    surface_.fill(Qt::black);
}

void DXDraw::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseMoved(p.x(), p.y());
}

void DXDraw::mousePressEvent(QMouseEvent* event) {
    heldButtons_ = event->buttons() & kCanvasButtons;
    if (!(event->button() & kCanvasButtons))
        return;
    const QPoint p = event->position().toPoint();
    emit mousePressed(buttonNumber(event->button()), p.x(), p.y());
}

void DXDraw::mouseReleaseEvent(QMouseEvent* event) {
    heldButtons_ = event->buttons() & kCanvasButtons;
    if (!(event->button() & kCanvasButtons))
        return;
    const QPoint p = event->position().toPoint();
    emit mouseReleased(buttonNumber(event->button()), p.x(), p.y());
}

void DXDraw::focusInEvent(QFocusEvent*) {
    // Clicking the canvas while the editor window is active both activates the canvas window
    // and starts a stroke. Some window systems deliver that focus after the press; it belongs
    // before it, so it must not end the stroke the press has just begun.
    if (heldButtons_ != Qt::NoButton)
        return;
    emit focusEntered();
}

void DXDraw::focusOutEvent(QFocusEvent*) {
    heldButtons_ = Qt::NoButton; // the release may now go elsewhere
    emit focusLeft();
}

} // namespace brakkel
