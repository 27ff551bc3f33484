#pragma once

#include "app/EditorState.h"
#include "canvas/CheckMarks.h"
#include "final/CheckPlaces.h"
#include "store/LevelsetChanges.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QTimer;
class TForm2;

namespace brakkel {

class LevelOverview;

// Where the level check points on the canvas. After "Check this level" the cells behind each
// failed rule are framed over the level's picture until the report goes (the next check, a
// level switch); a marked cell that is edited since loses its frame. With "Check while
// drawing" on, the marks and a one-line summary follow every change of the current level
// instead, and the report in the editor window stays as the last click left it.
class CheckWatch : public QObject, public CanvasMarks {
    Q_OBJECT
public:
    explicit CheckWatch(TForm2& form2);
    ~CheckWatch() override;

    // "Check this level" has just reported on level: its marks replace any others.
    void levelChecked(int level);
    // "Check while drawing".
    void setLive(bool on);
    bool live() const { return live_; }

    // The level the marks belong to (0: none) and what the canvas shows of them.
    int level() const { return level_; }
    const CheckMarksPicture& picture() const { return picture_; }
    // Works off the changes reported since the last time now, rather than at the next turn
    // of the event loop.
    void applyPendingChanges();

    // The frame's part: the picture's area the marks covered or cover since the last frame,
    // which it draws again, and the marks over the level's picture inside clip.
    QRect takeChangedArea() override;
    void paint(QImage& surface, int level, const QRect& clip) const;
    void paintMarks(QImage& surface, const LevelStore&, int level, const QRect& clip) override {
        paint(surface, level, clip);
    }
    // Its marks take no mouse: the check's findings are read from the report.
    bool marksCell(int, int, int) const override { return false; }
    QString cellToolTip(int, int, int) const override { return {}; }
    std::unique_ptr<QMenu> cellMenu(int, int, int, QWidget*) override { return nullptr; }

    // Tells the overview whether its current level's tooltip carries the summary.
    void attachOverview(LevelOverview& overview);

private:
    void noteChange(int level);
    void clear();
    void follow();          // live: the check of the current level, afresh
    void dropEditedCells(); // after a click: marks of cells that changed since go
    void show(int level, CheckMarksPicture picture);

    TForm2& form2_;
    LevelsetChanges::Subscription subscription_;
    QTimer* pending_;
    bool live_ = false;
    int level_ = 0;
    CheckMarksPicture picture_;
    std::vector<int32_t> checkedValues_; // the marked cells' values when checked, by cell
    QRect changedArea_;
    QPointer<LevelOverview> overview_;
};

} // namespace brakkel
