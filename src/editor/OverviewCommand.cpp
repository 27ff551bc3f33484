// "Level overview" in the Options menu and F2: opens the overview, or closes it when open.
#include "editor/CheckWatch.h"
#include "editor/ConflictWatch.h"
#include "editor/Unit2.h"
#include "overview/LevelOverview.h"

void TForm2::LevelOverview1Click() {
    // Created on first use, so that an editor that never opens it draws no thumbnails.
    if (levelOverview && levelOverview->isVisible()) {
        levelOverview->close();
        return;
    }
    if (!levelOverview) {
        levelOverview = new brakkel::LevelOverview(*this, this);
        if (conflictWatch)
            conflictWatch->attachOverview(*levelOverview);
        if (checkWatch)
            checkWatch->attachOverview(*levelOverview);
    }
    levelOverview->open();
}
