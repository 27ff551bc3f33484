/*
 * Turns mouse presses on small widgets into signals and leaves the response to whoever is
 * connected. In the up-down, arrow clicks and code share one clamping setter, so a changed
 * position is announced there first and the click after it. The picture, label and shape react to
 * the press itself, without waiting for the release.
 */
#include "editor/Controls.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

namespace brakkel {

int tagOf(const QObject* control) {
    // A null control, a missing Tag and a Tag that is no number all give 0, so 0 does not prove
    // that a tag was set.
    return control ? control->property("Tag").toInt() : 0;
}
void setTag(QObject* control, int tag) {
    control->setProperty("Tag", tag);
}

void FocusSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the given width and height: a 100 by 20 slider is
    // outlined as 99 by 19, or the right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

UpDown::UpDown(Qt::Orientation orientation, int min, int max, int position, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), position_(static_cast<int16_t>(position)),
      next_(new QToolButton(this)), prev_(new QToolButton(this)) {
    const bool horizontal = orientation == Qt::Horizontal;
    next_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    prev_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    next_->setObjectName("next");
    prev_->setObjectName("prev");
    for (QToolButton* b : {prev_, next_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (horizontal) {
        layout->addWidget(prev_);
        layout->addWidget(next_);
    } else {
        layout->addWidget(next_);
        layout->addWidget(prev_);
    }
    connect(next_, &QToolButton::clicked, this, [this] { click(Button::Next); });
    connect(prev_, &QToolButton::clicked, this, [this] { click(Button::Prev); });
}

void UpDown::setPosition(int position) {
    const int16_t before = position_;
    // Clamped before it is narrowed, so the range itself must fit 16 bits, and min must not exceed
    // max.
    position_ = static_cast<int16_t>(std::clamp(position, min_, max_));
    if (position_ != before)
        emit positionChanged(position_);
}

void UpDown::click(Button button) {
    const int step = button == Button::Next ? 1 : -1;
    const int16_t before = position_;
    // When the maximum was lowered to 10 under a position of 20, Next asks for 21 and lands on 10,
    // which counts as a move.
    setPosition(position_ + step);
    // An arrow at the end of the range moves nothing and so runs no handler: clicking past
    // the last level must not re-show it and throw away its undo step.
    if (position_ != before)
        emit clicked(button);
}

PaletteImage::PaletteImage(int tag, int left, int top, int size, QWidget* parent) : QLabel(parent) {
    setTag(this, tag);
    setGeometry(left, top, size, size);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PaletteImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled())
        emit clicked();
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

Shape::Shape(QColor brush, QWidget* parent) : QWidget(parent), brush_(brush) {}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(brush_);
    painter.setPen(Qt::black);
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

void Shape::mousePressEvent(QMouseEvent* event) {
    // Any button is reported, and the base handler, which would let the press go on to the parent,
    // is not called.
    emit mousePressed(event->button());
}

} // namespace brakkel
