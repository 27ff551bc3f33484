#include "editor/ConflictWatch.h"
#include "editor/Unit2.h"

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "canvas/ChangeMarks.h"
#include "editing/LevelsetEditor.h"
#include "editing/Painting.h"
#include "files/BoundedRead.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"
#include "store/Errors.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <atomic>
#include <cerrno>
#include <malloc.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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
        for (const auto& [level, conflicts] : marks_.levels) {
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

ConflictWatch::ConflictWatch(EditorState& editor, QObject* parent)
    : QObject(parent), editor_(editor) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ConflictWatch::reread);
    // A conflicts file that appears again (another merge) is seen through its folder.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ConflictWatch::reread);
    connect(this, &ConflictWatch::marksChanged, this, [this] {
        if (overviewMarks_)
            overviewMarks_->update();
        // The marks lie over the level's picture, which the store alone does not tell the
        // canvas: it draws the whole picture again, now rather than at the timer's next
        // frame (which runs only while the editor is the active application).
        editor_.canvasWindow().requestWholeFrame();
        try {
            editor_.canvasWindow().DrawFrame();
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
    workFilePath_ = path;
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
    // The same file read again (its folder changed, a save beside it): what was resolved
    // stays resolved.
    if (marks == fileMarks_)
        return;
    const bool many = fileMarks_.count() > 10000;
    fileMarks_ = std::move(marks);
    marks_ = fileMarks_;
    taken_.clear();
    lastPlace_.reset();
    // The marks of a large file take much memory in many small pieces: give it back to the
    // system once they are gone, rather than keep it for the rest of the run.
    if (many)
        ::malloc_trim(0);
    emit marksChanged();
}

void ConflictWatch::paintCells(QImage& surface, const LevelStore& store, int level) const {
    const auto found = marks_.levels.find(level);
    if (found == marks_.levels.end() || found->second.cells.empty())
        return;
    QPainter painter(&surface);
    for (const auto& [cell, sides] : found->second.cells)
        if (cell.first < store.columnCount && cell.second < store.rowCount)
            drawCellChangeMark(painter, store, QPoint(0, 0), cell.first, cell.second);
}

void ConflictWatch::attachOverview(LevelOverview& overview) {
    if (!overviewMarks_ && overview.view()) {
        overviewMarks_ = new OverviewMarks(*overview.view(), marks_);
        overview.model().setToolTipLines([this](int level) { return levelToolTip(level); });
    }
}

namespace {
// As many conflicts as a tooltip shows of a level.
constexpr std::size_t kToolTipLines = 12;
} // namespace

QString ConflictWatch::cellToolTip(int level, int column, int row) const {
    const ConflictSides* sides = marks_.cell(level, column, row);
    if (!sides)
        return {};
    return QStringLiteral("Conflict: %1")
        .arg(QString::fromStdString(cellConflictLine(column, row, *sides)));
}

QStringList ConflictWatch::levelToolTip(int level) const {
    const auto found = marks_.levels.find(level);
    if (found == marks_.levels.end())
        return {};
    QStringList lines{QStringLiteral("Conflicts:")};
    for (const std::string& line : conflictLines(found->second, kToolTipLines))
        lines << QString::fromStdString(line);
    return lines;
}

void ConflictWatch::take(const ConflictMarks& chosen, ConflictSide side) {
    if (editor_.manualShown()) // nothing acts while the manual is shown
        return;
    ConflictChoice choice = chooseSide(chosen, side);
    if (choice.resolved.empty())
        return;
    // A level past the set's end (the set shrank since the merge) cannot be written.
    for (auto it = choice.resolved.levels.begin(); it != choice.resolved.levels.end();)
        it = it->first > editor_.levelCount() ? choice.resolved.levels.erase(it) : std::next(it);
    std::erase_if(choice.changes,
                  [&](const ItemChange& change) { return change.level > editor_.levelCount(); });
    if (choice.resolved.empty())
        return;
    editor_.canvasWindow().store.paintMode = kPaintModeStopped;
    const uint64_t step = editor_.edits().editItems(choice.changes);
    removeMarks(marks_, choice.resolved);
    taken_[step] = std::move(choice.resolved);
    // Undo takes back only the newest steps; older choices need not be kept.
    while (taken_.size() > 100)
        taken_.erase(taken_.begin());
    editor_.showLevelState();
    editor_.showUndoState();
    emit marksChanged();
}

void ConflictWatch::undoDone() {
    const std::optional<uint64_t> undone = editor_.edits().lastUndoneItems();
    const std::optional<uint64_t> redone = editor_.edits().lastRedoneItems();
    if (!undone && !redone)
        return;
    editor_.showLevelState();
    // Kept for a redo, which takes the choice again.
    const auto found = taken_.find(undone ? *undone : *redone);
    if (found == taken_.end())
        return;
    if (undone)
        restoreMarks(marks_, found->second);
    else
        removeMarks(marks_, found->second);
    emit marksChanged();
}

void ConflictWatch::addTakeItems(QMenu& menu, const std::function<ConflictMarks()>& chosen) {
    const struct {
        const char* text;
        const char* name;
        ConflictSide side;
    } items[] = {{"Take ours", "TakeOurs1", ConflictSide::Ours},
                 {"Take theirs", "TakeTheirs1", ConflictSide::Theirs},
                 {"Take base", "TakeBase1", ConflictSide::Base}};
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        connect(action, &QAction::triggered, this, [this, chosen, side = item.side] {
            runCommand(editor_.userDialogs(), [&] { take(chosen(), side); });
        });
    }
}

std::unique_ptr<QMenu> ConflictWatch::cellMenu(int level, int column, int row, QWidget* parent) {
    if (!marks_.cell(level, column, row))
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    addTakeItems(
        *menu, [this, level, column, row] { return conflictsOfCell(marks_, level, column, row); });
    return menu;
}

void ConflictWatch::addLevelItems(QMenu& menu, int level) {
    if (!marks_.hasLevel(level))
        return;
    addTakeItems(menu, [this, level] { return conflictsOfLevel(marks_, level); });
    menu.addSeparator();
}

void ConflictWatch::levelsMoved(const std::function<int(int)>& newLevel) {
    if (marks_.empty() && taken_.empty())
        return;
    moveMarks(marks_, newLevel);
    for (auto& [step, resolved] : taken_)
        moveMarks(resolved, newLevel);
    lastPlace_.reset();
    emit marksChanged();
}

void ConflictWatch::goToNextConflict() {
    if (editor_.manualShown())
        return;
    const int level = editor_.currentLevel();
    std::optional<ConflictPlace> after;
    if (lastPlace_ && lastPlace_->level == level)
        after = lastPlace_;
    std::optional<ConflictPlace> next = nextConflict(marks_, level, after);
    // Levels past the set's end are passed over, once round at most.
    const std::optional<ConflictPlace> first = next;
    while (next && next->level > editor_.levelCount()) {
        next = nextConflict(marks_, next->level, next);
        if (next == first)
            return;
    }
    if (!next)
        return;
    if (next->level != level) {
        editor_.goToLevel(next->level);
    }
    lastPlace_ = next;
    LevelStore& store = editor_.canvasWindow().store;
    if (next->kind == ConflictPlace::Kind::Cell && next->column < store.columnCount &&
        next->row < store.rowCount) {
        editor_.canvasWindow().showCell(next->column, next->row);
        store.cursorColumn = next->column;
        store.cursorRow = next->row;
    }
    editor_.canvasWindow().requestFrame();
}

QString ConflictWatch::resolvedNotice(const QString& fileName) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._+@%=:,/][A-Za-z0-9._+@%=:,/-]*$"));
    QString shown = fileName;
    if (!plain.match(fileName).hasMatch())
        shown = QLatin1Char('\'') +
                QString(fileName).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                QLatin1Char('\'');
    return QStringLiteral("All conflicts resolved. Mark the file resolved with: git add %1")
        .arg(shown);
}

void ConflictWatch::levelsetSaved(const QString& path) {
    if (fileMarks_.empty() || !marks_.empty() || workFilePath_.isEmpty() ||
        QFileInfo(path).absoluteFilePath() != QFileInfo(workFilePath_).absoluteFilePath())
        return;
    const std::string conflicts = QFile::encodeName(conflictsPath_).toStdString();
    struct stat st {};
    if (::lstat(conflicts.c_str(), &st) == 0) {
        // Only a regular file of its own; a link is never followed nor removed.
        if (!S_ISREG(st.st_mode) || ::unlink(conflicts.c_str()) != 0)
            return;
    } else if (errno != ENOENT) {
        return;
    }
    fileMarks_ = {};
    taken_.clear();
    editor_.userDialogs().notice(resolvedNotice(QFileInfo(path).fileName()),
                                 QStringLiteral("LevelEditor"), MessageIcon::Information);
}

} // namespace brakkel

void TForm2::FollowConflicts(const QString& workFilePath) {
    if (!conflictWatch) {
        conflictWatch = new brakkel::ConflictWatch(*this, this);
        connect(conflictWatch, &brakkel::ConflictWatch::marksChanged, this,
                &TForm2::ShowConflictsState);
    }
    conflictWatch->followWorkFile(workFilePath);
    if (levelOverview)
        conflictWatch->attachOverview(*levelOverview);
}

void TForm2::TakeOursForAll1Click() {
    if (conflictWatch)
        conflictWatch->takeForAll(brakkel::ConflictSide::Ours);
}

void TForm2::TakeTheirsForAll1Click() {
    if (conflictWatch)
        conflictWatch->takeForAll(brakkel::ConflictSide::Theirs);
}

void TForm2::NextConflict1Click() {
    if (conflictWatch)
        conflictWatch->goToNextConflict();
}

void TForm2::ShowConflictsState() {
    const bool any = conflictWatch && !conflictWatch->marks().empty();
    for (QAction* item : {TakeOursForAll1, TakeTheirsForAll1, NextConflict1})
        item->setEnabled(any);
}
