/*
 * Exercises the window that shows a thumbnail of each level, from its menu item down to the cache
 * behind the pictures. Changes take one path: a command or a test writes to the store and reports
 * the level through form1->changes, and once the event loop has run, the model gives out new
 * pictures, states and row counts. Tests that write to the store directly must therefore report
 * the change and call settle() before they look. Clicks, keys, drags and menu items go the other
 * way, from the overview into the editor, and are checked by the current level and the store.
 */
#include "EditorFixture.h"

#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace brakkel;

namespace {

// Mean over all pixels and channels of the absolute difference, 0..255.
double meanDifference(const QImage& a, const QImage& b) {
    // Both images need the same size, as one pair of loop counters reads them. The sum runs over
    // three channels a pixel: a single channel that is off by 30 in an image of 10 pixels gives 30
    // / (3 * 10) = 1.0.
    EXPECT_EQ(a.size(), b.size());
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

// Both windows shown and the overview opened from the Options menu.
class LevelOverviewTest : public EditorTest {
protected:
    // A plain copy of f2().levelOverview taken in SetUp. A test that replaces the form or deletes
    // the window must not use it afterwards.
    LevelOverview* overview = nullptr;

    // The order matters: the menu item creates the overview, so the pointer can be read only after
    // the trigger, and the layout is forced last so that visualRect() gives real positions. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        form1->show();
        form2->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
        f2().LevelOverview1->trigger();
        overview = f2().levelOverview;
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overview));
        overview->view()->doItemsLayout();
    }

    ThumbnailModel& model() { return overview->model(); }
    // Levels count from 1 and model rows from 0, so level 50 is row 49.
    QModelIndex index(int level) { return model().index(level - 1); }
    QImage thumbnail(int level) { return index(level).data(Qt::DecorationRole).value<QImage>(); }
    bool passes(int level) { return index(level).data(ThumbnailModel::PassesRole).toBool(); }
    QString tooltip(int level) { return index(level).data(Qt::ToolTipRole).toString(); }
    QWidget* viewport() { return overview->view()->viewport(); }
    // Scrolls first, because a mouse event outside the visible part would miss the thumbnail. The
    // point is in viewport coordinates: if a later call scrolls, an earlier point is no longer
    // valid, so points used together need levels that fit into the view together.
    QPoint centreOf(int level) {
        overview->view()->scrollTo(index(level));
        return overview->view()->visualRect(index(level)).center();
    }
    // Lets the event loop run, so that reported changes reach the overview the way they do in
    // the editor: after the command that made them.
    void settle() { QTest::qWait(5); }
    // Sets the control and then calls its handler, which reaches any level in one step, where
    // click() goes one level at a time. The layout is renewed because the divider moves with the
    // current level.
    void switchTo(int level) {
        f2().UpDown6->setPosition(level);
        f2().UpDown6Click();
        settle();
        overview->view()->doItemsLayout();
    }
    // Chooses an item of the context menu of a level (0: between the thumbnails).
    void chooseFromMenu(int level, const QString& caption) {
        // The menu is built but not popped up, so nothing blocks. It has to live until the chosen
        // action has run, as the action is reached through it.
        std::unique_ptr<QMenu> menu = overview->contextMenuFor(level);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                chosen = action;
        // A missing caption fails the test but leaves just this helper; the caller goes on with
        // its next line.
        ASSERT_NE(chosen, nullptr) << caption.toStdString();
        chosen->trigger();
    }
    // Gives level numbers, not rows, in ascending order, ready to be compared with a list.
    std::vector<int> shownLevels() {
        std::vector<int> levels;
        for (int row = 0; row < model().rowCount(); ++row)
            if (!overview->view()->isRowHidden(row))
                levels.push_back(row + 1);
        return levels;
    }

    // Every item the game's rules ask for, but no Nubo.
    void allButNubo(int level) {
        // The four items go into columns 0 to 3 of the top row. Column 4 stays free for the Nubo
        // that passing() adds.
        const int32_t items[] = {300, 400, 500, 700};
        for (int i = 0; i < 4; ++i)
            store().cell(level, i, 0) = items[i];
        // cell() hands out a reference, so writing through it tells nobody; this report is what
        // makes the overview look at the level again.
        form1->changes.levelChanged(level);
    }
    // A passing level is the failing one plus its Nubo in column 4, so clearing that one cell
    // makes the level fail again.
    void passing(int level) {
        allButNubo(level);
        store().cell(level, 4, 0) = 1000;
        form1->changes.levelChanged(level);
    }
};

TEST_F(LevelOverviewTest, ThumbnailIsTheCanvasDrawingScaledDown) {
    f2().CheckBox24->setChecked(false); // the canvas without grid, as the thumbnails are drawn
    ASSERT_TRUE(f2().RadioButton1->isChecked());
    // Every background picture, foregrounds in front of some, an unknown code, empty cells.
    for (int level : {2, 3})
        for (int c = 0; c < 30; ++c)
            for (int r = 0; r < 24; ++r) {
                // Spreads the codes evenly and differently for the two levels. Level 2, column 2,
                // row 0 gives n = 24: background 1 + 24 % 8 = 1, and as 24 divides by 3,
                // foreground 100 * (1 + 24 % 10) = 500, together 501. Level 3, column 0, row 0
                // gives n = 15 and so 600, a foreground without a background.
                const int n = c * 7 + r * 3 + level * 5;
                int32_t value = n % 5 == 0 ? 0 : 1 + n % 8;
                if (n % 3 == 0)
                    value += 100 * (1 + n % 10);
                if (c == 12 && r == 7)
                    value = 99; // no picture: the unknown-item mark
                store().cell(level, c, r) = value;
            }
    form1->changes.allLevelsChanged();
    f2().UpDown6->click(UpDown::Button::Next);
    ASSERT_EQ(f2().CurrentLevel(), 2);
    settle();

    // The frame is drawn on request instead of waiting for the timer, so the surface surely holds
    // level 2 when it is copied.
    form1->DrawFrame();
    const QImage canvas = form1->DXDraw1->surface();
    const QImage thumb = thumbnail(2);
    ASSERT_EQ(thumb.size(), QSize(150, 120)); // 30 x 24 cells of 5 pixels
    const QImage scaled =
        canvas.scaled(thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Two scaling methods never agree exactly, since the canvas is shrunk as a whole here; hence a
    // limit and not equality. The comparison with level 3 shows that the limit is tight enough to
    // tell two levels apart.
    const double own = meanDifference(scaled, thumb);
    const double other = meanDifference(scaled, thumbnail(3));
    EXPECT_LT(own, 4.0);
    EXPECT_GT(other, 5 * own) << "another level's thumbnail must not pass for this one";
}

namespace {
// What the designer sees of the current level in the editor window.
struct Shown {
    QString label, name;
    QStringList values;
    bool undo;
    QString report;
    std::vector<int> tracks;
    std::vector<bool> boxes;
    // Compares the members one by one, including any added later. A new member also has to be
    // filled in by the shown lambda below, whose initialiser follows the order of declaration.
    bool operator==(const Shown&) const = default;
};
} // namespace

TEST_F(LevelOverviewTest, ClickAndEnterSwitchLikeTheLevelArrows) {
    store().levelName(3) = "Cave";
    for (auto [k, value] :
         {std::pair{3, 21333}, {5, 2024}, {6, 1012}, {7, 5}, {10, 1007}, {12, 4001}})
        store().extraValue(3, k) = value;
    // Takes a copy of the visible state, so the result of one way of switching can be kept while
    // the other way is tried.
    const auto shown = [this] {
        Shown s{f2().Label17->text(),
                f2().Edit26->text(),
                {},
                f2().Rckgngig1->isEnabled(),
                f2().Memo2->toPlainText(),
                {},
                {}};
        for (int k = 1; k <= 12; ++k)
            s.values << f2().valueEdit(k)->text();
        for (QSlider* t :
             {f2().TrackBar1, f2().TrackBar2, f2().TrackBar3, f2().TrackBar4, f2().TrackBar5})
            s.tracks.push_back(t->value());
        for (QCheckBox* b : {f2().CheckBox22, f2().CheckBox23, f2().CheckBox25})
            s.boxes.push_back(b->isChecked());
        return s;
    };
    // On level 1 with an undo step and a check report, as a designer would be.
    const auto backOnLevelOne = [this] {
        f2().UpDown6->setPosition(1);
        f2().UpDown6Click();
        f2().EraseLevel1->trigger();
        f2().Button7->click();
        // Both must exist before the switch; otherwise the later checks for no undo and an empty
        // report would hold without the switch clearing anything.
        ASSERT_TRUE(f2().Rckgngig1->isEnabled());
        ASSERT_FALSE(f2().Memo2->toPlainText().isEmpty());
    };

    backOnLevelOne();
    f2().UpDown6->click(UpDown::Button::Next);
    f2().UpDown6->click(UpDown::Button::Next);
    // The level arrows set the standard: the click on the thumbnail has to leave the very same
    // state behind, whatever that is in detail.
    const Shown byArrows = shown();

    backOnLevelOne();
    settle();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_EQ(f2().CurrentLevel(), 3);
    const Shown byClick = shown();
    EXPECT_EQ(byClick, byArrows);
    EXPECT_EQ(byClick.label, "Level No: 3");
    EXPECT_EQ(byClick.name, "Cave");
    EXPECT_FALSE(byClick.undo);
    EXPECT_TRUE(byClick.report.isEmpty());
    EXPECT_EQ(byClick.tracks[0], 3); // opponent speed 2024
    EXPECT_TRUE(index(3).data(ThumbnailModel::CurrentRole).toBool());
    EXPECT_FALSE(index(1).data(ThumbnailModel::CurrentRole).toBool());

    // The keys move the selection only; Enter chooses.
    ThumbnailView* view = overview->view();
    QTest::keyClick(view, Qt::Key_Right);
    // The click left level 3, row 2, selected, so the right arrow leads to row 3, which is level
    // 4, while the editor is still on level 3.
    EXPECT_EQ(view->currentIndex().row(), 3);
    EXPECT_EQ(f2().CurrentLevel(), 3);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(f2().CurrentLevel(), 4);
    EXPECT_EQ(f2().Label17->text(), "Level No: 4");
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->currentIndex().row(), 49);
    QTest::keyClick(view, Qt::Key_Enter);
    EXPECT_EQ(f2().CurrentLevel(), 50);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->currentIndex().row(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    // How far a page or a line reaches depends on how many thumbnails fit into the window, so
    // lower bounds are checked and no exact rows.
    EXPECT_GT(view->currentIndex().row(), 0);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_GT(view->currentIndex().row(), 3);
    // The level arrows move the highlight along.
    f2().UpDown6->click(UpDown::Button::Prev);
    EXPECT_TRUE(index(49).data(ThumbnailModel::CurrentRole).toBool());
    EXPECT_FALSE(index(50).data(ThumbnailModel::CurrentRole).toBool());
}

TEST_F(LevelOverviewTest, StrokeRedrawsThatLevelsThumbnailAndState) {
    allButNubo(1);
    settle();
    // Shows that the level fails for want of a Nubo and for that reason is expected to pass after
    // the stroke.
    EXPECT_FALSE(passes(1));
    EXPECT_TRUE(tooltip(1).contains("You need exactly one Nubo!")) << tooltip(1).toStdString();
    const QImage before = thumbnail(1);
    thumbnail(50); // drawn once, out of view

    store().activeItem = 1000; // Nubo
    // The middle of column 10, row 8 on the canvas: 10 * 15 + 7 = 157 and 8 * 15 + 7 = 127.
    const QPoint cell(10 * 15 + 7, 8 * 15 + 7);
    QTest::mouseMove(form1->DXDraw1, cell);
    QTest::mousePress(form1->DXDraw1, Qt::LeftButton, {}, cell);
    QTest::mouseRelease(form1->DXDraw1, Qt::LeftButton, {}, cell);
    ASSERT_EQ(store().cell(1, 10, 8), 1000);
    settle();

    // Has to be asked before the thumbnail of level 50 is fetched again, because fetching would
    // bring it up to date and hide a needless redraw.
    EXPECT_FALSE(model().cache().thumbnailIsStale(50)) << "only the changed level is redrawn";
    const QImage after = thumbnail(1);
    // The same cell in the thumbnail, where cells measure 5 pixels: it starts at (50, 40).
    const QRect painted(10 * 5, 8 * 5, 5, 5);
    EXPECT_NE(after.copy(painted), before.copy(painted));
    // Blanks the painted cell in copies of both pictures; whatever still differs then lies outside
    // that cell. QImage detaches on writing, so before and after stay as they are.
    QImage maskedAfter = after, maskedBefore = before;
    for (QImage* image : {&maskedAfter, &maskedBefore})
        for (int y = painted.top(); y <= painted.bottom(); ++y)
            for (int x = painted.left(); x <= painted.right(); ++x)
                image->setPixel(x, y, 0);
    EXPECT_EQ(maskedAfter, maskedBefore) << "nothing but the painted cell changes";
    EXPECT_TRUE(passes(1));
    EXPECT_EQ(tooltip(1), "Level 1: ok");
}

TEST_F(LevelOverviewTest, FilterHidesThePassingLevels) {
    f2().UpDown6->setPosition(6); // the levels looked at all lie in the final levelset
    f2().UpDown6Click();
    passing(2);
    passing(4);
    settle();
    ThumbnailView* view = overview->view();
    overview->onlyFailing()->setChecked(true);
    // Levels 1, 3, 5 and 6 are empty and so fail; just the two levels that were filled may
    // disappear.
    for (int level = 1; level <= 6; ++level)
        EXPECT_EQ(view->isRowHidden(level - 1), level == 2 || level == 4) << level;

    passing(5);                // a level that starts passing leaves the filtered list
    store().cell(2, 4, 0) = 0; // and one that stops passing comes back
    form1->changes.levelChanged(2);
    settle();
    // Row 4 is level 5 and row 1 is level 2. The filter stays ticked meanwhile, so it has to
    // follow the reports by itself.
    EXPECT_TRUE(view->isRowHidden(4));
    EXPECT_FALSE(view->isRowHidden(1));

    overview->onlyFailing()->setChecked(false);
    for (int level = 1; level <= 50; ++level)
        EXPECT_FALSE(view->isRowHidden(level - 1)) << level;
}

TEST_F(LevelOverviewTest, DraggingAThumbnailMovesItsLevel) {
    f2().UpDown6->click(UpDown::Button::Next);
    f2().EraseLevel1->trigger(); // an undo step on level 2
    // Each level is marked in three places: its name, a cell in the column of its own number, and
    // its first value. A move that forgets one of them is noticed.
    for (int level = 1; level <= 5; ++level) {
        store().levelName(level) = "L" + std::to_string(level);
        store().cell(level, level, 1) = 1;
        store().extraValue(level, 1) = level * 10;
    }
    form1->changes.allLevelsChanged();
    f2().ShowLevelValues();
    settle();
    const QImage movedThumbnail = thumbnail(2);
    const uint64_t reports = form1->changes.counter();

    const QPoint from = centreOf(2), to = centreOf(4);
    // The drag is made of single events, so that the drop target can be read while the button is
    // still down. The stop half way gives the view a movement before the target is reached.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), (from + to) / 2);
    QTest::mouseMove(viewport(), to);
    EXPECT_EQ(overview->view()->dropTarget(), index(4));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);

    // Level 2 dropped on 4 pushes 3 and 4 one place forward. Position 4 then holds the old level
    // 2: name L2, a 1 in column 2 and the value 20.
    const int order[] = {1, 3, 4, 2, 5};
    for (int position = 1; position <= 5; ++position) {
        const int level = order[position - 1];
        EXPECT_EQ(store().levelName(position), "L" + std::to_string(level)) << position;
        EXPECT_EQ(store().cell(position, level, 1), 1) << position;
        EXPECT_EQ(store().extraValue(position, 1), level * 10) << position;
    }
    EXPECT_EQ(f2().CurrentLevel(), 4) << "the editor stays on the level it was on";
    EXPECT_EQ(f2().Edit26->text(), "L2");
    EXPECT_EQ(f2().valueEdit(1)->text(), "20");
    // The undo step was made on level 2 before the move, and it is gone after it.
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    EXPECT_GT(form1->changes.counter(), reports);
    settle();
    // The picture must travel with its level: the new thumbnail 4 equals the old thumbnail 2.
    EXPECT_EQ(thumbnail(4), movedThumbnail);
    EXPECT_TRUE(index(4).data(ThumbnailModel::CurrentRole).toBool());
}

TEST_F(LevelOverviewTest, InsertAndDeleteFromTheContextMenu) {
    for (int level = 1; level <= 50; ++level)
        store().levelName(level) = "L" + std::to_string(level);
    // With its name cleared the last level is empty, so the insertion can push it out at the end.
    store().levelName(50).clear();
    f2().UpDown6->setPosition(3);
    f2().UpDown6Click();

    // Leaves an undo step on level 3, so that the check after the insertion has something to find
    // cleared.
    f2().EraseLevel1->trigger();
    chooseFromMenu(2, "Insert empty level here");
    EXPECT_EQ(store().levelName(2), "");
    EXPECT_EQ(store().extraValue(2, 1), 2016); // the settings of an untouched level
    EXPECT_EQ(store().levelName(3), "L2");
    // Everything from level 2 on moves back by one: L2 to 3, L3 to 4, and L49 to the place of the
    // empty last level. The editor was on L3 and follows it from 3 to 4.
    EXPECT_EQ(store().levelName(50), "L49");
    EXPECT_EQ(f2().CurrentLevel(), 4);
    EXPECT_EQ(f2().Edit26->text(), "L3");
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());

    // The answers are used in turn: the first deletion is refused, the second goes through.
    dialogs.confirmAnswers = {false, true};
    chooseFromMenu(1, "Delete level");
    EXPECT_EQ(store().levelName(1), "L1") << "No keeps the level";
    chooseFromMenu(1, "Delete level");
    EXPECT_EQ(dialogs.shown.back().kind, "confirm");
    // The level inserted before, which has no name, moves up to place 1 and L2 to place 2, while
    // the end is filled with an empty level. The editor follows L3 back from 4 to 3.
    EXPECT_EQ(store().levelName(1), "");
    EXPECT_EQ(store().levelName(2), "L2");
    EXPECT_EQ(store().levelName(49), "L49");
    EXPECT_TRUE(store().levelName(50).empty());
    EXPECT_EQ(f2().CurrentLevel(), 3);
    EXPECT_EQ(f2().Edit26->text(), "L3");
}

TEST_F(LevelOverviewTest, FollowsNamesLevelCountAndGrid) {
    QTest::keyClicks(f2().Edit26, "Cave");
    settle();
    EXPECT_EQ(index(1).data(Qt::DisplayRole).toString(), "1 Cave");

    f2().UpDown7->setPosition(12);
    f2().UpDown7Click();
    settle();
    EXPECT_EQ(model().rowCount(), 12);

    f2().UpDown3->setPosition(60); // twice the columns: the thumbnails halve their cells
    f2().UpDown3Click();
    settle();
    // 120 pixels over 60 columns and 48 over 24 rows: both sides of a cell are down from 5 pixels
    // to 2, so the cells stay square.
    EXPECT_EQ(thumbnail(12).size(), QSize(120, 48));
    EXPECT_EQ(model().rowCount(), 12);
}

TEST_F(LevelOverviewTest, LevelsAfterTheCurrentOneLieFadedUnderADivider) {
    ThumbnailView* view = overview->view();
    switchTo(3);
    EXPECT_TRUE(index(3).data(ThumbnailModel::InFinalRole).toBool());
    EXPECT_FALSE(index(4).data(ThumbnailModel::InFinalRole).toBool());
    EXPECT_EQ(view->dividerText(), "Not in the final levelset (after the current level 3)");
    const QRect divider = view->dividerRect();
    ASSERT_FALSE(divider.isNull());
    // The levels after the current one start a row of their own below the divider.
    const int scrolled = view->verticalScrollBar()->value();
    // visualRect() counts from the visible part, so the scroll position is added to compare with
    // the divider, whose place is not affected by scrolling.
    const QRect third = view->visualRect(index(3)).translated(0, scrolled);
    const QRect fourth = view->visualRect(index(4)).translated(0, scrolled);
    EXPECT_LE(third.bottom(), divider.top());
    EXPECT_GE(fourth.top(), divider.bottom());
    // Level 4 begins at the left edge like level 1, even though the row of level 3 has space left.
    EXPECT_EQ(fourth.left(), view->visualRect(index(1)).left());

    // Faded: an empty level's black picture shows lighter after the divider than before it.
    const QImage shown = view->viewport()->grab().toImage();
    // Reads one pixel 20 pixels inside the picture, past margin and frame. The levels are empty,
    // so it shows the plain fill, black unless faded. Nothing is scrolled here: the levels asked
    // for must be in the grabbed picture.
    const auto brightness = [&](int level) {
        const QRect rect = view->visualRect(index(level));
        return qGray(
            shown.pixel(rect.left() + ThumbnailDelegate::kMargin + ThumbnailDelegate::kFrame + 20,
                        rect.top() + ThumbnailDelegate::kMargin + ThumbnailDelegate::kFrame + 20));
    };
    EXPECT_EQ(brightness(2), 0);
    EXPECT_GT(brightness(4), 100);

    switchTo(50); // every level ships
    EXPECT_TRUE(view->dividerRect().isNull());
    EXPECT_TRUE(index(49).data(ThumbnailModel::InFinalRole).toBool());
    switchTo(3);
    f2().CheckBox21->setChecked(false); // the final levelset holds every level
    settle();
    view->doItemsLayout();
    EXPECT_TRUE(view->dividerRect().isNull());
    EXPECT_TRUE(index(50).data(ThumbnailModel::InFinalRole).toBool());
}

TEST_F(LevelOverviewTest, FilterListsFailingLevelsOfTheFinalLevelsetAndLaterOnesWithItems) {
    switchTo(2);
    passing(1);
    allButNubo(5);                        // fails, with items, after the current level
    passing(7);                           // passes, after the current level
    store().levelName(9) = "Only a name"; // holds something, and fails
    form1->changes.levelChanged(9);
    settle();
    overview->onlyFailing()->setChecked(true);
    // Level 2 is listed although empty, because it belongs to the final levelset. After it, 5
    // fails with items and 9 holds a name; 7 passes, and the empty levels such as 3 and 4 are left
    // out.
    EXPECT_EQ(shownLevels(), (std::vector<int>{2, 5, 9}));
    switchTo(4); // empty levels up to the current one fail
    // With level 4 current, the empty levels 3 and 4 count as part of the final levelset and join
    // the list.
    EXPECT_EQ(shownLevels(), (std::vector<int>{2, 3, 4, 5, 9}));
}

TEST_F(LevelOverviewTest, EscapeAndF2CloseTheWindow) {
    QTest::keyClick(overview->view(), Qt::Key_Escape);
    EXPECT_FALSE(overview->isVisible());

    f2().LevelOverview1->trigger();
    // Keyboard focus and shortcuts work in the active window, so the test waits for activation
    // before it sets the focus and presses F2.
    ASSERT_TRUE(QTest::qWaitForWindowActive(overview));
    overview->view()->setFocus();
    QTest::keyClick(overview->view(), Qt::Key_F2);
    EXPECT_FALSE(overview->isVisible()) << "F2 from inside the overview closes it";

    focusControl(f2().Button7);
    // From the editor window F2 works as a switch: the first press shows the closed overview
    // again, the second closes it.
    QTest::keyClick(f2().Button7, Qt::Key_F2);
    EXPECT_TRUE(overview->isVisible());
    QTest::keyClick(f2().Button7, Qt::Key_F2);
    EXPECT_FALSE(overview->isVisible());
}

TEST_F(LevelOverviewTest, NothingActsBehindTheManual) {
    for (int level = 1; level <= 5; ++level)
        store().levelName(level) = "L" + std::to_string(level);
    form1->changes.allLevelsChanged();
    settle();
    // Whether a context menu popped up, closed again at once.
    bool popped = false;
    // The timer is set before the event is sent, because a menu that runs its own event loop would
    // keep sendEvent from returning until something closes it. The wait of 100 ms lets the timer
    // of 50 ms fire in either case, before the next call resets the flag.
    const auto rightClick = [&](int level) {
        popped = false;
        QTimer::singleShot(50, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popped = true;
                popup->close();
            }
        });
        const QPoint at = centreOf(level);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewport(), &event);
        QTest::qWait(100);
    };

    f2().howtouse1->trigger();
    ASSERT_TRUE(f2().Memo1->isVisible());
    // Click, Enter, drag and right click are each tried while the manual is open; the level, the
    // names and the dialogs must show no trace of them.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_EQ(f2().CurrentLevel(), 1);
    QTest::keyClick(overview->view(), Qt::Key_Return);
    EXPECT_EQ(f2().CurrentLevel(), 1);
    const QPoint from = centreOf(2), to = centreOf(4);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), (from + to) / 2);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(store().levelName(2), "L2");
    EXPECT_EQ(store().levelName(4), "L4");
    rightClick(3);
    EXPECT_FALSE(popped);
    EXPECT_EQ(f2().MaxLevels(), 50);
    EXPECT_TRUE(dialogs.shown.empty());

    // Back from the manual, the same click and menu act.
    f2().Memo1->hide();
    // The counterpart to the checks above: it proves that the simulated events do reach the
    // overview and that the manual alone had held them back.
    rightClick(3);
    EXPECT_TRUE(popped);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_EQ(f2().CurrentLevel(), 3);
}

// Keys in the overview act on nothing while the manual is shown: F2 and Escape leave it open,
// the arrows and Enter leave the selection and the level, the check box stays as it is.
TEST_F(LevelOverviewTest, NoKeyActsInTheOverviewBehindTheManual) {
    overview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(overview));
    overview->view()->setFocus();
    f2().howtouse1->trigger();
    ASSERT_TRUE(f2().Memo1->isVisible());
    const QModelIndex selected = overview->view()->currentIndex();
    // The focus widget is looked up anew for each key, as a key could have moved the focus. Level
    // and selection are checked inside the loop, so a failure names the key.
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_Escape, Qt::Key_Right, Qt::Key_Down, Qt::Key_End,
                        Qt::Key_Return, Qt::Key_Delete}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(overview->isVisible()) << key;
        EXPECT_EQ(overview->view()->currentIndex(), selected) << key;
        EXPECT_EQ(f2().CurrentLevel(), 1) << key;
    }
    auto* onlyFailing = overview->findChild<QCheckBox*>("OnlyFailing");
    ASSERT_NE(onlyFailing, nullptr);
    // Clicks near the left edge at half height, where the box itself is drawn, because the empty
    // space to the right of a check box need not react.
    QTest::mouseClick(onlyFailing, Qt::LeftButton, {}, QPoint(5, onlyFailing->height() / 2));
    EXPECT_FALSE(onlyFailing->isChecked());
    EXPECT_TRUE(f2().Memo1->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());

    // Back from the manual, F2 in the overview closes it as before.
    f2().FormKeyDown(nullptr);
    ASSERT_TRUE(f2().Memo1->isHidden());
    overview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(overview));
    QTest::keyClick(overview->view(), Qt::Key_F2);
    EXPECT_FALSE(overview->isVisible());
}

TEST_F(LevelOverviewTest, AddingALevelAndInsertingPastTheLastOneGrowTheSet) {
    for (int level = 1; level <= 50; ++level)
        store().levelName(level) = "L" + std::to_string(level);
    switchTo(3);
    f2().EraseLevel1->trigger(); // an undo step
    // Collects the level numbers that are reported, to see that a changed count is announced as a
    // change of every level.
    std::vector<int> reported;
    const auto subscription =
        form1->changes.subscribe([&](int level) { reported.push_back(level); });

    chooseFromMenu(0, "Add a level at the end");
    EXPECT_EQ(f2().MaxLevels(), 51);
    EXPECT_EQ(f2().Label18->text(), "Max: 51");
    EXPECT_EQ(f2().CurrentLevel(), 3);
    EXPECT_EQ(store().maxLevels(), 51);
    // The set grows behind the last level, so level 50 keeps its name and 51 starts with the
    // settings of an untouched level.
    EXPECT_EQ(store().levelName(50), "L50");
    EXPECT_EQ(store().levelName(51), "");
    EXPECT_EQ(store().extraValue(51, 1), 2016);
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    EXPECT_NE(std::find(reported.begin(), reported.end(), kAllLevels), reported.end());
    settle();
    EXPECT_EQ(model().rowCount(), 51);
    switchTo(51); // the level control reaches the new level
    EXPECT_EQ(f2().Label17->text(), "Level No: 51");

    // The last level holds a name: inserting grows the set instead of refusing.
    store().levelName(51) = "L51";
    // Forgets the reports of the first growth, so that the next check can be met by the insertion
    // alone.
    reported.clear();
    chooseFromMenu(2, "Insert empty level here");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(f2().MaxLevels(), 52);
    EXPECT_EQ(store().levelName(2), "");
    EXPECT_EQ(store().levelName(3), "L2");
    // The named last level moves from 51 to 52 instead of being pushed out, and the editor, which
    // was on it, moves along.
    EXPECT_EQ(store().levelName(52), "L51");
    EXPECT_EQ(f2().CurrentLevel(), 52) << "the editor stays on the level it was on";
    EXPECT_NE(std::find(reported.begin(), reported.end(), kAllLevels), reported.end());
    // The callback writes into a local vector, so it must be taken off before that vector goes out
    // of scope.
    form1->changes.unsubscribe(subscription);

    // At 500 levels neither grows.
    f2().UpDown7->setPosition(500);
    f2().UpDown7Click();
    // A single cell makes the last level not empty, so an insertion could neither push it out nor
    // let the set grow.
    store().cell(500, 0, 0) = 1;
    chooseFromMenu(7, "Add a level at the end");
    chooseFromMenu(7, "Insert empty level here");
    // Both refusals have to be there before they are read by index; the first comes from adding,
    // the second from inserting.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "The levelset holds 500 levels, the most it can.");
    EXPECT_TRUE(dialogs.shown[1].text.startsWith("Level 500, the last level, is not empty"));
    EXPECT_EQ(f2().MaxLevels(), 500);
    EXPECT_EQ(store().cell(500, 0, 0), 1);
}

TEST_F(LevelOverviewTest, ASetOfMoreThanFiftyLevelsSavesAndLoadsInItsOwnCount) {
    QTemporaryDir dir;
    chooseFromMenu(0, "Add a level at the end");
    chooseFromMenu(0, "Add a level at the end");
    ASSERT_EQ(f2().MaxLevels(), 52);
    store().levelName(52) = "Last";
    // Marks the very last cell of the last level, where a file cut short or read with the wrong
    // number of levels would show first. The cell in level 50 checks the levels before the added
    // ones.
    store().cell(52, 29, 23) = 1000;
    store().cell(50, 0, 0) = 1;
    dialogs.fileAnswers.push_back(dir.filePath("big.LED"));
    f2().speichern1->trigger();
    ASSERT_TRUE(dialogs.fileAnswers.empty());

    // The next run starts with fifty levels and loads all fifty-two.
    overview = nullptr;
    // The second form is built on a reference to the first, so it has to go before form1 is
    // replaced.
    form2.reset();
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>(*form1, dialogs);
    // The new editor starts with 50 levels, so the 52 checked below can come only from the file.
    ASSERT_EQ(f2().MaxLevels(), 50);
    dialogs.fileAnswers.push_back(dir.filePath("big.LED"));
    f2().laden1->trigger();
    EXPECT_EQ(f2().MaxLevels(), 52);
    EXPECT_EQ(store().levelName(52), "Last");
    EXPECT_EQ(store().cell(52, 29, 23), 1000);
    EXPECT_EQ(store().cell(50, 0, 0), 1);
}

// The expected places keep 8 pixels of distance. On the right, the first editor ends at 370 + 540
// = 910, so the overview starts at 918 and is cut to the remaining 362. On the left, 700 - 8 = 692
// remain. Below, it starts at 600 + 8 = 608 with 1024 - 608 = 416 in height, centred on the screen
// at (1280 - 890) / 2 = 195.
TEST(LevelOverviewPlacement, BesideTheEditorWindowsWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize wanted(890, 540);
    const struct {
        const char* what;
        QRect editor;
        QRect placed;
    } cases[] = {
        {"room on the right", QRect(370, 5, 540, 620), QRect(918, 5, 362, 540)},
        {"more room on the left", QRect(700, 5, 540, 620), QRect(0, 5, 692, 540)},
        {"the whole window fits on the right", QRect(0, 5, 300, 620), QRect(308, 5, 890, 540)},
        {"no side, but below", QRect(100, 0, 1100, 600), QRect(195, 608, 890, 416)},
        {"nowhere", QRect(100, 0, 1100, 900), QRect(390, 0, 890, 540)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = LevelOverview::placeBeside(c.editor, screen, wanted);
        EXPECT_EQ(placed, c.placed);
        // Where no side has room, the window keeps its wanted size at the right edge, 1280 - 890 =
        // 390, and overlap with the editor is accepted.
        if (std::string(c.what) != "nowhere") {
            EXPECT_FALSE(placed.intersects(c.editor));
            EXPECT_TRUE(screen.contains(placed));
        }
    }
}

TEST_F(LevelOverviewTest, KeepsItsPlaceAndSizeBetweenRuns) {
    overview->setGeometry(QRect(QPoint(40, 60), QSize(400, 300)));
    // Reads the geometry back instead of using the requested one, as the window system may have
    // adjusted it.
    const QRect placed = overview->geometry();
    QTest::keyClick(overview->view(), Qt::Key_Escape);
    // The next run: a new editor with a new overview reads the editor's settings.
    delete f2().levelOverview;
    // Cleared so that the menu item builds a new window. From here on the test goes through f2(),
    // because the overview member still points to the deleted one.
    f2().levelOverview = nullptr;
    f2().LevelOverview1->trigger();
    ASSERT_NE(f2().levelOverview, nullptr);
    EXPECT_EQ(f2().levelOverview->geometry(), placed);
}

// The menu item, its shortcut and the window it opens, from either editor window.
class LevelOverviewMenuTest : public EditorTest {};

TEST_F(LevelOverviewMenuTest, F2OpensTheOverviewFromBothWindows) {
    const QList<QAction*> options = f2().Otions1->actions();
    // The two checks below read the last and the last but one entry, so the menu must hold enough
    // of them.
    ASSERT_GE(options.size(), 3);
    EXPECT_EQ(options.last(), f2().LevelOverview1);
    EXPECT_TRUE(options[options.size() - 2]->isSeparator());
    EXPECT_EQ(f2().LevelOverview1->text(), "Level overview");
    EXPECT_EQ(f2().LevelOverview1->shortcut().toString(), "F2");

    form1->show();
    form2->show();
    for (QWidget* target :
         {static_cast<QWidget*>(form1->DXDraw1), static_cast<QWidget*>(f2().Button7)}) {
        // F2 would close an overview left open by the first round, so it is hidden before the
        // second window is tried. In the first round there is none yet.
        if (f2().levelOverview)
            f2().levelOverview->hide();
        target->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(target->window()));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F2);
        ASSERT_NE(f2().levelOverview, nullptr) << target->objectName().toStdString();
        EXPECT_TRUE(f2().levelOverview->isVisible()) << target->objectName().toStdString();
    }
}

// Thumbnails are kept as cell pictures shared by all levels; what comes back is exactly what
// was drawn, pixel for pixel, the first time and every time after.
TEST(ThumbnailCacheMemory, KeepsEveryPixelInAQuarterOfAPictureALevel) {
    // Works on the cache directly, without any window: a store filled with a repeatable mix of
    // codes is drawn twice, once through the cache and once afresh, and the two must match.
    constexpr int kLevels = 40;
    LevelStore store = LevelStore::withGrid(30, 24, kLevels);
    store.canvasFillColor = 0x800000; // navy, so that the fill shows in every picture
    // A fixed start value gives the same levels in each run. The low 8 bits are shifted away
    // below, because in a generator of this kind they repeat after a short period.
    uint32_t state = 7;
    for (int32_t& cell : store.levelField.raw()) {
        state = state * 1664525u + 1013904223u;
        const uint32_t roll = (state >> 8) % 100;
        // About 60 of 100 cells stay empty, 25 get a background and 15 a foreground, most of these
        // in front of a background. A roll of 70 gives 1 + 70 % 8 = 7, a roll of 92 gives 100 * (1
        // + 92 % 10) + 92 % 9 = 302.
        cell = roll < 60   ? 0
               : roll < 85 ? 1 + int32_t(roll % 8)
                           : 100 * (1 + int32_t(roll % 10)) + int32_t(roll % 9);
    }
    const Artwork art = Artwork::load();
    ThumbnailCache cache(store, art);
    cache.setLevelCount(kLevels);
    const Artwork scaled = art.scaled(5.0 / 15, 5.0 / 15);
    // The reference picture: drawn straight from the store with artwork scaled from 15 to 5
    // pixels, so it owes nothing to what the cache has kept.
    const auto drawn = [&](int level) {
        QImage image(150, 120, QImage::Format_RGB32);
        PictureOptions options;
        options.level = level;
        options.smallGrid = false;
        renderLevel(image, store, options, scaled, QSize(5, 5));
        return image;
    };
    for (int level = 1; level <= kLevels; ++level)
        ASSERT_EQ(cache.thumbnail(level), drawn(level)) << "drawn, level " << level;
    // The second round gets pictures put together from what was kept in the first, which is where
    // a wrongly shared cell would show.
    for (int level = 1; level <= kLevels; ++level)
        ASSERT_EQ(cache.thumbnail(level), drawn(level)) << "kept, level " << level;
    // A full picture takes 150 * 120 * 4 = 72000 bytes; a quarter of that for 40 levels allows
    // 720000 bytes.
    EXPECT_LE(cache.thumbnailBytes(), std::size_t(kLevels) * 150 * 120 * 4 / 4);

    // A changed level is drawn again; the others stay as they were.
    store.cell(3, 0, 0) = 1000;
    // The cache does not watch the store: it has to be told which level changed before it is asked
    // for the picture.
    cache.markChanged(3);
    EXPECT_EQ(cache.thumbnail(3), drawn(3));
    EXPECT_EQ(cache.thumbnail(4), drawn(4));
}

// With the undo history on, each level operation is one step that undo and redo take back and
// forth: the saved levelset is byte for byte the one before, then the one after. The steps of
// the levels themselves are kept.
TEST_F(LevelOverviewTest, LevelOperationsAreUndoneAndRedoneWithTheHistoryOn) {
    QTemporaryDir dir;
    // The trigger toggles the item, so it is used only when the history is off.
    if (!f2().undohistory1->isChecked())
        f2().undohistory1->trigger();
    for (int level = 1; level <= 50; ++level) {
        // Name, cell and value depend on the level number, so levels in a wrong order give a
        // different file. Level 3 gets 300 + 3 % 5 = 303 in column 3, which the last check of the
        // test relies on.
        store().levelName(level) = "L" + std::to_string(level);
        store().cell(level, level % 30, 0) = 300 + level % 5;
        store().extraValue(level, 2) = level;
    }
    switchTo(3);
    f2().LevelmitaktiverKachelfllen1->trigger(); // a step of level 3
    const int32_t filled = store().cell(3, 10, 10);
    int files = 0;
    // Saves through the menu and returns the bytes of the file. Each call takes a new file name,
    // so no earlier result is overwritten or read by mistake.
    const auto saved = [&] {
        const QString path = dir.filePath(QStringLiteral("s%1.LED").arg(files++));
        dialogs.fileAnswers.push_back(path);
        f2().speichern1->trigger();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    };
    // The cases build on each other: each starts from the levels the one before left after its
    // redo. Level 50 has a name, so the insertion makes the set grow.
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"move 4 to 2", [&] { overview->moveLevelTo(4, 2); }},
        {"insert at 2, the set grows", [&] { chooseFromMenu(2, "Insert empty level here"); }},
        {"add at the end", [&] { chooseFromMenu(0, "Add a level at the end"); }},
        {"delete 2",
         [&] {
             dialogs.confirmAnswers = {true};
             chooseFromMenu(2, "Delete level");
         }},
    };
    for (const auto& c : cases) {
        const QByteArray before = saved();
        const int countBefore = f2().MaxLevels();
        c.run();
        settle();
        const QByteArray after = saved();
        const int countAfter = f2().MaxLevels();
        // If an operation did nothing, the comparisons after undo and redo would hold without
        // meaning; this rules it out.
        ASSERT_NE(before, after) << c.what;
        ASSERT_TRUE(f2().Rckgngig1->isEnabled()) << c.what;

        f2().Rckgngig1->trigger();
        settle();
        EXPECT_EQ(saved(), before) << c.what;
        EXPECT_EQ(f2().MaxLevels(), countBefore) << c.what;
        // The overview has to follow the restored count as well, not just the editor.
        EXPECT_EQ(model().rowCount(), countBefore) << c.what;
        ASSERT_TRUE(f2().Redo1->isEnabled()) << c.what;

        f2().Redo1->trigger();
        settle();
        // Redo also leaves the levels as the next case expects to find them.
        EXPECT_EQ(saved(), after) << c.what;
        EXPECT_EQ(f2().MaxLevels(), countAfter) << c.what;
        EXPECT_EQ(model().rowCount(), countAfter) << c.what;
    }

    // Back through the four operations, then the fill of level 3, which followed its level.
    for (int i = 0; i < 4; ++i)
        f2().Rckgngig1->trigger();
    // Four undo steps take back delete, add, insert and move, in that order, and bring the editor
    // back to level 3.
    EXPECT_EQ(f2().MaxLevels(), 50);
    EXPECT_EQ(f2().CurrentLevel(), 3);
    EXPECT_EQ(store().levelName(3), "L3");
    // The fill is older than the four operations and must still be there after they are undone.
    EXPECT_EQ(store().cell(3, 10, 10), filled);
    // The fifth step belongs to level 3 itself. Its cell is empty again and the 303 from the setup
    // is back, so the step was applied to the right level although that level had changed its
    // number in between.
    f2().Rckgngig1->trigger();
    EXPECT_EQ(store().cell(3, 10, 10), 0);
    EXPECT_EQ(store().cell(3, 3, 0), 303);
}
