#include "EditorFixture.h"

#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace brakkel;

namespace {

// Mean over all pixels and channels of the absolute difference, 0..255.
double meanDifference(const QImage& a, const QImage& b) {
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
    LevelOverview* overview = nullptr;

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
    QModelIndex index(int level) { return model().index(level - 1); }
    QImage thumbnail(int level) { return index(level).data(Qt::DecorationRole).value<QImage>(); }
    bool passes(int level) { return index(level).data(ThumbnailModel::PassesRole).toBool(); }
    QString tooltip(int level) { return index(level).data(Qt::ToolTipRole).toString(); }
    QWidget* viewport() { return overview->view()->viewport(); }
    QPoint centreOf(int level) {
        overview->view()->scrollTo(index(level));
        return overview->view()->visualRect(index(level)).center();
    }
    // Lets the event loop run, so that reported changes reach the overview the way they do in
    // the editor: after the command that made them.
    void settle() { QTest::qWait(5); }

    // Every item the game's rules ask for, but no Nubo.
    void allButNubo(int level) {
        const int32_t items[] = {300, 400, 500, 700};
        for (int i = 0; i < 4; ++i)
            store().cell(level, i, 0) = items[i];
        form1->changes.levelChanged(level);
    }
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

    form1->DrawFrame();
    const QImage canvas = form1->DXDraw1->surface();
    const QImage thumb = thumbnail(2);
    ASSERT_EQ(thumb.size(), QSize(150, 120)); // 30 x 24 cells of 5 pixels
    const QImage scaled =
        canvas.scaled(thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    bool operator==(const Shown&) const = default;
};
} // namespace

TEST_F(LevelOverviewTest, ClickAndEnterSwitchLikeTheLevelArrows) {
    store().levelName(3) = "Cave";
    for (auto [k, value] :
         {std::pair{3, 21333}, {5, 2024}, {6, 1012}, {7, 5}, {10, 1007}, {12, 4001}})
        store().extraValue(3, k) = value;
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
        ASSERT_TRUE(f2().Rckgngig1->isEnabled());
        ASSERT_FALSE(f2().Memo2->toPlainText().isEmpty());
    };

    backOnLevelOne();
    f2().UpDown6->click(UpDown::Button::Next);
    f2().UpDown6->click(UpDown::Button::Next);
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
    EXPECT_FALSE(passes(1));
    EXPECT_TRUE(tooltip(1).contains("You need exactly one Nubo!")) << tooltip(1).toStdString();
    const QImage before = thumbnail(1);
    thumbnail(50); // drawn once, out of view

    store().activeItem = 1000; // Nubo
    const QPoint cell(10 * 15 + 7, 8 * 15 + 7);
    QTest::mouseMove(form1->DXDraw1, cell);
    QTest::mousePress(form1->DXDraw1, Qt::LeftButton, {}, cell);
    QTest::mouseRelease(form1->DXDraw1, Qt::LeftButton, {}, cell);
    ASSERT_EQ(store().cell(1, 10, 8), 1000);
    settle();

    EXPECT_FALSE(model().cache().thumbnailIsStale(50)) << "only the changed level is redrawn";
    const QImage after = thumbnail(1);
    const QRect painted(10 * 5, 8 * 5, 5, 5);
    EXPECT_NE(after.copy(painted), before.copy(painted));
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
    passing(2);
    passing(4);
    settle();
    ThumbnailView* view = overview->view();
    overview->onlyFailing()->setChecked(true);
    for (int level = 1; level <= 6; ++level)
        EXPECT_EQ(view->isRowHidden(level - 1), level == 2 || level == 4) << level;

    passing(5);                // a level that starts passing leaves the filtered list
    store().cell(2, 4, 0) = 0; // and one that stops passing comes back
    form1->changes.levelChanged(2);
    settle();
    EXPECT_TRUE(view->isRowHidden(4));
    EXPECT_FALSE(view->isRowHidden(1));

    overview->onlyFailing()->setChecked(false);
    for (int level = 1; level <= 50; ++level)
        EXPECT_FALSE(view->isRowHidden(level - 1)) << level;
}

TEST_F(LevelOverviewTest, DraggingAThumbnailMovesItsLevel) {
    f2().UpDown6->click(UpDown::Button::Next);
    f2().EraseLevel1->trigger(); // an undo step on level 2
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
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), (from + to) / 2);
    QTest::mouseMove(viewport(), to);
    EXPECT_EQ(overview->view()->dropTarget(), index(4));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);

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
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    EXPECT_GT(form1->changes.counter(), reports);
    settle();
    EXPECT_EQ(thumbnail(4), movedThumbnail);
    EXPECT_TRUE(index(4).data(ThumbnailModel::CurrentRole).toBool());
}

TEST_F(LevelOverviewTest, InsertAndDeleteFromTheContextMenu) {
    for (int level = 1; level <= 50; ++level)
        store().levelName(level) = "L" + std::to_string(level);
    store().levelName(50).clear();
    store().cell(50, 0, 0) = 1; // the last level is not empty yet
    f2().UpDown6->setPosition(3);
    f2().UpDown6Click();
    const auto run = [this](int level, const QString& caption) {
        std::unique_ptr<QMenu> menu = overview->contextMenuFor(level);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << caption.toStdString();
        chosen->trigger();
    };

    run(2, "Insert empty level here");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "message");
    EXPECT_TRUE(dialogs.shown[0].text.contains("not empty")) << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(store().levelName(2), "L2");
    EXPECT_EQ(store().cell(50, 0, 0), 1);

    store().cell(50, 0, 0) = 0;
    f2().EraseLevel1->trigger();
    run(2, "Insert empty level here");
    EXPECT_EQ(store().levelName(2), "");
    EXPECT_EQ(store().extraValue(2, 1), 2016); // the settings of an untouched level
    EXPECT_EQ(store().levelName(3), "L2");
    EXPECT_EQ(store().levelName(50), "L49");
    EXPECT_EQ(f2().CurrentLevel(), 4);
    EXPECT_EQ(f2().Edit26->text(), "L3");
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());

    dialogs.confirmAnswers = {false, true};
    run(1, "Delete level");
    EXPECT_EQ(store().levelName(1), "L1") << "No keeps the level";
    run(1, "Delete level");
    EXPECT_EQ(dialogs.shown.back().kind, "confirm");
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
    EXPECT_EQ(thumbnail(12).size(), QSize(120, 48));
    EXPECT_EQ(model().rowCount(), 12);
}

// The menu item, its shortcut and the window it opens, from either editor window.
class LevelOverviewMenuTest : public EditorTest {};

TEST_F(LevelOverviewMenuTest, F2OpensTheOverviewFromBothWindows) {
    const QList<QAction*> options = f2().Otions1->actions();
    ASSERT_GE(options.size(), 3);
    EXPECT_EQ(options.last(), f2().LevelOverview1);
    EXPECT_TRUE(options[options.size() - 2]->isSeparator());
    EXPECT_EQ(f2().LevelOverview1->text(), "Level overview");
    EXPECT_EQ(f2().LevelOverview1->shortcut().toString(), "F2");

    form1->show();
    form2->show();
    for (QWidget* target :
         {static_cast<QWidget*>(form1->DXDraw1), static_cast<QWidget*>(f2().Button7)}) {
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
