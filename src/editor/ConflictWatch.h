#pragma once

#include "compare/ConflictMarks.h"
#include "store/LevelStore.h"

#include <QFileSystemWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class TForm2;

namespace brakkel {

class LevelOverview;

// The conflicts of a merge in the editor. When a loaded work file has FILE.conflicts beside
// it (written by levelset-tool merge), the overview marks the levels with conflicts and the
// canvas marks the conflicting cells of the current level over its picture. The file is
// followed while the work file stays loaded: deleting it removes the marks, rewriting it
// reads them again. The window titles stay as they are.
class ConflictWatch : public QObject {
    Q_OBJECT
public:
    explicit ConflictWatch(TForm2& form2);

    // Follows the conflicts file of the work file just loaded from path; none there: no marks.
    void followWorkFile(const QString& path);
    const ConflictMarks& marks() const { return marks_; }

    // Marks the conflicting cells of level on a canvas picture of the store's grid.
    void paintCells(QImage& surface, const LevelStore& store, int level) const;
    // Puts the marks on the overview's thumbnails, for as long as both live.
    void attachOverview(LevelOverview& overview);

signals:
    void marksChanged();

private:
    void reread();

    TForm2& form2_;
    QString conflictsPath_;
    QFileSystemWatcher watcher_;
    ConflictMarks marks_;
    QPointer<QWidget> overviewMarks_;
};

} // namespace brakkel
