// The editor's own settings, in one place: what they are called and where they are kept.
#include "app/EditorSettings.h"

#include <QSettings>

namespace brakkel {

namespace {

QSettings editorSettings() {
    return QSettings(QStringLiteral("Brakkel"), QStringLiteral("LevelEditor"));
}

const QString kUndoHistoryKey = QStringLiteral("Options/UndoHistory");
const QString kCheckWhileDrawingKey = QStringLiteral("Options/CheckWhileDrawing");
const QString kOverviewGeometryKey = QStringLiteral("Overview/Geometry");
const QString kEarlierWorkGeometryKey = QStringLiteral("EarlierWork/Geometry");
const QString kNewLevelsetKey = QStringLiteral("NewLevelset/Size");

} // namespace

bool undoHistorySetting() {
    return editorSettings().value(kUndoHistoryKey, false).toBool();
}

void setUndoHistorySetting(bool on) {
    editorSettings().setValue(kUndoHistoryKey, on);
}

bool checkWhileDrawingSetting() {
    return editorSettings().value(kCheckWhileDrawingKey, false).toBool();
}

void setCheckWhileDrawingSetting(bool on) {
    editorSettings().setValue(kCheckWhileDrawingKey, on);
}

bool newLevelsetSetting(NewLevelsetSize& size) {
    const QList<QVariant> kept = editorSettings().value(kNewLevelsetKey).toList();
    if (kept.size() != 5)
        return false;
    size = {kept[0].toInt(), kept[1].toInt(), kept[2].toInt(), kept[3].toInt(), kept[4].toInt()};
    return true;
}

void setNewLevelsetSetting(const NewLevelsetSize& size) {
    editorSettings().setValue(kNewLevelsetKey, QList<QVariant>{size.columns, size.rows, size.levels,
                                                               size.cellWidth, size.cellHeight});
}

QByteArray overviewGeometrySetting() {
    return editorSettings().value(kOverviewGeometryKey).toByteArray();
}

void setOverviewGeometrySetting(const QByteArray& geometry) {
    editorSettings().setValue(kOverviewGeometryKey, geometry);
}

QByteArray earlierWorkGeometrySetting() {
    return editorSettings().value(kEarlierWorkGeometryKey).toByteArray();
}

void setEarlierWorkGeometrySetting(const QByteArray& geometry) {
    editorSettings().setValue(kEarlierWorkGeometryKey, geometry);
}

} // namespace brakkel
