/*
 * Draws the thumbnails, places them in rows and turns mouse and keys into two signals, levelChosen
 * and levelDropped; the levels themselves are not changed here. The delegate takes what it paints
 * from the model's roles and its item size from the picture. After the base layout placeItems()
 * puts the items in their final places and sets divider_, which paintEvent() later draws. A press
 * records pressed_, a move far enough from it sets dragging_ and from then on dropTarget_, and the
 * release ends the gesture as a drop or a click.
 */
#include "overview/ThumbnailView.h"

#include "overview/ThumbnailModel.h"

#include "canvas/CheckMarks.h"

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
const QString kDivider = QStringLiteral("Not in the final levelset (after the current level %1)");
constexpr int kDividerFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
// A level the final levelset leaves out is drawn at this opacity.
constexpr double kFaded = 0.35;
} // namespace

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    const QSize picture = image.isNull() ? QSize(150, 120) : image.size();
    const int text = option.fontMetrics.height();
    // Margin and frame go on both sides: a picture 150 by 120 gives 164 by 136 plus the text
    // height.
    return QSize(std::max(picture.width(), 60) + 2 * (kMargin + kFrame),
                 picture.height() + text + 2 * (kMargin + kFrame) + 2);
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    // Set before anything is drawn, so that selection, picture, mark and text all fade; the
    // restore at the end keeps it from the next item.
    if (!index.data(ThumbnailModel::InFinalRole).toBool())
        painter->setOpacity(kFaded);
    const QRect cell = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(cell, option.palette.highlight());

    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    const QPoint origin(cell.left() + kMargin + kFrame, cell.top() + kMargin + kFrame);
    const QRect pictureRect(origin, image.size());
    painter->drawImage(origin, image);
    // The cells behind the failed rules, framed as on the canvas.
    if (const auto* levels = qobject_cast<const ThumbnailModel*>(index.model())) {
        // Marks may reach one pixel past the picture, not into the text or a neighbour. The inner
        // restore lifts the clip again, which would otherwise cut into the current level's frame.
        painter->save();
        painter->setClipRect(pictureRect.adjusted(-1, -1, 1, 1));
        for (const CellPlace& cell : levels->markedCells(index.row() + 1))
            drawSmallCheckMark(*painter, origin, levels->cellSize(), cell);
        painter->restore();
    }
    if (index.data(ThumbnailModel::CurrentRole).toBool()) {
        QPen pen(kCurrentFrame, kFrame);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's outline, so these offsets put its 3 pixels just
        // outside the picture, which stays uncovered.
        painter->drawRect(pictureRect.adjusted(-2, -2, 1, 1));
    }

    // The state as a round mark before the number: green passes, red fails the rules.
    const int lineHeight = option.fontMetrics.height();
    const QRect textLine(cell.left() + kMargin, pictureRect.bottom() + kFrame + 2,
                         cell.width() - 2 * kMargin, lineHeight);
    const bool passes = index.data(ThumbnailModel::PassesRole).toBool();
    // A text height of 16 gives a mark of 10 with 3 pixels above and below it; 6 is the smallest.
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
    // The view places every thumbnail itself (doItemsLayout), which the list view allows only
    // to movable items; a drag still moves levels, never pictures (mouseMoveEvent).
    setMovement(QListView::Free);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Comes after setMovement(), which turns Qt's own dragging on for movable items.
    setDragEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMouseTracking(false);
    setItemDelegate(new ThumbnailDelegate(this));
}

int ThumbnailView::levelAt(const QModelIndex& index) const {
    return index.isValid() ? index.row() + 1 : 0;
}

QString ThumbnailView::dividerText() const {
    const auto* levels = qobject_cast<const ThumbnailModel*>(model());
    return kDivider.arg(levels ? levels->finalLevelCount() : 0);
}

void ThumbnailView::doItemsLayout() {
    // The base layout gives the items places of its own, so placing has to follow it.
    QListView::doItemsLayout();
    // Placing an item runs a layout that is still pending first; that one comes back here.
    if (placing_)
        return;
    placing_ = true;
    placeItems();
    placing_ = false;
}

void ThumbnailView::placeItems() {
    // Cleared first, so that an empty list or another model leaves no divider behind; null also
    // tells the loop below that none is placed yet.
    divider_ = QRect();
    const auto* levels = qobject_cast<const ThumbnailModel*>(model());
    if (!levels || levels->rowCount() == 0)
        return;
    const int gap = spacing();
    const QSize item = sizeHintForIndex(levels->index(0));
    const int width = viewport()->width();
    // Each item brings one gap and the left edge another: width 500, gap 4 and item width 164 give
    // 496 / 168, so 2 a row. A view narrower than one item still gets 1.
    const int perRow = std::max(1, (width - gap) / (item.width() + gap));
    // The divider's text wraps where the view is narrower than it, one thumbnail wide.
    const int dividerWidth = std::max(item.width(), width - 2 * gap);
    // The rectangle is tall enough not to limit the wrapped text; the 8 leaves room around it.
    const int dividerHeight =
        fontMetrics()
            .boundingRect(QRect(0, 0, dividerWidth, 1 << 16), kDividerFlags, dividerText())
            .height() +
        8;
    int column = 0;
    int y = gap;
    for (int row = 0; row < levels->rowCount(); ++row) {
        if (isRowHidden(row))
            continue;
        // The first shown level past the final count opens the new section. With 2 a row and a
        // count of 3, level 3 leaves column at 1, so its row is closed before the divider; after a
        // full row y has already moved on.
        if (divider_.isNull() && row + 1 > levels->finalLevelCount()) {
            if (column > 0) {
                column = 0;
                y += item.height() + gap;
            }
            divider_ = QRect(gap, y, dividerWidth, dividerHeight);
            y += dividerHeight + gap;
        }
        setPositionForIndex(QPoint(gap + column * (item.width() + gap), y), levels->index(row));
        if (++column == perRow) {
            column = 0;
            y += item.height() + gap;
        }
    }
    updateGeometries();
    viewport()->update();
}

void ThumbnailView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Invalid when the press hits no item, which rules out both drag and click.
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
        // Looked up after the scrolling, so it is the item now under the pointer; invalid between
        // items.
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
        // from and to are read before this, as endDrag() clears pressed_.
        endDrag();
        if (from != 0 && to != 0 && from != to)
            emit levelDropped(from, to);
        return;
    }
    // Worked out before pressed_ is cleared; a release over another item chooses nothing.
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
    // With pressed_ cleared, further moves with the button still down start no new drag and the
    // release is no click.
    if (event->key() == Qt::Key_Escape && dragging_) {
        endDrag();
        return;
    }
    QListView::keyPressEvent(event);
}

void ThumbnailView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!divider_.isNull()) {
        QPainter painter(viewport());
        // divider_ is in contents coordinates, the painter in those of the viewport, so the scroll
        // offsets are taken off.
        const QRect band = divider_.translated(-horizontalOffset(), -verticalOffset());
        painter.setPen(palette().color(QPalette::Text));
        QRect textRect;
        painter.drawText(band, kDividerFlags, dividerText(), &textRect);
        painter.setPen(QPen(palette().color(QPalette::Mid), 2));
        const int middle = band.center().y();
        if (textRect.right() + 8 < band.right())
            painter.drawLine(textRect.right() + 8, middle, band.right(), middle);
    }
    if (!dragging_ || !dropTarget_.isValid())
        return;
    // Where the dragged level will land: the levels in between shift towards its old place,
    // so it goes behind the target when moved forward and before it when moved back.
    QPainter painter(viewport());
    const QRect target = visualRect(dropTarget_);
    // Dragging row 2 onto row 5 draws the bar right of row 5, onto row 0 left of row 0.
    const int x = dropTarget_.row() > pressed_.row() ? target.right() + 1 : target.left() - 3;
    painter.fillRect(QRect(x, target.top(), 4, target.height()), kCurrentFrame);
}

} // namespace brakkel
