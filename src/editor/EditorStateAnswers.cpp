// The editor window's answers to the other windows: its controls read and set on their behalf.
#include "editor/CheckWatch.h"
#include "editor/ConflictWatch.h"
#include "editor/Unit2.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace brakkel;

void TForm2::goToLevel(int level) {
    // Exactly what the level arrows do: the up-down takes the position, then its handler.
    UpDown6->setPosition(level);
    UpDown6Click();
}

int TForm2::finalLevelCount() const {
    return CheckBox21->isChecked() ? CurrentLevel() : MaxLevels();
}

QMetaObject::Connection TForm2::onCurrentLevelChanged(QObject* context,
                                                      std::function<void(int)> callback) {
    return connect(UpDown6, &UpDown::positionChanged, context, std::move(callback));
}

QMetaObject::Connection TForm2::onFinalRangeChanged(QObject* context,
                                                    std::function<void()> callback) {
    return connect(CheckBox21, &QCheckBox::toggled, context,
                   [callback = std::move(callback)](bool) { callback(); });
}

PictureOptions TForm2::pictureOptions() const {
    PictureOptions options;
    options.showBackGraphics = CheckBox3->isChecked();
    options.showFrontGraphics = CheckBox6->isChecked();
    options.smallGrid = RadioButton2->isChecked();
    options.bigGrid = RadioButton3->isChecked();
    options.cellNumbers = CheckBox1->isChecked();
    options.numbersForZero = CheckBox5->isChecked();
    return options;
}

PaintOptions TForm2::paintOptions() const {
    PaintOptions options;
    options.showBackGraphics = CheckBox3->isChecked();
    options.showFrontGraphics = CheckBox6->isChecked();
    options.keepForeground = CheckBox4->isChecked();
    return options;
}

bool TForm2::showsStatus() const {
    return showstatus1->isChecked();
}

bool TForm2::manualShown() const {
    return !Memo1->isHidden();
}

void TForm2::showLevelState() {
    ShowLevelValues();
    ShowLevelSettings();
}

CanvasMarks* TForm2::conflictMarks() {
    return conflictWatch;
}

CanvasMarks* TForm2::checkMarks() {
    return checkWatch;
}

void TForm2::levelsMoved(const std::function<int(int)>& newLevel) {
    if (conflictWatch)
        conflictWatch->levelsMoved(newLevel);
}

void TForm2::addLevelMenuItems(QMenu& menu, int level) {
    if (conflictWatch)
        conflictWatch->addLevelItems(menu, level);
}
