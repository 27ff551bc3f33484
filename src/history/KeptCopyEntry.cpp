// What the "Earlier work" window shows of one kept copy. Apart from the window, which sees the
// editor's own headers: the levelset comparison and the drawing tools both name a CellChange.
#include "history/EarlierWork.h"

#include "compare/LevelsetDiff.h"
#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "overview/ThumbnailCache.h"

#include <QFile>
#include <algorithm>

namespace brakkel {

namespace {

QString fromFileName(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace

EarlierWorkEntry describeKeptCopy(const KeptCopy& copy, const LevelStore& openWork,
                                  const Artwork& art) {
    EarlierWorkEntry entry;
    entry.copy = copy;
    entry.fileName = fromFileName(copy.path.filename().string());
    LevelStore store;
    try {
        const TextFile file = TextFile::read(copy.path.string());
        LineReader in(file);
        WorkFileHeaderFields fields;
        ReadWorkFileHeaderLines(in, fields);
        in.skip(kWorkFileHeaderLines - in.lineNumber());
        // A copy records its own grid; one that records none was written in the open one.
        const WorkFileGrid grid = RecordedGrid(fields).value_or(
            WorkFileGrid{openWork.columnCount, openWork.rowCount, sizeOf(openWork).levels});
        ParseWorkFileInto(in, grid.columns, grid.rows, grid.maxLevels, store);
        entry.columns = grid.columns;
        entry.rows = grid.rows;
        entry.levels = grid.maxLevels;
        const int recorded =
            copy.record.level > 0 ? copy.record.level : fields.currentLevel.value.value_or(1);
        entry.level = std::clamp(recorded, 1, entry.levels);
    } catch (const std::exception& error) {
        entry.problem = QString::fromStdString(error.what());
        return entry;
    }
    // Drawn as the open work is drawn: foreground items in its unit.
    store.foregroundUnit =
        openWork.foregroundUnit > 0 ? openWork.foregroundUnit : kDefaultForegroundUnit;
    store.cellWidth = openWork.cellWidth > 0 ? openWork.cellWidth : 15;
    store.cellHeight = openWork.cellHeight > 0 ? openWork.cellHeight : 15;
    ThumbnailCache thumbnails(store, art);
    thumbnails.setLevelCount(entry.levels);
    entry.thumbnail = thumbnails.thumbnail(entry.level);

    const LevelsetDiff diff = diffLevelsets(openWork, store);
    entry.difference = QString::fromStdString(diffStat(diff)).trimmed();
    if (entry.difference.isEmpty()) {
        entry.difference = QStringLiteral("same as the open work");
        entry.differenceSummary = entry.difference;
    } else {
        entry.differenceSummary = entry.difference.section(QLatin1Char('\n'), -1);
    }
    return entry;
}

} // namespace brakkel
