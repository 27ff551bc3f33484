#pragma once

#include "store/LevelsetChanges.h"

#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QMenu;
class QTimer;
class TForm1;
class TForm2;

namespace brakkel {

class ThumbnailModel;
class ThumbnailView;

// The level overview: every level of the set as a thumbnail with its check state, beside the
// two editor windows. It follows the levelset through the one change notification of the
// canvas window and acts on it through the editor window's controls and the core's level
// order functions.
class LevelOverview : public QWidget {
    Q_OBJECT
public:
    LevelOverview(TForm2& form2, QWidget* parent = nullptr);
    ~LevelOverview() override;

    // Shows the window (again) with the current level selected and in view.
    void open();

    ThumbnailModel& model() { return *model_; }
    ThumbnailView* view() const { return view_; }
    QCheckBox* onlyFailing() const { return onlyFailing_; }

    // Redraws what changed since the last time now rather than at the next turn of the loop.
    void applyPendingChanges();

    // The commands of the window; each runs like a menu command of the editor.
    void chooseLevel(int level);
    void moveLevelTo(int from, int to);
    void insertEmptyLevelAt(int level);
    void deleteLevelAt(int level);
    // The context menu of a thumbnail ("Insert empty level here", "Delete level").
    std::unique_ptr<QMenu> contextMenuFor(int level);

private:
    void noteChange(int level);
    void applyFilter();
    // Every level operation of the overview ends here, after the store was reordered.
    void finishLevelOperation(int currentLevel);
    void showContextMenu(const QPoint& position);

    TForm1& form1_;
    TForm2& form2_;
    ThumbnailModel* model_;
    ThumbnailView* view_;
    QCheckBox* onlyFailing_;
    QTimer* pending_;
    std::vector<int> changedLevels_;
    LevelsetChanges::Subscription subscription_;
};

} // namespace brakkel
