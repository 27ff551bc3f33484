/*
 * Tests the commands on the twelve extra values of a level, their caption edits and the search for
 * the largest cell value. The tests change the store or a control, emit a clicked signal directly,
 * and then compare store and widgets. A confirmation takes its answer from dialogs.confirmAnswers,
 * which must be filled before the signal.
 */
#include "EditorFixture.h"

#include <QLabel>
#include <QPushButton>

using namespace brakkel;

TEST_F(EditorTest, CaptionEditsShowTheirTextAsHint) {
    for (int k = 1; k <= 12; ++k) {
        const QString caption = QStringLiteral("Wert %1: Höhe des Gegners").arg(k);
        f2().captionEdits[k]->setText(caption);
        EXPECT_EQ(f2().captionEdits[k]->toolTip(), caption);
    }
    f2().captionEdits[2]->clear();
    EXPECT_EQ(f2().captionEdits[2]->toolTip(), "");
}

TEST_F(EditorTest, DeleteAllValuesAnsweredNoChangesNothing) {
    // A copy, so the comparison after the click covers the values of every level and not just
    // those shown.
    const auto values = store().extraValues;
    dialogs.confirmAnswers = {false};
    emit f2().Label19->clicked();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "confirm");
    EXPECT_EQ(dialogs.shown[0].text, "Zusatzinfos wirklich löschen?");
    EXPECT_EQ(store().extraValues, values);
    EXPECT_EQ(f2().valueEdit(1)->text(), "2016");
}

TEST_F(EditorTest, DeleteAllValuesAnsweredYesZeroesEveryLevel) {
    // The last value of the last level marks the far end of the range to be zeroed.
    store().extraValue(500, 12) = 5;
    store().extraValue(50, 3) = 12000;
    store().levelName(1) = "Kept";
    store().cell(1, 2, 2) = 304;
    f2().TrackBar5->setValue(7);
    dialogs.confirmAnswers = {true};
    emit f2().Label19->clicked();

    for (int level = 1; level <= 500; ++level)
        for (int k = 1; k <= 12; ++k)
            ASSERT_EQ(store().extraValue(level, k), 0) << level << "/" << k;
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(f2().valueEdit(k)->text(), "0") << k;
    EXPECT_EQ(store().levelName(1), "Kept");
    EXPECT_EQ(f2().Edit26->text(), "Kept");
    EXPECT_EQ(store().cell(1, 2, 2), 304);
    // The settings controls keep their states until the level is shown again.
    EXPECT_EQ(f2().TrackBar5->value(), 7);
    EXPECT_TRUE(dialogs.errors().isEmpty());

    // Showing a level now fails on the random donuts, which have no code any more.
    f2().UpDown6->click(UpDown::Button::Next);
    EXPECT_EQ(dialogs.errors(), QStringList{"'' ist kein gültiger Integerwert."});
}

TEST_F(EditorTest, LookForReportsTheLargestCellValue) {
    emit f2().Button9->clicked();
    EXPECT_EQ(f2().Label9->text(), "Max. ben. Wert: 0");
    // The last cell of a 30 x 24 level in level 50, so a scan that ended one column, row or level
    // early would report 304.
    store().cell(50, 29, 23) = 1007;
    store().cell(3, 0, 0) = 304;
    emit f2().Button9->clicked();
    EXPECT_EQ(f2().Label9->text(), "Max. ben. Wert: 1007");
}
