#include "app/DXDraw.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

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
    flip(surface_.rect());
}

void DXDraw::flip(const QRect& area) {
    const QRect part = area & surface_.rect();
    if (part == surface_.rect() || presented_.size() != surface_.size() ||
        presented_.format() != surface_.format()) {
        // The whole picture changes places with the one shown; the back buffer takes it back
        // after the paint that puts it on the screen.
        std::swap(surface_, presented_);
        if (!backBehind_) {
            backBehind_ = true;
            QMetaObject::invokeMethod(this, &DXDraw::catchUpBackBuffer, Qt::QueuedConnection);
        }
        update();
    } else if (!part.isEmpty()) {
        const int bytes = part.width() * 4; // 32 bits a pixel
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::memcpy(presented_.scanLine(y) + part.left() * 4,
                        surface_.constScanLine(y) + part.left() * 4, bytes);
        update(widgetRect(part));
    }
    ++presentCount_;
}

void DXDraw::catchUpBackBuffer() {
    if (!backBehind_)
        return;
    backBehind_ = false;
    if (surface_.size() == presented_.size() && surface_.format() == presented_.format())
        std::memcpy(surface_.bits(), presented_.constBits(),
                    static_cast<std::size_t>(presented_.sizeInBytes()));
    else
        surface_ = presented_.copy();
}

void DXDraw::setZoom(int percent) {
    if (percent == zoom_)
        return;
    zoom_ = percent;
    update();
}

void DXDraw::setViewOffset(QPoint offset) {
    if (offset == viewOffset_)
        return;
    viewOffset_ = offset;
    update();
}

QPoint DXDraw::surfacePoint(QPointF widgetPos) const {
    QPoint p = widgetPos.toPoint();
    if (shownSize_.isValid()) {
        if (viewOffset_.x() > 0)
            p.rx() = std::max(p.x(), 0);
        if (viewOffset_.y() > 0)
            p.ry() = std::max(p.y(), 0);
        if (viewOffset_.x() + shownSize_.width() < width())
            p.rx() = std::min(p.x(), shownSize_.width() - 1);
        if (viewOffset_.y() + shownSize_.height() < height())
            p.ry() = std::min(p.y(), shownSize_.height() - 1);
    }
    p += viewOffset_;
    return {p.x() * 100 / zoom_, p.y() * 100 / zoom_};
}

QRect DXDraw::widgetRect(const QRect& area) const {
    // Whole screen pixels around the scaled area: one more each way covers the rounding.
    const double z = zoom_ / 100.0;
    const int left = static_cast<int>(std::floor(area.left() * z)) - 1;
    const int top = static_cast<int>(std::floor(area.top() * z)) - 1;
    const int right = static_cast<int>(std::ceil((area.right() + 1) * z)) + 1;
    const int bottom = static_cast<int>(std::ceil((area.bottom() + 1) * z)) + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(-viewOffset_);
}

bool DXDraw::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt ? toolTipAt(surfacePoint(help->pos())) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void DXDraw::contextMenuEvent(QContextMenuEvent* event) {
    std::optional<QPoint> point;
    if (event->reason() != QContextMenuEvent::Keyboard)
        point = surfacePoint(event->pos());
    if (contextMenuAt && contextMenuAt(point, event->globalPos()))
        event->accept();
    else
        event->ignore();
}

void DXDraw::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect shown = event->rect();
    const QRect picture = QRect(QPoint(), presented_.size() * zoom_ / 100).translated(-viewOffset_);
    if (!picture.contains(shown))
        painter.fillRect(shown, Qt::black);
    if (presented_.isNull())
        return;
    if (zoom_ == 100) {
        painter.drawImage(shown.topLeft(), presented_, shown.translated(viewOffset_));
        return;
    }
    if (zoom_ % 100 == 0) {
        paintWholeFactor(painter, shown, zoom_ / 100);
        return;
    }
    // Nearest neighbour: the painter smooths nothing unless asked to.
    const double z = zoom_ / 100.0;
    const QRect virtualShown = shown.translated(viewOffset_);
    const QRect source =
        QRect(QPoint(static_cast<int>(std::floor(virtualShown.left() / z)),
                     static_cast<int>(std::floor(virtualShown.top() / z))),
              QPoint(static_cast<int>(std::ceil((virtualShown.right() + 1) / z)),
                     static_cast<int>(std::ceil((virtualShown.bottom() + 1) / z)))) &
        presented_.rect();
    painter.translate(-viewOffset_);
    painter.scale(z, z);
    painter.drawImage(source.topLeft(), presented_, source);
}

void DXDraw::paintWholeFactor(QPainter& painter, const QRect& shown, int factor) {
    // Widget pixel x shows surface pixel (x + offset) / factor.
    const QRect picture =
        QRect(QPoint(), presented_.size() * factor).translated(-viewOffset_) & shown;
    if (picture.isEmpty())
        return;
    if (scaled_.size() != picture.size())
        scaled_ = QImage(picture.size(), QImage::Format_RGB32);
    const int firstX = picture.left() + viewOffset_.x(); // in the scaled picture
    const int firstY = picture.top() + viewOffset_.y();
    const auto rowBytes = static_cast<std::size_t>(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(scaled_.scanLine(y));
        const int sourceY = (firstY + y) / factor;
        if (y > 0 && sourceY == (firstY + y - 1) / factor) {
            std::memcpy(line, scaled_.constScanLine(y - 1), rowBytes);
            continue;
        }
        const auto* source = reinterpret_cast<const uint32_t*>(presented_.constScanLine(sourceY));
        int sourceX = firstX / factor;
        int repeat = factor - firstX % factor; // copies of the first pixel still to write
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = source[sourceX];
            if (--repeat == 0) {
                repeat = factor;
                ++sourceX;
            }
        }
    }
    painter.drawImage(picture.topLeft(), scaled_);
}

bool DXDraw::pointerOverView() const {
    const QSize shown = shownSize_.isValid() ? shownSize_ : size();
    return pointerInside_ && QRect(QPoint(), shown).contains(lastMousePos_);
}

void DXDraw::mouseMoveEvent(QMouseEvent* event) {
    lastMousePos_ = event->position().toPoint();
    pointerInside_ = true;
    // A pan whose release went elsewhere ends at the first move without the left button.
    if (panFrom_ && !(event->buttons() & Qt::LeftButton))
        panFrom_.reset();
    if (panFrom_) {
        const QPointF at = event->globalPosition();
        const QPoint delta = (*panFrom_ - at).toPoint();
        if (!delta.isNull()) {
            panFrom_ = at;
            emit panBy(delta);
        }
        return;
    }
    const QPoint p = surfacePoint(event->position());
    // A button pressed here and released where this surface never heard of it (over another
    // window during a grab, off the screen): a move without it ends what the press began, as
    // its release would have, before the move is followed. No move paints once the button
    // is up.
    const Qt::MouseButtons lost = heldButtons_ & ~event->buttons();
    if (lost != Qt::NoButton) {
        heldButtons_ &= ~lost;
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (lost & button)
                emit mouseReleased(buttonNumber(button), p.x(), p.y());
    }
    emit mouseMoved(p.x(), p.y());
}

void DXDraw::mousePressEvent(QMouseEvent* event) {
    lastMousePos_ = event->position().toPoint();
    // Space and the left button pan; no stroke starts, and no undo step is taken.
    if (spaceHeld_ && event->button() == Qt::LeftButton && heldButtons_ == Qt::NoButton) {
        panFrom_ = event->globalPosition();
        return;
    }
    if (panFrom_)
        return; // another button during a pan does nothing
    heldButtons_ = event->buttons() & kCanvasButtons;
    if (!(event->button() & kCanvasButtons))
        return;
    const QPoint p = surfacePoint(event->position());
    emit mousePressed(buttonNumber(event->button()), p.x(), p.y());
}

void DXDraw::mouseReleaseEvent(QMouseEvent* event) {
    if (panFrom_) {
        if (event->button() == Qt::LeftButton)
            panFrom_.reset();
        return;
    }
    heldButtons_ = event->buttons() & kCanvasButtons;
    if (!(event->button() & kCanvasButtons))
        return;
    const QPoint p = surfacePoint(event->position());
    emit mouseReleased(buttonNumber(event->button()), p.x(), p.y());
}

// Ctrl and the wheel zoom about the mouse; the wheel alone scrolls, as in other editors.
void DXDraw::wheelEvent(QWheelEvent* event) {
    event->accept();
    lastMousePos_ = event->position().toPoint();
    if (!(event->modifiers() & Qt::ControlModifier)) {
        wheelAngle_ = 0;
        QPoint angle = event->angleDelta();
        // Shift turns the wheel sideways, unless the system did so already.
        if ((event->modifiers() & Qt::ShiftModifier) && angle.x() == 0)
            angle = QPoint(angle.y(), 0);
        // A wheel turned away from the designer (positive) shows what lies above: the view
        // goes up.
        if (!angle.isNull())
            emit wheelScroll(-angle);
        return;
    }
    constexpr int kStep = 120; // one notch of a common wheel, in eighths of a degree
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / kStep;
    wheelAngle_ -= steps * kStep;
    if (steps != 0)
        emit wheelZoom(steps, event->position());
}

void DXDraw::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat() && !spaceHeld_) {
            spaceHeld_ = true;
            emit panningChanged(true);
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DXDraw::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && spaceHeld_) {
            spaceHeld_ = false;
            panFrom_.reset();
            emit panningChanged(false);
        }
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void DXDraw::enterEvent(QEnterEvent* event) {
    pointerInside_ = true;
    lastMousePos_ = event->position().toPoint();
}

void DXDraw::leaveEvent(QEvent*) {
    pointerInside_ = false;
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
    // The release of Space goes elsewhere too.
    panFrom_.reset();
    if (spaceHeld_) {
        spaceHeld_ = false;
        emit panningChanged(false);
    }
    emit focusLeft();
}

} // namespace brakkel
