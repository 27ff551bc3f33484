#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace brakkel {

// One thumbnail: the picture, under it the state mark, number and name. The current level
// wears a thick frame, the selection the palette's highlight.
class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kMargin = 4;
    static constexpr int kFrame = 3;
};

// The thumbnails in rows. A click or Enter chooses a level; dragging a thumbnail onto another
// one moves its level there. The drag is the view's own, without the clipboard's drag and
// drop, since nothing leaves the window. The levels after the final levelset's last one
// start on a row of their own, under a divider that says why they are apart.
class ThumbnailView : public QListView {
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget* parent = nullptr);

    // The thumbnail under the drag, while one is under way.
    QModelIndex dropTarget() const { return dropTarget_; }

    // Lays the thumbnails out in rows, the levels after the final levelset below the divider.
    void doItemsLayout() override;
    // Where the divider lies, in the view's contents; empty when no level after the final
    // levelset is shown.
    QRect dividerRect() const { return divider_; }
    QString dividerText() const;
    // The layout again at the next turn of the loop, as after a change of the level count.
    void relayout() { scheduleDelayedItemsLayout(); }

signals:
    void levelChosen(int level);
    void levelDropped(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int levelAt(const QModelIndex& index) const;
    void endDrag();
    void placeItems();

    QPersistentModelIndex pressed_;
    QPoint pressPos_;
    bool dragging_ = false;
    QPersistentModelIndex dropTarget_;
    QRect divider_;
    bool placing_ = false;
};

} // namespace brakkel
