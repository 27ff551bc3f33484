// The current level's name and twelve values, as the editor window shows and stores them.
#include "app/Unit1.h"
#include "app/Unit2.h"

#include "store/Ansi.h"
#include "store/Convert.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QScopedValueRollback>
#include <QStyle>

using namespace brakkel;

namespace {

// Names longer than the game shows turn the edit red.
constexpr int kNameWarningLength = 20;

void colourLevelName(QLineEdit* edit, std::size_t length) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, length > kNameWarningLength
                                         ? QColor(255, 0, 0)
                                         : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(palette);
}

} // namespace

void TForm2::Edit2Change(QObject* sender) {
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (!edit || showingLevelValues_)
        return;
    const int k = tagOf(edit);
    const int32_t value = strToInt(edit->text().toStdString());
    if (!CheckBox20->isChecked()) {
        Form1.store.extraValue(CurrentLevel(), k) = value;
        return;
    }
    // From the current level through the last possible one, not just MaxLevels.
    for (int level = CurrentLevel(); level <= UpDown7->maximum(); ++level)
        Form1.store.extraValue(level, k) = value;
}

void TForm2::Edit26Change() {
    std::string& name = Form1.store.levelName(CurrentLevel());
    if (!showingLevelValues_)
        name = utf8ToAnsi(Edit26->text().toStdString());
    colourLevelName(Edit26, name.size());
}

void TForm2::ShowLevelValues() {
    const QScopedValueRollback<bool> guard(showingLevelValues_, true);
    for (int k = 1; k <= 12; ++k)
        valueEdits[k]->setText(QString::number(Form1.store.extraValue(CurrentLevel(), k)));
    const std::string& name = Form1.store.levelName(CurrentLevel());
    Edit26->setText(QString::fromStdString(ansiToUtf8(name)));
    colourLevelName(Edit26, name.size());
}
