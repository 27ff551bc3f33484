// The current level, the level count, and the current level's name and twelve values as the
// editor window shows and stores them. A settings control never stores a value itself: it
// writes the value's code into a value edit, and the value edit stores its number.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include "app/FramePause.h"
#include "editor/Caption.h"
#include "editor/LevelNameValidator.h"
#include "store/Convert.h"
#include "store/SettingCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStyle>

using namespace brakkel;

namespace {

// Names longer than the game shows turn the edit red, whatever the final levelset's
// name length is.
constexpr int kNameWarningLength = 20;

int readInt(const QString& text) {
    return strToInt(text.toStdString());
}

void colourLevelName(QLineEdit* edit, std::size_t length) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, length > kNameWarningLength
                                         ? QColor(255, 0, 0)
                                         : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(palette);
}

} // namespace

QValidator::State LevelNameValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QChar ch = input.at(i);
        if (ch == QChar('\r') || ch == QChar('\n') || ch == QChar(26)) {
            if (i < pos)
                --newPos;
            continue;
        }
        kept += ch;
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}

void TForm2::Edit2Change(QObject* sender) {
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (!edit || showingLevelValues_)
        return;
    const int k = tagOf(edit);
    const int32_t value = strToInt(edit->text().toStdString());
    // With CheckBox20, from the current level through the last possible one, not just
    // MaxLevels.
    editor.setValue(CurrentLevel(), CheckBox20->isChecked() ? UpDown7->maximum() : CurrentLevel(),
                    k, value);
}

void TForm2::Edit26Change() {
    if (!showingLevelValues_)
        editor.setLevelName(CurrentLevel(), toAnsi(Edit26->text()));
    colourLevelName(Edit26, Form1.store.levelName(CurrentLevel()).size());
}

void TForm2::ShowLevelValues() {
    const QScopedValueRollback<bool> guard(showingLevelValues_, true);
    for (int k = 1; k <= 12; ++k)
        valueEdits[k]->setText(QString::number(Form1.store.extraValue(CurrentLevel(), k)));
    const std::string& name = Form1.store.levelName(CurrentLevel());
    Edit26->setText(fromAnsi(name));
    colourLevelName(Edit26, name.size());
}

void TForm2::ShowLevelSettings() {
    // The controls follow the value edits; their handlers must not write the codes back,
    // which would turn a value without a code (1000 as value 5) into one.
    const QScopedValueRollback<bool> guard(showingLevelSettings_, true);
    Form1.repaint();

    CheckBox25->setChecked(valueEdit(11)->text() == fromCore(kPreviewOn));

    const QString speed = valueEdit(5)->text();
    for (int position = kSpeeds.first; position <= kSpeeds.last; ++position)
        if (speed == fromCore(speedCode(position).value5))
            TrackBar1->setValue(position);

    const QString view = valueEdit(3)->text();
    CheckBox22->setChecked(view.size() > 0 && view.at(0) == QLatin1Char(kYes));
    CheckBox23->setChecked(view.size() > 1 && view.at(1) == QLatin1Char(kYes));
    // A character beyond Latin-1 reads as 0, which stands for no view.
    if (const int fieldOfView = view.size() > 2 ? fieldOfViewOfDigit(view.at(2).toLatin1()) : 0)
        TrackBar2->setValue(fieldOfView);

    // A text without a number here fails the whole show; the steps above stay done. The
    // track bars clamp what they get, so music 0 shows as 1.
    TrackBar3->setValue(readInt(valueEdit(7)->text()));
    const QString stoneSet = valueEdit(12)->text();
    TrackBar4->setValue(readInt(stoneSet.left(stoneSet.size() == 5 ? 2 : 1))); // "10001", "3001"
    TrackBar5->setValue(readInt(valueEdit(10)->text().mid(2, 2)));
}

void TForm2::UpDown6Click() {
    {
        const FramePause pause(*Form1.DXTimer1);
        setCaption(Label17, QStringLiteral("Level No: %1").arg(CurrentLevel()));
        ShowLevelValues();
        // The snapshot belongs to the level left behind; every level keeps its own steps.
        editor.levelLeft();
        ShowUndoState();
    }
    Memo2->clear();
    ShowLevelSettings();
    RestKeyboardFocus();
}

void TForm2::UpDown7Click() {
    bool levelMoved = false;
    {
        const FramePause pause(*Form1.DXTimer1);
        const int maxLevels = MaxLevels();
        UpDown6->setMaximum(maxLevels);
        // The level field is about to hold only maxLevels levels: a current level beyond them
        // becomes the last one, before anything addresses the field.
        if (CurrentLevel() > maxLevels) {
            UpDown6->setPosition(maxLevels);
            levelMoved = true;
        }
        setCaption(Label18, QStringLiteral("Max: %1").arg(maxLevels));
        setCaption(Label17, QStringLiteral("Level No: %1").arg(CurrentLevel()));
        ResizeLevelArrays();
        ShowLevelValues();
        UpDown6->setEnabled(maxLevels != 1);
    }
    // Another level is now the current one: show all of it, as a level switch does, or the
    // settings controls of the old level would rebuild the new level's values at their
    // next change.
    if (levelMoved) {
        Memo2->clear();
        ShowLevelSettings();
    }
}

void TForm2::SetLevelCount(int maxLevels) {
    UpDown7->setPosition(maxLevels);
    UpDown6->setMaximum(maxLevels);
    setCaption(Label18, QStringLiteral("Max: %1").arg(maxLevels));
    UpDown6->setEnabled(maxLevels != 1);
}

void TForm2::RestKeyboardFocus() {
    // A slider or check box with the focus takes the arrow and page keys a designer tries in
    // order to change the level, and changes the level's values unseen.
    Memo2->setFocus(Qt::OtherFocusReason);
}

void TForm2::TrackBar1Change() {
    if (showingLevelSettings_)
        return;
    const int position = TrackBar1->value();
    if (!kSpeeds.contains(position))
        return;
    valueEdit(5)->setText(fromCore(speedCode(position).value5));
    valueEdit(6)->setText(fromCore(speedCode(position).value6));
}

void TForm2::CheckBox22Click() {
    if (showingLevelSettings_)
        return;
    valueEdit(3)->setText(fromCore(
        fieldOfViewCode(CheckBox22->isChecked(), CheckBox23->isChecked(), TrackBar2->value())));
}

void TForm2::TrackBar3Change() {
    if (showingLevelSettings_)
        return;
    valueEdit(7)->setText(fromCore(musicCode(TrackBar3->value())));
}

void TForm2::TrackBar4Change() {
    if (showingLevelSettings_)
        return;
    valueEdit(12)->setText(fromCore(stoneSetCode(TrackBar4->value())));
}

void TForm2::TrackBar5Change() {
    const int count = TrackBar5->value();
    setCaption(Label26, settingLabel(settingNames::kRandomDonuts, count));
    if (showingLevelSettings_)
        return;
    valueEdit(10)->setText(fromCore(randomDonutsCode(count)));
}

void TForm2::CheckBox25Click() {
    if (showingLevelSettings_)
        return;
    valueEdit(11)->setText(fromCore(CheckBox25->isChecked() ? kPreviewOn : kPreviewOff));
}

void TForm2::CheckBox24Click() {
    // The frame draws the grid of the checked radio button; the big grid is never chosen here.
    if (CheckBox24->isChecked())
        RadioButton2->setChecked(true);
    else
        RadioButton1->setChecked(true);
}

void TForm2::tbDustSpeedChange() {
    setCaption(Label14, QStringLiteral("Anzahl der Zeichen (nur für finales Levelset): %1")
                            .arg(tbDustSpeed->value()));
}
