#include "overview/LevelOverview.h"

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editing/LevelOrder.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"
#include "store/Ansi.h"

#include <QCheckBox>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace brakkel {

namespace {

const QString kTitle = QStringLiteral("Level overview");
const QString kOnlyFailing = QStringLiteral("Only failing levels");
const QString kInsertHere = QStringLiteral("Insert empty level here");
const QString kDeleteLevel = QStringLiteral("Delete level");
const QString kLastNotEmpty =
    QStringLiteral("Level %1, the last level, is not empty. Delete it or raise the number of "
                   "levels before inserting a level.");
const QString kConfirmDelete =
    QStringLiteral("Delete level %1 \"%2\"? The levels after it move down by one.");

// The settings start-up gives every level: a new empty level is an untouched one.
constexpr LevelValues kStartValues = {2016, 1008, 12000, 3008, 1524, 712,
                                      0,    507,  2410,  1000, 1301, 1001};

} // namespace

LevelOverview::LevelOverview(TForm2& form2, QWidget* parent)
    : QWidget(parent, Qt::Window), form1_(form2.Form1), form2_(form2) {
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

    model_->reset(form2_.MaxLevels());
    model_->setCurrentLevel(form2_.CurrentLevel());
    connect(form2_.UpDown6, &UpDown::positionChanged, this,
            [this](int level) { model_->setCurrentLevel(level); });

    connect(onlyFailing_, &QCheckBox::toggled, this, &LevelOverview::applyFilter);
    connect(view_, &ThumbnailView::levelChosen, this, &LevelOverview::chooseLevel);
    connect(view_, &ThumbnailView::levelDropped, this, &LevelOverview::moveLevelTo);
    connect(view_, &QWidget::customContextMenuRequested, this, &LevelOverview::showContextMenu);
}

LevelOverview::~LevelOverview() {
    form1_.changes.unsubscribe(subscription_);
}

void LevelOverview::open() {
    applyPendingChanges();
    show();
    raise();
    activateWindow();
    const QModelIndex current = model_->index(form2_.CurrentLevel() - 1);
    if (current.isValid()) {
        view_->setCurrentIndex(current);
        view_->scrollTo(current);
    }
    view_->setFocus();
}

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
    if (model_->rowCount() != form2_.MaxLevels()) {
        model_->reset(form2_.MaxLevels());
    } else {
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        model_->levelsChanged(levels);
        // A new grid changes every thumbnail's size, which the view only learns by a reset.
        if (model_->thumbnailSize() != thumbnail)
            model_->reset(form2_.MaxLevels());
    }
    model_->setCurrentLevel(form2_.CurrentLevel());
    applyFilter();
}

void LevelOverview::applyFilter() {
    const bool failingOnly = onlyFailing_->isChecked();
    for (int row = 0; row < model_->rowCount(); ++row)
        view_->setRowHidden(row, failingOnly && model_->passes(row + 1));
}

void LevelOverview::chooseLevel(int level) {
    runCommand(form2_.dialogs, [&] {
        if (level == form2_.CurrentLevel())
            return;
        // Exactly what the level arrows do: the up-down takes the position, then its handler.
        form2_.UpDown6->setPosition(level);
        form2_.UpDown6Click();
    });
}

void LevelOverview::moveLevelTo(int from, int to) {
    runCommand(form2_.dialogs, [&] {
        if (from == to)
            return;
        moveLevel(form1_.store, form2_.MaxLevels(), from, to);
        finishLevelOperation(currentAfterMove(form2_.CurrentLevel(), from, to));
    });
}

void LevelOverview::insertEmptyLevelAt(int level) {
    runCommand(form2_.dialogs, [&] {
        const int count = form2_.MaxLevels();
        if (!insertEmptyLevel(form1_.store, count, level, kStartValues)) {
            form2_.dialogs.message(kLastNotEmpty.arg(count), kTitle, MessageIcon::Warning);
            return;
        }
        finishLevelOperation(currentAfterInsert(form2_.CurrentLevel(), count, level));
    });
}

void LevelOverview::deleteLevelAt(int level) {
    runCommand(form2_.dialogs, [&] {
        const QString name = QString::fromStdString(ansiToUtf8(form1_.store.levelName(level)));
        if (!form2_.dialogs.confirm(kConfirmDelete.arg(level).arg(name), kTitle))
            return;
        deleteLevel(form1_.store, form2_.MaxLevels(), level, kStartValues);
        finishLevelOperation(currentAfterDelete(form2_.CurrentLevel(), level));
    });
}

void LevelOverview::finishLevelOperation(int currentLevel) {
    // The editor shows the level the designer was on, wherever it went, as a level switch
    // shows it; that also disables "Undo last action", whose snapshot belongs to the cells
    // that stood at this number before. Levels moved under their histories, so those go.
    form2_.ClearUndoHistory();
    form2_.UpDown6->setPosition(currentLevel);
    form2_.UpDown6Click();
    form1_.changes.allLevelsChanged();
    const QModelIndex index = model_->index(currentLevel - 1);
    if (index.isValid())
        view_->setCurrentIndex(index);
}

std::unique_ptr<QMenu> LevelOverview::contextMenuFor(int level) {
    auto menu = std::make_unique<QMenu>(this);
    connect(menu->addAction(kInsertHere), &QAction::triggered, this,
            [this, level] { insertEmptyLevelAt(level); });
    connect(menu->addAction(kDeleteLevel), &QAction::triggered, this,
            [this, level] { deleteLevelAt(level); });
    return menu;
}

void LevelOverview::showContextMenu(const QPoint& position) {
    const QModelIndex index = view_->indexAt(position);
    if (!index.isValid())
        return;
    view_->setCurrentIndex(index);
    contextMenuFor(index.row() + 1)->exec(view_->viewport()->mapToGlobal(position));
}

} // namespace brakkel
