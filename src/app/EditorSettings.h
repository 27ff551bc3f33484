#pragma once

#include <QByteArray>

// The editor's own settings, kept between runs apart from the work files: only the choices
// that belong to the designer rather than to a levelset.
namespace brakkel {

bool undoHistorySetting(); // off until the designer turns it on
void setUndoHistorySetting(bool on);

bool checkWhileDrawingSetting(); // off until the designer turns it on
void setCheckWhileDrawingSetting(bool on);

// The sizes "New levelset…" offered last: columns, rows, levels, cell width and height. None
// until a new levelset was first made.
struct NewLevelsetSize {
    int columns = 0;
    int rows = 0;
    int levels = 0;
    int cellWidth = 0;
    int cellHeight = 0;
};
bool newLevelsetSetting(NewLevelsetSize& size);
void setNewLevelsetSetting(const NewLevelsetSize& size);

// Where the level overview stood and how large it was (QWidget::saveGeometry); empty until
// it was first closed.
QByteArray overviewGeometrySetting();
void setOverviewGeometrySetting(const QByteArray& geometry);

// The same for the "Earlier work" window.
QByteArray earlierWorkGeometrySetting();
void setEarlierWorkGeometrySetting(const QByteArray& geometry);

} // namespace brakkel
