#include "overview/ThumbnailView.h"

#include "overview/ThumbnailModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace brakkel {

namespace {
const QColor kCurrentFrame(255, 140, 0);
const QColor kPassMark(40, 160, 60);
const QColor kFailMark(210, 40, 40);
} // namespace

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    const QSize picture = image.isNull() ? QSize(150, 120) : image.size();
    const int text = option.fontMetrics.height();
    return QSize(std::max(picture.width(), 60) + 2 * (kMargin + kFrame),
                 picture.height() + text + 2 * (kMargin + kFrame) + 2);
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    const QRect cell = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(cell, option.palette.highlight());

    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    const QPoint origin(cell.left() + kMargin + kFrame, cell.top() + kMargin + kFrame);
    const QRect pictureRect(origin, image.size());
    painter->drawImage(origin, image);
    if (index.data(ThumbnailModel::CurrentRole).toBool()) {
        QPen pen(kCurrentFrame, kFrame);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(pictureRect.adjusted(-2, -2, 1, 1));
    }

    // The state as a round mark before the number: green passes, red fails the rules.
    const int lineHeight = option.fontMetrics.height();
    const QRect textLine(cell.left() + kMargin, pictureRect.bottom() + kFrame + 2,
                         cell.width() - 2 * kMargin, lineHeight);
    const bool passes = index.data(ThumbnailModel::PassesRole).toBool();
    const int mark = std::max(6, lineHeight - 6);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(passes ? kPassMark : kFailMark);
    painter->drawEllipse(
        QRect(textLine.left(), textLine.top() + (lineHeight - mark) / 2, mark, mark));

    painter->setPen(option.state & QStyle::State_Selected
                        ? option.palette.color(QPalette::HighlightedText)
                        : option.palette.color(QPalette::Text));
    const QRect textRect = textLine.adjusted(mark + 4, 0, 0, 0);
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

ThumbnailView::ThumbnailView(QWidget* parent) : QListView(parent) {
    setViewMode(QListView::IconMode);
    // Static: positions follow the levels' order, a drag moves levels, not pictures.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMouseTracking(false);
    setItemDelegate(new ThumbnailDelegate(this));
}

int ThumbnailView::levelAt(const QModelIndex& index) const {
    return index.isValid() ? index.row() + 1 : 0;
}

void ThumbnailView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = indexAt(event->position().toPoint());
        pressPos_ = event->position().toPoint();
        dragging_ = false;
    }
    QListView::mousePressEvent(event);
}

void ThumbnailView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && pressed_.isValid() &&
        (dragging_ || (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())) {
        if (!dragging_) {
            dragging_ = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        // Near the top or bottom edge the list scrolls, so that a level can travel far.
        const int edge = 24;
        if (pos.y() < edge)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - edge);
        else if (pos.y() > viewport()->height() - edge)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + edge);
        dropTarget_ = indexAt(pos);
        viewport()->update();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex under = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && dragging_) {
        const int from = levelAt(pressed_);
        const int to = levelAt(under);
        endDrag();
        if (from != 0 && to != 0 && from != to)
            emit levelDropped(from, to);
        return;
    }
    const bool click = event->button() == Qt::LeftButton && pressed_.isValid() && under == pressed_;
    QListView::mouseReleaseEvent(event);
    pressed_ = QPersistentModelIndex();
    if (click)
        emit levelChosen(levelAt(under));
}

void ThumbnailView::endDrag() {
    dragging_ = false;
    pressed_ = QPersistentModelIndex();
    dropTarget_ = QPersistentModelIndex();
    viewport()->unsetCursor();
    viewport()->update();
}

void ThumbnailView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit levelChosen(levelAt(currentIndex()));
        return;
    }
    if (event->key() == Qt::Key_Escape && dragging_) {
        endDrag();
        return;
    }
    QListView::keyPressEvent(event);
}

void ThumbnailView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!dragging_ || !dropTarget_.isValid())
        return;
    // Where the dragged level will land: the levels in between shift towards its old place,
    // so it goes behind the target when moved forward and before it when moved back.
    QPainter painter(viewport());
    const QRect target = visualRect(dropTarget_);
    const int x = dropTarget_.row() > pressed_.row() ? target.right() + 1 : target.left() - 3;
    painter.fillRect(QRect(x, target.top(), 4, target.height()), kCurrentFrame);
}

} // namespace brakkel
