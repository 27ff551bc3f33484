#pragma once

#include "canvas/FrameRenderer.h"
#include "editing/Painting.h"

#include <QMenu>
#include <QMetaObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QImage;
class QKeyEvent;
class QMimeData;
class QObject;
class QWidget;
class TForm1;

namespace brakkel {

class LevelsetEditor;
class LevelStore;
class UserDialogs;
struct WorkSnapshot;

// Marks drawn over the level on the canvas, kept by a watcher beside the editor window (the
// conflicts of a merge, the level check's findings).
class CanvasMarks {
public:
    virtual ~CanvasMarks() = default;
    // Draws the marks of level over the picture, within area (surface pixels) at least.
    virtual void paintMarks(QImage& surface, const LevelStore& store, int level,
                            const QRect& area) = 0;
    // Where marks came or went since the last call (surface pixels); empty: nowhere.
    virtual QRect takeChangedArea() { return {}; }
    // Whether the cell carries a mark that takes the mouse (its context menu), and that menu.
    virtual bool marksCell(int level, int column, int row) const = 0;
    virtual QString cellToolTip(int level, int column, int row) const = 0;
    virtual std::unique_ptr<QMenu> cellMenu(int level, int column, int row, QWidget* parent) = 0;
};

// What the windows around the editor window (the canvas window, the level overview, the
// list of earlier work, the recovery writer, the conflict marks) ask of it. Its controls
// stay its own: the rest of the program knows only this.
class EditorState {
public:
    virtual ~EditorState() = default;

    // The level shown (from 1) and how many the levelset holds, as the level up-downs stand.
    virtual int currentLevel() const = 0;
    virtual int levelCount() const = 0;
    // Shows another level, as a click on the level up-down does.
    virtual void goToLevel(int level) = 0;
    // The level count after an operation that grew or shrank the level field and kept every
    // level.
    virtual void setLevelCount(int count) = 0;
    // The last level the final levelset takes: the current one, when that option is on.
    virtual int finalLevelCount() const = 0;
    // Calls back, in the context's lifetime, after the current level changed or the final
    // levelset's range did.
    virtual QMetaObject::Connection onCurrentLevelChanged(QObject* context,
                                                          std::function<void(int)> callback) = 0;
    virtual QMetaObject::Connection onFinalRangeChanged(QObject* context,
                                                        std::function<void()> callback) = 0;

    // How the canvas shows a level (level left 0) and how a stroke paints.
    virtual PictureOptions pictureOptions() const = 0;
    virtual PaintOptions paintOptions() const = 0;
    virtual bool showsStatus() const = 0;

    // Nothing acts while the manual is shown.
    virtual bool manualShown() const = 0;
    virtual UserDialogs& userDialogs() = 0;

    // The edit entry point, and what follows an edit made through it: the undo items, the
    // current level's values and settings, the selection's items.
    virtual LevelsetEditor& edits() = 0;
    virtual void showUndoState() = 0;
    virtual void showLevelState() = 0;
    virtual void showSelectionState() = 0;

    // The whole work as a file would hold it, and a kept work file loaded back.
    virtual WorkSnapshot takeWorkSnapshot() const = 0;
    virtual void restoreWork(const std::string& path) = 0;
    // The work folder as the file system names it (its bytes), and whether it was there in
    // this run (set by whoever makes it again once it went away).
    virtual std::string workFolderPath() const = 0;
    virtual bool& workFolderSeenInThisRun() = 0;

    // The windows: the canvas window, the editor window (to stand beside it), their places.
    virtual TForm1& canvasWindow() = 0;
    virtual QWidget& editorWindow() = 0;
    // Fits the canvas window around the surface and places both windows. A zoom step leaves
    // other editors' windows where the last placement found them, instead of looking again.
    virtual void placeWindows() = 0;
    virtual void placeWindowsAfterZoom() = 0;
    // A key, or files dropped, on another window: taken as on the editor window.
    virtual void keyPressed(QKeyEvent* event) = 0;
    virtual bool acceptsDrop(const QMimeData* data) const = 0;
    virtual void dropFiles(const QMimeData* data) = 0;
    // The item that opens and closes the level overview, to be reached from inside it too.
    virtual QAction* overviewAction() = 0;

    // The marks over the canvas; none while their watcher is not there.
    virtual CanvasMarks* conflictMarks() = 0;
    virtual CanvasMarks* checkMarks() = 0;
    // The levels moved (a drag, an insert or a delete in the overview): the conflict marks
    // follow their levels. And the items a level's conflicts add to the overview's menu.
    virtual void levelsMoved(const std::function<int(int)>& newLevel) = 0;
    virtual void addLevelMenuItems(QMenu& menu, int level) = 0;
};

} // namespace brakkel
