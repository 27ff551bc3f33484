#pragma once

#include "store/LevelsetChanges.h"

#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QMenu;
class QTimer;
class TForm1;

namespace brakkel {

class EditorState;
class ThumbnailModel;
class ThumbnailView;

// The level overview: every level of the set as a thumbnail with its check state, beside the
// two editor windows. It follows the levelset through the one change notification of the
// canvas window and acts on it through the editor's state and its edit entry point. A tool window:
// Escape closes it, F2 opens and closes it, and it keeps its place and size between runs in the
// editor's settings.
class LevelOverview : public QWidget {
    Q_OBJECT
public:
    explicit LevelOverview(EditorState& editor, QWidget* parent = nullptr);
    ~LevelOverview() override;

    // Shows the window (again) with the current level selected and in view. The first time,
    // where the designer left it, or else beside the editor windows.
    void open();
    // Where the window goes when no place is remembered: beside the editor windows (their
    // frames) on the screen's free area, right, left or below them, without covering them;
    // over their right side only when no side has room. In frame coordinates.
    static QRect placeBeside(const QRect& editor, const QRect& available, const QSize& wanted);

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
    void addLevelAtTheEnd();
    // The context menu of a thumbnail ("Insert empty level here", "Delete level", "Add a
    // level at the end"); for level 0, between the thumbnails, only the last one.
    std::unique_ptr<QMenu> contextMenuFor(int level);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // While the editor shows its manual no command runs, here as in the editor windows.
    bool manualShown() const;
    void showFinalRange();
    void rememberGeometry();
    void noteChange(int level);
    void applyFilter();
    // Every level operation of the overview ends here, after the store was reordered.
    void finishLevelOperation(int currentLevel);
    void showContextMenu(const QPoint& position);

    TForm1& form1_;
    EditorState& editor_;
    ThumbnailModel* model_;
    ThumbnailView* view_;
    QCheckBox* onlyFailing_;
    QTimer* pending_;
    bool placed_ = false;
    std::vector<int> changedLevels_;
    LevelsetChanges::Subscription subscription_;
};

} // namespace brakkel
