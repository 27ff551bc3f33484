#include "EditorFixture.h"

#include "editor/CheckWatch.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"

#include <QMenu>
#include <QPushButton>
#include <QSettings>

using namespace brakkel;

namespace {

const QColor kCheckMark(0, 255, 255);
const QColor kConflictMark(255, 255, 0);

constexpr int32_t kOpponent = 700, kNubo = 1000, kGoal = 400, kPlatform = 2;

} // namespace

// Level 1 of the default 30 x 24 grid; both windows shown, strokes from real mouse events.
class CheckMarksTest : public EditorTest {
protected:
    void SetUp() override {
        showBothWindows(*form1, *form2);
        // Everything the rules ask for, and 15 opponents in row 5: one more is one too many.
        store().cell(1, 0, 0) = 300;
        store().cell(1, 1, 0) = 400;
        store().cell(1, 2, 0) = 500;
        store().cell(1, 3, 0) = kNubo;
        for (int column = 0; column < 15; ++column)
            store().cell(1, column, 5) = kOpponent;
        // Written straight into the store: told, so that a frame drawn while the windows came
        // up is drawn again.
        form1->changes.levelChanged(1);
        f2().Edit26->setText("Castle");
    }

    QWidget* surface() { return form1->DXDraw1; }
    // Press on the cell and release there: one cell painted with item.
    void paint(int32_t item, int column, int row) {
        store().activeItem = item;
        QCursor::setPos(0, 0); // so that the first move arrives
        const QPoint at = centre(column, row);
        QTest::mouseMove(surface(), at);
        QTest::mousePress(surface(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, at);
    }
    void check() { f2().Button7->click(); }
    void goToLevel(int level) {
        f2().UpDown6->setPosition(level);
        f2().UpDown6Click();
    }
    void setLive(bool on) {
        if (f2().checkwhiledrawing1->isChecked() != on)
            f2().checkwhiledrawing1->trigger();
        ASSERT_EQ(f2().checkwhiledrawing1->isChecked(), on);
    }
    QImage canvas() {
        form1->DrawFrame();
        return form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32);
    }
    // Whether the cell's outer two rings of pixels wear the check's mark.
    static bool framed(const QImage& image, int column, int row) {
        const QPoint corner(column * 15, row * 15);
        return image.pixelColor(corner) == kCheckMark &&
               image.pixelColor(corner + QPoint(1, 1)) == kCheckMark &&
               image.pixelColor(corner + QPoint(14, 14)) == kCheckMark;
    }
    // The framed cells of the level's top ten rows, in reading order.
    static std::vector<CellPlace> framedCells(const QImage& image) {
        std::vector<CellPlace> cells;
        for (int row = 1; row < 10; ++row) // row 0 lies under the summary's band
            for (int column = 0; column < 30; ++column)
                if (framed(image, column, row))
                    cells.push_back({column, row});
        return cells;
    }
    static std::vector<CellPlace> opponentsInRow5(int count) {
        std::vector<CellPlace> cells;
        for (int column = 0; column < count; ++column)
            cells.push_back({column, 5});
        return cells;
    }
};

TEST_F(CheckMarksTest, TheCheckFramesItsCellsUntilEditedOrTheLevelChanges) {
    store().cell(1, 20, 5) = kOpponent; // the 16th
    store().cell(1, 25, 8) = kNubo;     // and a second Nubo
    form1->changes.levelChanged(1);
    const QImage before = canvas();
    EXPECT_TRUE(framedCells(before).empty());

    check();
    // The report is the one it always was, byte for byte.
    EXPECT_EQ(f2().Memo2->toPlainText(), "The following errors occured:\n"
                                         " - No more than 15 opponents!\n"
                                         " - You need exactly one Nubo!");
    std::vector<CellPlace> expected = opponentsInRow5(15);
    expected.push_back({20, 5});
    expected.push_back({25, 8});
    const QImage checked = canvas();
    EXPECT_EQ(framedCells(checked), expected);
    // The Nubo of row 0 is marked too, with its own colour, not the conflicts' yellow.
    EXPECT_TRUE(framed(checked, 3, 0));
    EXPECT_FALSE(framed(checked, 0, 0)); // the donut breaks no rule
    EXPECT_NE(kCheckMark, kConflictMark);
    // The item inside the frame is still drawn.
    EXPECT_EQ(checked.pixelColor(centre(20, 5)), before.pixelColor(centre(20, 5)));

    // Edits of other cells leave the marks; an edited marked cell loses its own.
    paint(kPlatform, 10, 12);
    EXPECT_EQ(framedCells(canvas()), expected);
    paint(kGoal, 7, 5); // a goal in front of the opponent's cell
    expected.erase(expected.begin() + 7);
    const QImage edited = canvas();
    EXPECT_EQ(framedCells(edited), expected);
    EXPECT_TRUE(framed(edited, 3, 0));
    // Putting the same value back is no way to get the mark back: it is the next check's.
    paint(kOpponent, 7, 5);
    EXPECT_FALSE(framed(canvas(), 7, 5));
    EXPECT_EQ(f2().Memo2->toPlainText(), "The following errors occured:\n"
                                         " - No more than 15 opponents!\n"
                                         " - You need exactly one Nubo!");

    // A level switch takes the report and the marks; they do not come back with the level.
    goToLevel(2);
    EXPECT_TRUE(f2().Memo2->toPlainText().isEmpty());
    EXPECT_EQ(f2().checkWatch->level(), 0);
    goToLevel(1);
    EXPECT_TRUE(framedCells(canvas()).empty());
    EXPECT_FALSE(framed(canvas(), 3, 0));

    // The next check marks afresh; a passing level has nothing to mark.
    check();
    EXPECT_EQ(framedCells(canvas()).size(), 17u);
    store().cell(1, 20, 5) = 0;
    store().cell(1, 7, 5) = 0;
    store().cell(1, 25, 8) = 0;
    form1->changes.levelChanged(1);
    check();
    EXPECT_EQ(f2().Memo2->toPlainText(), "This level is ok!");
    EXPECT_TRUE(framedCells(canvas()).empty());
    EXPECT_FALSE(framed(canvas(), 3, 0));
}

TEST_F(CheckMarksTest, CheckWhileDrawingMarksAtOnceAndLeavesTheReport) {
    // In the Options menu after "Undo history", off at first, remembered between runs.
    const QList<QAction*> options = f2().Otions1->actions();
    ASSERT_GE(options.size(), 3);
    EXPECT_EQ(options[2], f2().checkwhiledrawing1);
    EXPECT_EQ(f2().checkwhiledrawing1->text(), "Check while drawing");
    EXPECT_TRUE(f2().checkwhiledrawing1->isCheckable());
    EXPECT_FALSE(f2().checkwhiledrawing1->isChecked());

    f2().Memo2->setPlainText("an earlier report");
    setLive(true);
    EXPECT_EQ(QSettings("Brakkel", "LevelEditor").value("Options/CheckWhileDrawing").toBool(),
              true);
    EXPECT_TRUE(framedCells(canvas()).empty());
    EXPECT_EQ(f2().checkWatch->picture().summary, "This level is ok!");

    // The 16th opponent is marked in the very frame that shows it, with every other one.
    paint(kOpponent, 22, 7);
    std::vector<CellPlace> expected = opponentsInRow5(15);
    expected.push_back({22, 7});
    EXPECT_EQ(framedCells(canvas()), expected);
    EXPECT_EQ(f2().checkWatch->picture().summary, "No more than 15 opponents! (16 marked)");
    EXPECT_EQ(f2().Memo2->toPlainText(), "an earlier report");

    // Rubbed out again, the marks go; the report still waits for the button.
    paint(kPlatform, 22, 7);
    EXPECT_TRUE(framedCells(canvas()).empty());
    EXPECT_EQ(f2().checkWatch->picture().summary, "This level is ok!");
    EXPECT_EQ(f2().Memo2->toPlainText(), "an earlier report");
    check();
    EXPECT_EQ(f2().Memo2->toPlainText(), "This level is ok!");

    // The marks follow the level switched to.
    for (int column = 0; column < 11; ++column)
        store().cell(2, column, 3) = kGoal;
    form1->changes.levelChanged(2);
    goToLevel(2);
    canvas();
    EXPECT_EQ(f2().checkWatch->level(), 2);
    EXPECT_TRUE(framed(canvas(), 10, 3));
    EXPECT_EQ(f2().checkWatch->picture().cells.size(), 11u);

    // A new editor starts with the switch as it was left.
    form2.reset();
    form1.reset();
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>(*form1, dialogs);
    EXPECT_TRUE(f2().checkwhiledrawing1->isChecked());
    EXPECT_TRUE(f2().checkWatch->live());
    setLive(false);
    EXPECT_TRUE(f2().checkWatch->picture().summary.isEmpty());
}

TEST_F(CheckMarksTest, TheOverviewNamesTheFailedRulesAndFramesTheirCells) {
    for (int column = 0; column < 11; ++column)
        store().cell(2, column, 3) = kGoal;
    store().cell(1, 20, 5) = kOpponent;
    form1->changes.allLevelsChanged();
    f2().LevelOverview1->trigger();
    LevelOverview* overview = f2().levelOverview;
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overview));
    QTest::qWait(5);
    const auto index = [&](int level) { return overview->model().index(level - 1); };
    const auto tooltip = [&](int level) { return index(level).data(Qt::ToolTipRole).toString(); };

    EXPECT_EQ(tooltip(1), "Level 1 fails:\n- No more than 15 opponents!");
    EXPECT_EQ(tooltip(2), "Level 2 fails:\n"
                          "- You need at least one donut!\n"
                          "- No more than 10 goals!\n"
                          "- You need at least one phoenix!\n"
                          "- You need at least one opponent!\n"
                          "- You need exactly one Nubo!");

    // Level 2's thumbnail (5 pixels a cell) rings each goal; level 3, empty, has no ring.
    const int size = overview->model().cellSize();
    ASSERT_EQ(size, 5);
    // Every level in the final levelset, so that none is drawn faded.
    f2().CheckBox21->setChecked(false);
    QTest::qWait(5);
    ThumbnailView* view = overview->view();
    view->doItemsLayout();
    const auto shown = [&](int level) {
        view->scrollTo(index(level));
        const QImage image =
            view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = view->visualRect(index(level)).topLeft() +
                              QPoint(ThumbnailDelegate::kMargin + ThumbnailDelegate::kFrame,
                                     ThumbnailDelegate::kMargin + ThumbnailDelegate::kFrame);
        return std::pair{image, origin};
    };
    const auto [picture2, origin2] = shown(2);
    for (int column = 0; column < 11; ++column)
        EXPECT_EQ(picture2.pixelColor(origin2 + QPoint(column * size - 1, 3 * size - 1)),
                  kCheckMark)
            << column;
    EXPECT_NE(picture2.pixelColor(origin2 + QPoint(12 * size, 3 * size - 1)), kCheckMark);
    // The picture itself stays the canvas's drawing: the rings lie over it in the view.
    const QImage thumbnail = index(2).data(Qt::DecorationRole).value<QImage>();
    EXPECT_NE(thumbnail.pixelColor(3 * size - 1, 3 * size - 1), kCheckMark);
    const auto [picture3, origin3] = shown(3);
    EXPECT_NE(picture3.pixelColor(origin3 + QPoint(3 * size - 1, 3 * size - 1)), kCheckMark);

    // While the check follows the drawing, the current level's tooltip ends with its summary.
    setLive(true);
    EXPECT_EQ(tooltip(1), "Level 1 fails:\n- No more than 15 opponents!\n"
                          "While drawing: No more than 15 opponents! (16 marked)");
    EXPECT_EQ(tooltip(2).count("While drawing"), 0);

    // One thumbnail wide, the divider's text wraps instead of being cut off.
    f2().CheckBox21->setChecked(true);
    goToLevel(1);
    overview->resize(232 - (overview->frameGeometry().width() - overview->width()),
                     overview->height());
    QTest::qWait(5);
    view->doItemsLayout();
    const QRect divider = view->dividerRect();
    ASSERT_FALSE(divider.isNull());
    EXPECT_LE(divider.right(), view->viewport()->width());
    const QRect text = view->fontMetrics().boundingRect(
        divider, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, view->dividerText());
    EXPECT_GE(text.height(), 2 * view->fontMetrics().height());
    EXPECT_LE(text.width(), divider.width());
    EXPECT_GE(divider.height(), text.height());
}
