#pragma once

#include "app/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace brakkel {

// The window of a LevelsetSizeDialog: a number box for each size, and for a resize the choice
// where columns and rows come and go and how many cells with items the sizes would cut.
class LevelsetSizeWindow : public QDialog {
    Q_OBJECT
public:
    LevelsetSizeWindow(const LevelsetSizeDialog& dialog, QWidget* parent = nullptr);

    // The sizes as the window shows them.
    LevelsetSizeDialog chosen() const;

    QSpinBox* columns;
    QSpinBox* rows;
    QSpinBox* levels;
    QSpinBox* cellWidth = nullptr; // a new levelset only
    QSpinBox* cellHeight = nullptr;
    QCheckBox* aroundMiddle = nullptr; // a resize only
    QLabel* cutCells = nullptr;        // a resize only

private:
    void showCutCells();
    LevelsetSizeDialog dialog_;
};

} // namespace brakkel
