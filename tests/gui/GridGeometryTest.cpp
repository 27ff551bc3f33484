/*
 * Drives the grid controls of the editor window and checks what follows in the store and on the
 * canvas. A new column or row count empties the cells of every level and takes undo with it, while
 * a new cell size rescales the canvas and leaves the cells alone. The expected sizes start from 30
 * x 24 cells of 15 pixels, and the canvas window is 16 pixels wider and 25 pixels higher than its
 * surface.
 */
#include "EditorFixture.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

using namespace brakkel;

namespace {
// Scans the raw storage, which holds the cells of every level, so a leftover in a level that is
// not shown is found too.
bool allCellsEmpty(const LevelStore& store) {
    const auto& cells = store.levelField.raw();
    return std::all_of(cells.begin(), cells.end(), [](int32_t v) { return v == 0; });
}
} // namespace

TEST_F(EditorTest, OneMoreColumnEmptiesEveryLevelAndWidensTheCanvas) {
    store().cell(1, 0, 0) = 304;
    store().cell(50, 29, 23) = 1008;
    store().levelName(50) = "Last";
    store().extraValue(50, 4) = 4;
    const auto values = store().extraValues;
    const auto names = store().levelNames;
    // Undo and the paste items are switched on by hand first; otherwise finding them disabled
    // after the click would prove nothing.
    f2().Rckgngig1->setEnabled(true);
    QAction* pasteItems[] = {f2().Leveleinfgen1, f2().Levelmischen1, f2().MitallenLevelnmischen1,
                             f2().Level1};
    for (QAction* item : pasteItems)
        item->setEnabled(true);

    f2().UpDown3->click(UpDown::Button::Next);

    EXPECT_EQ(store().columnCount, 31);
    EXPECT_EQ(f2().Label5->text(), "X: 31");
    EXPECT_EQ(store().levelField.columns(), 31);
    // The levels lie below each other in one field: 50 levels of 24 rows each.
    EXPECT_EQ(store().levelField.height(), 50 * 24);
    EXPECT_EQ(store().copyBuffer.columns(), 31);
    EXPECT_EQ(store().undoBuffer.columns(), 31);
    EXPECT_TRUE(allCellsEmpty(store()));
    EXPECT_EQ(store().extraValues, values);
    EXPECT_EQ(store().levelNames, names);
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    for (QAction* item : pasteItems)
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // 31 columns of 15 pixels give 465, and the window around them 465 + 16 = 481.
    EXPECT_EQ(form1->DXDraw1->size(), QSize(465, 360));
    EXPECT_EQ(form1->size(), QSize(481, 385));
    EXPECT_TRUE(form1->DXTimer1->isEnabled());
}

TEST_F(EditorTest, OneRowLessEmptiesEveryLevelAndShortensTheCanvas) {
    store().cell(2, 3, 3) = 5;
    store().cursorRow = 23;
    f2().Rckgngig1->setEnabled(true);
    f2().UpDown4->click(UpDown::Button::Prev);
    EXPECT_EQ(store().rowCount, 23);
    EXPECT_EQ(f2().Label6->text(), "Y: 23");
    EXPECT_EQ(store().levelField.height(), 50 * 23);
    EXPECT_TRUE(allCellsEmpty(store()));
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    // Row 23 was the last of 24 rows. With 23 rows the last one is 22, so the cursor has to be
    // pulled back inside.
    EXPECT_EQ(store().cursorRow, 22);
    EXPECT_EQ(form1->DXDraw1->size(), QSize(450, 345));
    EXPECT_EQ(form1->Image1->y(), 8 + 345);
    EXPECT_TRUE(form1->DXTimer1->isEnabled());
}

TEST_F(EditorTest, CellSizeChangesTheCanvasAndKeepsTheCells) {
    store().cell(1, 4, 4) = 304;
    store().paintMode = 0;
    f2().UpDown1->click(UpDown::Button::Next);
    EXPECT_EQ(store().cellWidth, 16);
    EXPECT_EQ(f2().Label1->text(), "X: 16");
    f2().UpDown2->click(UpDown::Button::Prev);
    EXPECT_EQ(store().cellHeight, 14);
    EXPECT_EQ(f2().Label2->text(), "Y: 14");
    EXPECT_EQ(form1->DXDraw1->size(), QSize(30 * 16, 24 * 14));
    EXPECT_EQ(form1->size(), QSize(30 * 16 + 16, 24 * 14 + 25));
    EXPECT_EQ(store().cell(1, 4, 4), 304);
    EXPECT_EQ(store().paintMode, 2); // a stroke in progress ends
}

// The width stays within 1..50: 30 doubled would be 60 and stops at 50, 15 halved is cut to 7, and
// 1 halved stays 1.
TEST_F(EditorTest, DoubleAndHalveTheCellWidthWithinItsRange) {
    struct Case {
        int width;
        bool twice;
        int result;
    } cases[] = {{30, true, 50}, {15, true, 30}, {50, true, 50}, {25, true, 50},
                 {1, false, 1},  {15, false, 7}, {2, false, 1},  {50, false, 25}};
    for (const Case& c : cases) {
        f2().UpDown1->setPosition(c.width);
        // The buttons lie outside the window and are disabled: raise their click directly.
        emit(c.twice ? f2().Button5 : f2().Button6)->clicked();
        const QString what = QStringLiteral("%1 %2").arg(c.width).arg(c.twice ? "x2" : "/2");
        EXPECT_EQ(f2().UpDown1->position(), c.result) << what.toStdString();
        EXPECT_EQ(store().cellWidth, c.result) << what.toStdString();
        EXPECT_EQ(f2().Label1->text(), QStringLiteral("X: %1").arg(c.result));
        EXPECT_EQ(form1->DXDraw1->width(), 30 * c.result) << what.toStdString();
        EXPECT_EQ(store().cellHeight, 15);
    }
}

TEST_F(EditorTest, UpDownHideHidesTheCountUpDowns) {
    UpDown* controls[] = {f2().UpDown3, f2().UpDown4, f2().UpDown7, f2().UpDown9};
    f2().CheckBox2->setChecked(true);
    for (UpDown* c : controls)
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    f2().CheckBox2->setChecked(false);
    for (UpDown* c : controls)
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    // UpDown1 is not among the four the check box switches, so unticking the box must not bring it
    // into view.
    EXPECT_TRUE(f2().UpDown1->isHidden());
}
