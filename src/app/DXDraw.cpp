#include "app/DXDraw.h"

#include <QMouseEvent>
#include <QPainter>

namespace brakkel {

namespace {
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
    const QPoint p = event->position().toPoint();
    emit mousePressed(buttonNumber(event->button()), p.x(), p.y());
}

void DXDraw::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseReleased(buttonNumber(event->button()), p.x(), p.y());
}

void DXDraw::focusInEvent(QFocusEvent*) {
    emit focusEntered();
}
void DXDraw::focusOutEvent(QFocusEvent*) {
    emit focusLeft();
}

} // namespace brakkel
