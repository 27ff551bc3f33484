#include "editor/CheckWatch.h"

#include "app/EditorSettings.h"
#include "app/Unit1.h"
#include "editor/Unit2.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTimer>

namespace brakkel {

namespace {

// Joins the rules' cells without removing repeats, so a cell listed under two rules comes twice.
std::vector<CellPlace> allCells(const LevelCheckPlaces& places) {
    std::vector<CellPlace> cells;
    cells.reserve(places.markedCells());
    for (const FailedRule& failed : places.failed)
        cells.insert(cells.end(), failed.cells.begin(), failed.cells.end());
    return cells;
}

} // namespace

CheckWatch::CheckWatch(TForm2& form2) : QObject(&form2), form2_(form2) {
    // The report runs inside the change: note it, look at the level after the change is done.
    pending_ = new QTimer(this);
    // Starting a waiting timer again only restarts it, so many reports within one turn of the
    // event loop cost one pass.
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, &CheckWatch::applyPendingChanges);
    subscription_ = form2_.Form1.changes.subscribe([this](int level) { noteChange(level); });
    // The marks of a click last as long as its report: a level switch clears both.
    connect(form2_.Memo2, &QPlainTextEdit::textChanged, this, [this] {
        if (!live_ && form2_.Memo2->document()->isEmpty())
            clear();
    });
    connect(form2_.UpDown6, &UpDown::positionChanged, this, [this] {
        if (live_)
            pending_->start();
        else
            clear();
    });
}

CheckWatch::~CheckWatch() {
    form2_.Form1.changes.unsubscribe(subscription_);
}

void CheckWatch::noteChange(int level) {
    if (level_ == 0 && !live_)
        return;
    // Live mode compares with the current level because level_ lags until the timer fires: after a
    // switch from 3 to 4, a change in 4 must count.
    if (level == kAllLevels || level == (live_ ? form2_.CurrentLevel() : level_))
        pending_->start();
}

void CheckWatch::applyPendingChanges() {
    // Also called directly, so the queued shot is cancelled lest the work run twice.
    pending_->stop();
    if (live_)
        follow();
    else if (level_ != 0)
        dropEditedCells();
}

void CheckWatch::levelChecked(int level) {
    if (live_) {
        follow();
        return;
    }
    const LevelStore& store = form2_.Form1.store;
    CheckMarksPicture picture;
    picture.cells = allCells(checkLevelPlaces(store, level));
    // Must match picture.cells index for index; dropEditedCells() compares the two lists by
    // position.
    checkedValues_.clear();
    for (const CellPlace& cell : picture.cells)
        checkedValues_.push_back(store.cell(level, cell.column, cell.row));
    show(level, std::move(picture));
}

void CheckWatch::setLive(bool on) {
    if (on == live_)
        return;
    live_ = on;
    if (overview_)
        overview_->model().setLiveCheck(on);
    if (live_)
        follow();
    else
        clear();
}

void CheckWatch::follow() {
    const LevelStore& store = form2_.Form1.store;
    const int level = form2_.CurrentLevel();
    if (level < 1 || level > store.maxLevels()) {
        clear();
        return;
    }
    const LevelCheckPlaces places = checkLevelPlaces(store, level);
    CheckMarksPicture picture;
    picture.cells = allCells(places);
    picture.summary = QString::fromStdString(levelCheckSummary(places));
    // Live marks are recomputed whole and need no old values; setLive(false) clears them before
    // dropEditedCells() could look for any.
    checkedValues_.clear();
    show(level, std::move(picture));
}

void CheckWatch::dropEditedCells() {
    const LevelStore& store = form2_.Form1.store;
    if (level_ > store.maxLevels()) {
        clear();
        return;
    }
    CheckMarksPicture picture;
    std::vector<int32_t> values;
    for (std::size_t i = 0; i < picture_.cells.size(); ++i) {
        const CellPlace cell = picture_.cells[i];
        // The bounds come first so that a cell cut off by a smaller grid is never read: with 20
        // columns, column 25 just drops out. A dropped mark stays gone even if the old value
        // returns.
        if (cell.column < store.columnCount && cell.row < store.rowCount &&
            store.cell(level_, cell.column, cell.row) == checkedValues_[i]) {
            picture.cells.push_back(cell);
            values.push_back(checkedValues_[i]);
        }
    }
    checkedValues_ = std::move(values);
    show(level_, std::move(picture));
}

void CheckWatch::clear() {
    checkedValues_.clear();
    show(0, {});
}

void CheckWatch::show(int level, CheckMarksPicture picture) {
    if (level == level_ && picture == picture_)
        return;
    const LevelStore& store = form2_.Form1.store;
    // Old bounds erase, new bounds draw, so both are added before picture_ is replaced; several
    // calls between frames accumulate.
    changedArea_ |= checkMarksBounds(store, picture_);
    changedArea_ |= checkMarksBounds(store, picture);
    level_ = level;
    picture_ = std::move(picture);
    form2_.Form1.requestFrame();
}

QRect CheckWatch::takeChangedArea() {
    // A change the canvas is about to show has its marks in the same frame.
    if (pending_->isActive())
        applyPendingChanges();
    return std::exchange(changedArea_, QRect());
}

void CheckWatch::paint(QImage& surface, int level, const QRect& clip) const {
    if (level == level_ && level_ != 0)
        paintCheckMarks(surface, form2_.Form1.store, picture_, clip);
}

void CheckWatch::attachOverview(LevelOverview& overview) {
    // setLive() reaches only an overview already attached, so a later one gets the current state
    // here.
    overview_ = &overview;
    overview.model().setLiveCheck(live_);
}

} // namespace brakkel

void TForm2::checkwhiledrawing1Click() {
    brakkel::setCheckWhileDrawingSetting(checkwhiledrawing1->isChecked());
    checkWatch->setLive(checkwhiledrawing1->isChecked());
}
