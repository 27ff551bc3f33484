#include "overview/LevelOverview.h"

#include "app/Dialogs.h"
#include "app/EditorState.h"
#include "app/Unit1.h"
#include "canvas/CoreText.h"
#include "editing/LevelOrder.h"
#include "editing/LevelsetEditor.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"

#include "app/EditorSettings.h"
#include "app/FramePause.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace brakkel {

namespace {

const QString kTitle = QStringLiteral("Level overview");
const QString kOnlyFailing = QStringLiteral("Only failing levels");
const QString kInsertHere = QStringLiteral("Insert empty level here");
const QString kDeleteLevel = QStringLiteral("Delete level");
const QString kAddAtEnd = QStringLiteral("Add a level at the end");
// Both places of %1 are filled by one arg call with the level count, which is at once the number
// of the last level and the size of the full set.
const QString kLastNotEmpty =
    QStringLiteral("Level %1, the last level, is not empty, and a levelset holds at most %1 "
                   "levels. Delete a level before inserting one.");
const QString kSetIsFull = QStringLiteral("The levelset holds %1 levels, the most it can.");
// Room for one column of thumbnails beside its scroll bar.
constexpr int kNarrowest = 230;
// Pixels left free between the editor's frame and this window.
constexpr int kGap = 8;
const QString kConfirmDelete =
    QStringLiteral("Delete level %1 \"%2\"? The levels after it move down by one.");

} // namespace

LevelOverview::LevelOverview(EditorState& editor, QWidget* parent)
    : QWidget(parent, Qt::Window), form1_(editor.canvasWindow()), editor_(editor) {
    setObjectName("LevelOverview");
    setWindowTitle(kTitle);

    onlyFailing_ = new QCheckBox(kOnlyFailing, this);
    onlyFailing_->setObjectName("OnlyFailing");
    model_ = new ThumbnailModel(form1_.store, form1_.art, this);
    view_ = new ThumbnailView(this);
    view_->setObjectName("Thumbnails");
    view_->setModel(model_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(onlyFailing_);
    layout->addWidget(view_);
    resize(5 * 170 + 40, 3 * 160 + 60);

    // The notification runs inside the change: note the level, draw after the change is done.
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, &LevelOverview::applyPendingChanges);
    subscription_ = form1_.changes.subscribe([this](int level) { noteChange(level); });

    model_->reset(editor_.levelCount());
    model_->setCurrentLevel(editor_.currentLevel());
    editor_.onCurrentLevelChanged(this, [this](int level) { model_->setCurrentLevel(level); });

    showFinalRange();
    editor_.onCurrentLevelChanged(this, [this](int) { showFinalRange(); });
    editor_.onFinalRangeChanged(this, [this] {
        showFinalRange();
        applyFilter();
    });
    connect(model_, &ThumbnailModel::finalLevelCountChanged, view_, &ThumbnailView::relayout);
    connect(model_, &ThumbnailModel::finalLevelCountChanged, this, &LevelOverview::applyFilter);
    // F2 closes the window from inside it too.
    addAction(editor_.overviewAction());
    view_->viewport()->installEventFilter(this);
    // Keys and shortcuts reach the window's widgets through the application: while the manual
    // is shown, none of them may act.
    qApp->installEventFilter(this);

    connect(onlyFailing_, &QCheckBox::toggled, this, &LevelOverview::applyFilter);
    connect(view_, &ThumbnailView::levelChosen, this, &LevelOverview::chooseLevel);
    connect(view_, &ThumbnailView::levelDropped, this, &LevelOverview::moveLevelTo);
    connect(view_, &QWidget::customContextMenuRequested, this, &LevelOverview::showContextMenu);
}

LevelOverview::~LevelOverview() {
    // A window destroyed while visible saves its place here: once this destructor is done, a hide
    // by the base class no longer reaches our hideEvent.
    if (isVisible())
        rememberGeometry();
    form1_.changes.unsubscribe(subscription_);
}

// Example: a free area of 1920 x 1080 at 0,0, an editor at 100,50 of 1000 x 800 and a wanted size
// of 890 x 540 leave 1919 - 1099 - 8 = 812 pixels on the right and 92 on the left. The window goes
// right, narrowed to 812, at x = 1108, and ends exactly at the screen's edge.
QRect LevelOverview::placeBeside(const QRect& editor, const QRect& available, const QSize& wanted) {
    const int height = std::min(wanted.height(), available.height());
    // QRect::bottom() is the last row inside, hence the + 1. The height was cut to the free area
    // first, so the upper limit of the clamp cannot lie above its lower one.
    const int top = std::clamp(editor.top(), available.top(), available.bottom() + 1 - height);
    const int right = available.right() - editor.right() - kGap;
    const int left = editor.left() - available.left() - kGap;
    if (right >= kNarrowest || left >= kNarrowest) {
        // The wider side, the right one when both hold the whole window.
        if (right >= std::min(wanted.width(), left)) {
            const int width = std::min(wanted.width(), right);
            return QRect(editor.right() + 1 + kGap, top, width, height);
        }
        // Reached when the right side holds neither the wanted width nor as much as the left. With
        // 300 on the right, 900 on the left and 890 wanted, the window goes left at full width.
        const int width = std::min(wanted.width(), left);
        return QRect(editor.left() - kGap - width, top, width, height);
    }
    // Neither side has room for one column, so try below, centred on the free area. The same least
    // measure serves as a height here.
    const int below = available.bottom() - editor.bottom() - kGap;
    const int width = std::min(wanted.width(), available.width());
    if (below >= kNarrowest)
        return QRect(available.left() + (available.width() - width) / 2, editor.bottom() + 1 + kGap,
                     width, std::min(wanted.height(), below));
    // No room anywhere: the window keeps to the right edge of the free area and may cover the
    // editor.
    return QRect(available.right() + 1 - width, top, width, height);
}

void LevelOverview::open() {
    applyPendingChanges();
    if (!placed_) {
        placed_ = true;
        if (!restoreGeometry(overviewGeometrySetting())) {
            // The editor windows have their borders already; this one will get the same.
            const QRect outerEditor = editor_.editorWindow().frameGeometry();
            const QRect client = editor_.editorWindow().geometry();
            const QMargins margins(
                client.left() - outerEditor.left(), client.top() - outerEditor.top(),
                outerEditor.right() - client.right(), outerEditor.bottom() - client.bottom());
            const QRect outer = placeBeside(form1_.frameGeometry() | outerEditor,
                                            editor_.editorWindow().screen()->availableGeometry(),
                                            size().grownBy(margins));
            move(outer.topLeft());
            resize(outer.size().shrunkBy(margins));
        }
    }
    show();
    raise();
    activateWindow();
    const QModelIndex current = model_->index(editor_.currentLevel() - 1);
    if (current.isValid()) {
        view_->setCurrentIndex(current);
        view_->scrollTo(current);
    }
    view_->setFocus();
}

void LevelOverview::rememberGeometry() {
    setOverviewGeometrySetting(saveGeometry());
}

// Escape and the menu command both close the window, which hides it, so the place is saved here
// for both.
void LevelOverview::hideEvent(QHideEvent* event) {
    rememberGeometry();
    QWidget::hideEvent(event);
}

void LevelOverview::keyPressEvent(QKeyEvent* event) {
    // A drag under way takes Escape for itself (ThumbnailView), so this one closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool LevelOverview::manualShown() const {
    return editor_.manualShown();
}

bool LevelOverview::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claimed, so that no shortcut (F2 among them) fires; the key then goes nowhere.
            if (manualShown()) {
                event->accept();
                return true;
            }
            break;
        // Swallowed key presses include Escape, so this window does not close by it while the
        // manual is shown.
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (manualShown())
                return true;
            break;
        default:
            break;
        }
    }
    // Adds the two kinds of event that the first switch lets through, mouse moves and context
    // menus, for the thumbnail area alone.
    if (watched == view_->viewport() && manualShown()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LevelOverview::showFinalRange() {
    model_->setFinalLevelCount(editor_.finalLevelCount());
}

// Runs inside the change itself, so it must not read the store or touch the model; it only notes
// the number and makes sure the timer is running.
void LevelOverview::noteChange(int level) {
    changedLevels_.push_back(level);
    if (!pending_->isActive())
        pending_->start();
}

void LevelOverview::applyPendingChanges() {
    pending_->stop();
    std::vector<int> levels;
    levels.swap(changedLevels_);
    const QSize thumbnail = model_->thumbnailSize();
    if (model_->rowCount() != editor_.levelCount()) {
        model_->reset(editor_.levelCount());
    } else {
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        model_->levelsChanged(levels);
        // A new grid changes every thumbnail's size, which the view only learns by a reset.
        if (model_->thumbnailSize() != thumbnail)
            model_->reset(editor_.levelCount());
    }
    model_->setCurrentLevel(editor_.currentLevel());
    showFinalRange();
    applyFilter();
}

// Example with a final count of 7: an empty level 9 is hidden, a level 9 with contents that fails
// stays listed, and so does a failing level 5 even if empty. With the box off every row is shown
// and no check result is asked for.
void LevelOverview::applyFilter() {
    const bool failingOnly = onlyFailing_->isChecked();
    const int last = model_->finalLevelCount();
    for (int row = 0; row < model_->rowCount(); ++row) {
        const int level = row + 1;
        // An empty level after the final levelset is no failure the designer must fix.
        view_->setRowHidden(row,
                            failingOnly && (model_->passes(level) ||
                                            (level > last && levelIsEmpty(form1_.store, level))));
    }
}

void LevelOverview::chooseLevel(int level) {
    runCommand(editor_.userDialogs(), [&] {
        if (manualShown() || level == editor_.currentLevel())
            return;
        // Exactly what the level arrows do.
        editor_.goToLevel(level);
    });
}

void LevelOverview::moveLevelTo(int from, int to) {
    runCommand(editor_.userDialogs(), [&] {
        if (manualShown() || from == to)
            return;
        editor_.edits().moveLevel(editor_.levelCount(), from, to);
        editor_.levelsMoved([&](int level) { return currentAfterMove(level, from, to); });
        finishLevelOperation(currentAfterMove(editor_.currentLevel(), from, to));
    });
}

void LevelOverview::insertEmptyLevelAt(int level) {
    runCommand(editor_.userDialogs(), [&] {
        if (manualShown())
            return;
        int count = editor_.levelCount();
        // The last level falls off the end of the set unless it is empty: the set grows
        // instead, so that no level is lost.
        if (!levelIsEmpty(form1_.store, count)) {
            if (count >= kLevelLimit) {
                editor_.userDialogs().message(kLastNotEmpty.arg(count), kTitle,
                                              MessageIcon::Warning);
                return;
            }
            const FramePause pause(*form1_.DXTimer1);
            count = editor_.edits().addAndInsertEmptyLevel(count, level, kDefaultLevelValues);
            editor_.setLevelCount(count);
        } else {
            editor_.edits().insertEmptyLevel(count, level, kDefaultLevelValues);
        }
        editor_.levelsMoved([&](int moved) { return currentAfterInsert(moved, count, level); });
        finishLevelOperation(currentAfterInsert(editor_.currentLevel(), count, level));
    });
}

void LevelOverview::addLevelAtTheEnd() {
    runCommand(editor_.userDialogs(), [&] {
        if (manualShown())
            return;
        const int count = editor_.levelCount();
        if (count >= kLevelLimit) {
            editor_.userDialogs().message(kSetIsFull.arg(count), kTitle, MessageIcon::Warning);
            return;
        }
        {
            const FramePause pause(*form1_.DXTimer1);
            editor_.setLevelCount(editor_.edits().addLevelAtEnd(count, kDefaultLevelValues));
        }
        finishLevelOperation(editor_.currentLevel());
    });
}

void LevelOverview::deleteLevelAt(int level) {
    runCommand(editor_.userDialogs(), [&] {
        if (manualShown())
            return;
        const QString name = fromAnsi(form1_.store.levelName(level));
        if (!editor_.userDialogs().confirm(kConfirmDelete.arg(level).arg(name), kTitle))
            return;
        editor_.edits().deleteLevel(editor_.levelCount(), level, kDefaultLevelValues);
        editor_.levelsMoved(
            [&](int moved) { return moved == level ? 0 : currentAfterDelete(moved, level); });
        finishLevelOperation(currentAfterDelete(editor_.currentLevel(), level));
    });
}

void LevelOverview::finishLevelOperation(int currentLevel) {
    // The editor shows the level the designer was on, wherever it went, as a level switch
    // shows it; that also disables "Undo last action", whose snapshot belongs to the cells
    // that stood at this number before. The undo history recorded the operation as a step.
    editor_.goToLevel(currentLevel);
    const QModelIndex index = model_->index(currentLevel - 1);
    if (index.isValid())
        view_->setCurrentIndex(index);
}

std::unique_ptr<QMenu> LevelOverview::contextMenuFor(int level) {
    auto menu = std::make_unique<QMenu>(this);
    // A level with conflicts of a merge: its sides first, for the whole level.
    if (level >= 1)
        editor_.addLevelMenuItems(*menu, level);
    if (level >= 1) {
        connect(menu->addAction(kInsertHere), &QAction::triggered, this,
                [this, level] { insertEmptyLevelAt(level); });
        connect(menu->addAction(kDeleteLevel), &QAction::triggered, this,
                [this, level] { deleteLevelAt(level); });
        menu->addSeparator();
    }
    connect(menu->addAction(kAddAtEnd), &QAction::triggered, this,
            &LevelOverview::addLevelAtTheEnd);
    return menu;
}

void LevelOverview::showContextMenu(const QPoint& position) {
    if (manualShown())
        return;
    // Between the thumbnails only the command for the whole set is offered.
    const QModelIndex index = view_->indexAt(position);
    // Selects the thumbnail under the pointer, so that it is plain which level the menu acts on.
    if (index.isValid())
        view_->setCurrentIndex(index);
    // The menu lives until exec() returns and is deleted at the end of this statement.
    contextMenuFor(index.isValid() ? index.row() + 1 : 0)
        ->exec(view_->viewport()->mapToGlobal(position));
}

} // namespace brakkel
