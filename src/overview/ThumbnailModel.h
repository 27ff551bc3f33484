#pragma once

#include "overview/ThumbnailCache.h"

#include <QAbstractListModel>
#include <QStringList>
#include <functional>

namespace brakkel {

// Levels 1..MaxLevels as rows of a list: number and name as text, the thumbnail as picture,
// the failed rules as tooltip. A failing level's thumbnail frames the cells behind its
// failed rules. Row r is level r + 1. The final levelset holds levels
// 1..finalLevelCount(); the levels after it are drawn apart.
class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LevelRole = Qt::UserRole + 1, PassesRole, CurrentRole, InFinalRole };

    ThumbnailModel(const LevelStore& store, const Artwork& art, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A new level count or grid starts the list afresh.
    void reset(int levelCount);
    // The levels changed (kAllLevels for all); their rows are told to redraw.
    void levelsChanged(const std::vector<int>& levels);
    void setCurrentLevel(int level);
    int currentLevel() const { return current_; }
    // The last level the final levelset holds: the current one, or every level when the
    // final levelset is written whole.
    void setFinalLevelCount(int count);
    int finalLevelCount() const { return final_; }

    bool passes(int level) const;
    // The cells behind the level's failed rules, which its thumbnail frames.
    std::vector<CellPlace> markedCells(int level) const;
    int cellSize() const { return cache_.cellSize(); }
    // "Check while drawing": the current level's tooltip ends with the check's summary.
    void setLiveCheck(bool on);
    bool liveCheck() const { return live_; }
    QSize thumbnailSize() const { return cache_.thumbnailSize(); }
    // Lines that end a level's tooltip (the conflicts of a merge); every row's tooltip is
    // told to change.
    void setToolTipLines(std::function<QStringList(int level)> lines);
    void toolTipLinesChanged();
    ThumbnailCache& cache() { return cache_; }

signals:
    void finalLevelCountChanged();

private:
    const LevelStore& store_;
    // Drawn on demand inside data(), which Qt declares const.
    mutable ThumbnailCache cache_;
    int current_ = 0;
    int final_ = kLevelLimit;
    bool live_ = false;
    std::function<QStringList(int level)> toolTipLines_;
};

} // namespace brakkel
