#include "editor/ConflictWatch.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "canvas/ChangeMarks.h"
#include "files/BoundedRead.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailView.h"
#include "store/Errors.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <atomic>
#include <malloc.h>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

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

// What a read gives: no file (nothing to follow), or the marks of the file, none when it
// is no regular file or too large.
struct ReadResult {
    bool found = false;
    ConflictMarks marks;
};

ReadResult readConflictsFile(const std::string& path, const std::atomic<bool>& cancelled) {
    ReadResult result;
    if (path.empty())
        return result;
    try {
        // Only a regular file, opened without waiting, and read piece by piece within the
        // bound, also when it grows while it is read.
        const ReadableFile file(path);
        result.found = true;
        file.checkSize(kLargestConflictsFile);
        ConflictMarksReader reader;
        std::vector<char> buffer(std::size_t{1} << 20);
        uint64_t total = 0;
        for (;;) {
            if (cancelled)
                return result;
            const std::size_t got = file.readAt(buffer.data(), buffer.size(), total);
            if (got == 0)
                break;
            total += got;
            if (total > kLargestConflictsFile)
                return result;
            reader.feed(std::string_view(buffer.data(), got));
        }
        result.marks = reader.finish();
    } catch (const InOutError& error) {
        // A file that is not there (or whose folder is not) is nothing to follow; anything
        // else there is followed, with no marks.
        result.found = result.found || (error.code() != 2 && error.code() != 3);
    }
    return result;
}

} // namespace

// One read of the file, shared with its thread. The thread hands its result to the watch
// only while the read is the newest and the watch lives: both are told under the lock.
struct ConflictWatch::Reading {
    std::mutex mutex;
    ConflictWatch* watch = nullptr;
    bool cancelled = false;
    std::atomic<bool> stop{false}; // read without the lock, between two pieces
    std::atomic<bool> ended{false};

    void cancel() {
        const std::lock_guard lock(mutex);
        cancelled = true;
        stop = true;
    }
};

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

ConflictWatch::~ConflictWatch() {
    if (reading_)
        reading_->cancel();
}

bool ConflictWatch::reading() const {
    return reading_ && !reading_->ended;
}

void ConflictWatch::reread() {
    if (reading_)
        reading_->cancel();
    auto reading = std::make_shared<Reading>();
    reading->watch = this;
    reading_ = reading;
    std::thread([reading, path = std::string(QFile::encodeName(conflictsPath_).constData())] {
        ReadResult result = readConflictsFile(path, reading->stop);
        const std::lock_guard lock(reading->mutex);
        if (reading->cancelled)
            return;
        // Posted while the watch surely lives; dropped by the toolkit if it goes before.
        QMetaObject::invokeMethod(
            reading->watch,
            [reading, result = std::move(result)]() mutable {
                reading->ended = true;
                if (!reading->cancelled)
                    reading->watch->readEnded(reading, std::move(result.marks), result.found);
            },
            Qt::QueuedConnection);
    }).detach();
}

void ConflictWatch::readEnded(const std::shared_ptr<Reading>& reading, ConflictMarks marks,
                              bool found) {
    if (reading != reading_)
        return;
    if (found && !watcher_.files().contains(conflictsPath_))
        watcher_.addPath(conflictsPath_);
    if (marks == marks_)
        return;
    const bool many = std::accumulate(marks_.levels.begin(), marks_.levels.end(), std::size_t{0},
                                      [](std::size_t n, const auto& level) {
                                          return n + level.second.size();
                                      }) > 10000;
    marks_ = std::move(marks);
    // The marks of a large file take much memory in many small pieces: give it back to the
    // system once they are gone, rather than keep it for the rest of the run.
    if (many)
        ::malloc_trim(0);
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
