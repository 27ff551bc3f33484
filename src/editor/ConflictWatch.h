#pragma once

#include "app/EditorState.h"
#include "compare/ConflictChoice.h"
#include "compare/ConflictMarks.h"
#include "store/LevelStore.h"

#include <QFileSystemWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QMenu;

namespace brakkel {

class LevelOverview;

// The conflicts of a merge in the editor. When a loaded work file has FILE.conflicts beside
// it (written by levelset-tool merge), the overview marks the levels with conflicts and the
// canvas marks the conflicting cells of the current level over its picture. The file is
// followed while the work file stays loaded: deleting it removes the marks, rewriting it
// reads them again. The window titles stay as they are.
//
// The file comes with a repository and may be anything: it is read on a thread of its own,
// never on the user-interface thread, only when it is a regular file (a FIFO or a link to a
// device is passed over unopened) and only up to kLargestConflictsFile bytes (a larger one
// gives no marks). Only the marks are kept, not the text.
//
// The designer resolves the conflicts here: a marked cell's and level's tooltips name base,
// ours and theirs; "Take ours", "Take theirs" and "Take base" (the canvas's context menu on a
// marked cell, the overview's on a marked level, "... for all" in the Edit menu) write that
// side as one undo step, and the marks of what was taken go. Undo brings them back. Once
// none is left, the next save of the work file removes the conflicts file and says how to
// tell git.
class ConflictWatch : public QObject, public CanvasMarks {
    Q_OBJECT
public:
    ConflictWatch(EditorState& editor, QObject* parent);
    ~ConflictWatch() override;

    // Follows the conflicts file of the work file just loaded from path; none there: no marks.
    void followWorkFile(const QString& path);
    // The conflicts not yet resolved.
    const ConflictMarks& marks() const { return marks_; }
    // Whether a read of the file is under way; its marks come when it ends.
    bool reading() const;

    // Marks the conflicting cells of level on a canvas picture of the store's grid.
    void paintCells(QImage& surface, const LevelStore& store, int level) const;
    void paintMarks(QImage& surface, const LevelStore& store, int level, const QRect&) override {
        paintCells(surface, store, level);
    }
    bool marksCell(int level, int column, int row) const override {
        return marks_.cell(level, column, row) != nullptr;
    }
    // Puts the marks on the overview's thumbnails, for as long as both live.
    void attachOverview(LevelOverview& overview);

    // The tooltip of a cell of the level; empty for a cell without a conflict.
    QString cellToolTip(int level, int column, int row) const override;
    // The lines a level's tooltip ends with; none for a level without conflicts.
    QStringList levelToolTip(int level) const;

    // Takes a side for the chosen conflicts as one undo step; the marks of those it
    // resolves go.
    void take(const ConflictMarks& chosen, ConflictSide side);
    void takeForAll(ConflictSide side) { take(marks_, side); }
    // "Take ours", "Take theirs" and "Take base" for a marked cell or level; none for a place
    // without a conflict.
    std::unique_ptr<QMenu> cellMenu(int level, int column, int row, QWidget* parent) override;
    void addLevelItems(QMenu& menu, int level);
    // After an undo or redo: when it took back a choice, that choice's marks come back; when
    // it took the choice again, they go again.
    void undoDone();
    // The levels moved (a drag, an insert or a delete in the overview, or its undo): the
    // marks follow their levels.
    void levelsMoved(const std::function<int(int)>& newLevel);
    // Goes to the next conflict: its level, and its cell in view as the cursor cell.
    void goToNextConflict();
    // After the levelset was saved at path: when that is the work file whose conflicts are
    // followed and none is left, the conflicts file goes (only a regular file; a link is
    // left alone) and the designer is told how to mark the file resolved.
    void levelsetSaved(const QString& path);
    // "All conflicts resolved. Mark the file resolved with: git add levels.LED", with the
    // file's name as a shell takes it (quoted when it holds more than plain characters).
    static QString resolvedNotice(const QString& fileName);

signals:
    void marksChanged();

private:
    struct Reading;
    void reread();
    void readEnded(const std::shared_ptr<Reading>& reading, ConflictMarks marks, bool found);

    EditorState& editor_;
    QString conflictsPath_;
    QFileSystemWatcher watcher_;
    void addTakeItems(QMenu& menu, const std::function<ConflictMarks()>& chosen);

    QString workFilePath_;
    ConflictMarks marks_;     // the conflicts not yet resolved
    ConflictMarks fileMarks_; // all that the file holds, as last read
    // The choices undo may still take back, by their step number in the editor.
    std::map<uint64_t, ConflictMarks> taken_;
    std::optional<ConflictPlace> lastPlace_; // where "Next conflict" went last
    QPointer<QWidget> overviewMarks_;
    std::shared_ptr<Reading> reading_; // the newest read; earlier ones are cancelled
};

} // namespace brakkel
