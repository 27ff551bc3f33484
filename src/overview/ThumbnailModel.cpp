/*
 * Serves levels as rows of a flat list from a cache that draws and checks a stale level only when
 * asked for it, so the cost of a change falls on the data() call that follows. Changes travel the
 * other way: the cache or a field is updated first and dataChanged for the rows concerned comes
 * after, so that a slot asking at once already gets the new state. Levels count from 1 and rows
 * from 0, hence the shift by one wherever the two meet.
 */
#include "overview/ThumbnailModel.h"

#include "canvas/CoreText.h"

#include <QStringList>
#include <algorithm>

namespace brakkel {

ThumbnailModel::ThumbnailModel(const LevelStore& store, const Artwork& art, QObject* parent)
    : QAbstractListModel(parent), store_(store), cache_(store, art) {}

int ThumbnailModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a level, and levels have no children.
    return parent.isValid() ? 0 : cache_.levelCount();
}

Qt::ItemFlags ThumbnailModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool ThumbnailModel::passes(int level) const {
    return cache_.check(level).passes();
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= cache_.levelCount())
        return {};
    const int level = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1 %2").arg(level).arg(fromAnsi(store_.levelName(level)));
    case Qt::DecorationRole:
        return cache_.thumbnail(level);
    case Qt::ToolTipRole: {
        const LevelCheckPlaces& places = cache_.checkPlaces(level);
        QStringList lines;
        if (places.passes()) {
            lines << QStringLiteral("Level %1: ok").arg(level);
        } else {
            lines << QStringLiteral("Level %1 fails:").arg(level);
            for (LevelRule rule : places.result.failed)
                lines << fromAnsi(levelRuleLine(rule)).trimmed();
        }
        // Added even when the level passes, but for the current level alone.
        if (live_ && level == current_)
            lines << QStringLiteral("While drawing: %1")
                         .arg(QString::fromStdString(levelCheckSummary(places)));
        if (toolTipLines_)
            lines << toolTipLines_(level);
        return lines.join('\n');
    }
    case LevelRole:
        return level;
    case PassesRole:
        return cache_.check(level).passes();
    case CurrentRole:
        return level == current_;
    case InFinalRole:
        return level <= final_;
    default:
        return {};
    }
}

std::vector<CellPlace> ThumbnailModel::markedCells(int level) const {
    std::vector<CellPlace> cells;
    if (level < 1 || level > cache_.levelCount())
        return cells;
    // Joined rule by rule, so a cell behind two failed rules comes twice.
    for (const FailedRule& failed : cache_.checkPlaces(level).failed)
        cells.insert(cells.end(), failed.cells.begin(), failed.cells.end());
    return cells;
}

void ThumbnailModel::setLiveCheck(bool on) {
    if (on == live_)
        return;
    live_ = on;
    if (current_ >= 1 && current_ <= cache_.levelCount())
        emit dataChanged(index(current_ - 1), index(current_ - 1), {Qt::ToolTipRole});
}

void ThumbnailModel::reset(int levelCount) {
    beginResetModel();
    cache_.setLevelCount(levelCount);
    endResetModel();
}

void ThumbnailModel::levelsChanged(const std::vector<int>& levels) {
    // Every level is marked before the first signal, and also while the list is empty.
    for (int level : levels)
        cache_.markChanged(level);
    if (cache_.levelCount() == 0)
        return;
    // One kAllLevels anywhere in the list replaces the single signals by one over all rows.
    for (int level : levels) {
        if (level == kAllLevels) {
            emit dataChanged(index(0), index(cache_.levelCount() - 1));
            return;
        }
    }
    for (int level : levels)
        if (level >= 1 && level <= cache_.levelCount())
            emit dataChanged(index(level - 1), index(level - 1));
}

void ThumbnailModel::setCurrentLevel(int level) {
    const int before = current_;
    current_ = level;
    // The old row has to redraw too, or it would keep the frame of the current level.
    for (int changed : {before, level})
        if (changed >= 1 && changed <= cache_.levelCount())
            emit dataChanged(index(changed - 1), index(changed - 1), {CurrentRole});
}

} // namespace brakkel

namespace brakkel {

void ThumbnailModel::setToolTipLines(std::function<QStringList(int level)> lines) {
    toolTipLines_ = std::move(lines);
    toolTipLinesChanged();
}

void ThumbnailModel::toolTipLinesChanged() {
    if (cache_.levelCount() > 0)
        emit dataChanged(index(0), index(cache_.levelCount() - 1), {Qt::ToolTipRole});
}

void ThumbnailModel::setFinalLevelCount(int count) {
    const int before = final_;
    if (count == before)
        return;
    final_ = count;
    // Only levels between the two counts switch sides: from 5 to 8 with 10 levels these are 6 to
    // 8, rows 5 to 7. With both counts past the last level, first exceeds last and no row changes.
    const int first = std::max(1, std::min(before, count) + 1);
    const int last = std::min(cache_.levelCount(), std::max(before, count));
    if (first <= last)
        emit dataChanged(index(first - 1), index(last - 1), {InFinalRole});
    emit finalLevelCountChanged();
}

} // namespace brakkel
