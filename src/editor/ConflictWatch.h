#pragma once

#include "compare/ConflictMarks.h"
#include "store/LevelStore.h"

#include <QFileSystemWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class TForm2;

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
class ConflictWatch : public QObject {
    Q_OBJECT
public:
    explicit ConflictWatch(TForm2& form2);
    ~ConflictWatch() override;

    // Follows the conflicts file of the work file just loaded from path; none there: no marks.
    void followWorkFile(const QString& path);
    const ConflictMarks& marks() const { return marks_; }
    // Whether a read of the file is under way; its marks come when it ends.
    bool reading() const;

    // Marks the conflicting cells of level on a canvas picture of the store's grid.
    void paintCells(QImage& surface, const LevelStore& store, int level) const;
    // Puts the marks on the overview's thumbnails, for as long as both live.
    void attachOverview(LevelOverview& overview);

signals:
    void marksChanged();

private:
    struct Reading;
    void reread();
    void readEnded(const std::shared_ptr<Reading>& reading, ConflictMarks marks, bool found);

    TForm2& form2_;
    QString conflictsPath_;
    QFileSystemWatcher watcher_;
    ConflictMarks marks_;
    QPointer<QWidget> overviewMarks_;
    std::shared_ptr<Reading> reading_; // the newest read; earlier ones are cancelled
};

} // namespace brakkel
