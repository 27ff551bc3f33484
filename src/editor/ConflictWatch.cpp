#include "editor/ConflictWatch.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "canvas/ChangeMarks.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailView.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>

namespace brakkel {

namespace {

// Lies over the overview's list (a sibling of its viewport, so that scrolling does not
// carry it away) and marks the items of the levels with conflicts. Mouse and keys go
// through to the list.
class OverviewMarks : public QWidget {
public:
    OverviewMarks(ThumbnailView& view, const ConflictMarks& marks)
        : QWidget(&view), view_(view), marks_(marks) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        view.viewport()->installEventFilter(this);
        setGeometry(view.viewport()->geometry());
        const auto repaint = [this] { update(); };
        connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        QAbstractItemModel* model = view.model();
        connect(model, &QAbstractItemModel::dataChanged, this, repaint);
        connect(model, &QAbstractItemModel::layoutChanged, this, repaint);
        connect(model, &QAbstractItemModel::modelReset, this, repaint);
        connect(model, &QAbstractItemModel::rowsMoved, this, repaint);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_.viewport() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
             event->type() == QEvent::LayoutRequest)) {
            setGeometry(view_.viewport()->geometry());
            raise();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (const auto& [level, cells] : marks_.levels) {
            const QModelIndex index = view_.model()->index(level - 1, 0);
            if (!index.isValid() || view_.isRowHidden(index.row()))
                continue;
            const QRect rect = view_.visualRect(index);
            if (rect.isValid() && rect.intersects(this->rect()))
                drawChangeMark(painter, rect);
        }
    }

private:
    ThumbnailView& view_;
    const ConflictMarks& marks_;
};

} // namespace

ConflictWatch::ConflictWatch(TForm2& form2) : QObject(&form2), form2_(form2) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ConflictWatch::reread);
    // A conflicts file that appears again (another merge) is seen through its folder.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ConflictWatch::reread);
    connect(this, &ConflictWatch::marksChanged, this, [this] {
        if (overviewMarks_)
            overviewMarks_->update();
        // The marks lie over the level's picture, which the store alone does not tell the
        // canvas: it draws the whole picture again, now rather than at the timer's next
        // frame (which runs only while the editor is the active application).
        form2_.Form1.requestWholeFrame();
        try {
            form2_.Form1.DrawFrame();
        } catch (...) {
            // A failed frame is dropped as the timer's are; the next one draws everything.
        }
    });
}

void ConflictWatch::followWorkFile(const QString& path) {
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    // Work without a file of its own (a restored recovery file that recorded none) has no
    // conflicts beside it.
    conflictsPath_ = path.isEmpty() ? QString() : path + QStringLiteral(".conflicts");
    if (!conflictsPath_.isEmpty())
        watcher_.addPath(QFileInfo(conflictsPath_).absolutePath());
    reread();
}

void ConflictWatch::reread() {
    ConflictMarks marks;
    QFile file(conflictsPath_);
    if (!conflictsPath_.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        marks = readConflictMarks(std::string_view(text.constData(), text.size()));
        if (!watcher_.files().contains(conflictsPath_))
            watcher_.addPath(conflictsPath_);
    }
    if (marks == marks_)
        return;
    marks_ = std::move(marks);
    emit marksChanged();
}

void ConflictWatch::paintCells(QImage& surface, const LevelStore& store, int level) const {
    const auto found = marks_.levels.find(level);
    if (found == marks_.levels.end() || found->second.empty())
        return;
    QPainter painter(&surface);
    for (const auto& [column, row] : found->second)
        if (column < store.columnCount && row < store.rowCount)
            drawCellChangeMark(painter, store, QPoint(0, 0), column, row);
}

void ConflictWatch::attachOverview(LevelOverview& overview) {
    if (!overviewMarks_ && overview.view())
        overviewMarks_ = new OverviewMarks(*overview.view(), marks_);
}

} // namespace brakkel

void TForm2::FollowConflicts(const QString& workFilePath) {
    if (!conflictWatch)
        conflictWatch = new brakkel::ConflictWatch(*this);
    conflictWatch->followWorkFile(workFilePath);
    if (levelOverview)
        conflictWatch->attachOverview(*levelOverview);
}
