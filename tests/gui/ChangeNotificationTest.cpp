#include "EditorFixture.h"

#include <QPushButton>
#include <QTest>
#include <functional>

using namespace brakkel;

// Every command that changes the levelset reports the level it changed, or all levels, so
// that whatever follows the levelset (overview, recovery file, undo history) learns of it.
class ChangeNotificationTest : public EditorTest {
protected:
    std::vector<int> reported;

    void SetUp() override {
        f2().UpDown6->setPosition(2);
        f2().ShowLevelValues();
        store().cell(2, 4, 4) = 300;
        form1->changes.subscribe([this](int level) { reported.push_back(level); });
    }
    void pressButton(QPushButton* button) {
        button->setEnabled(true);
        button->click();
        button->setEnabled(false);
    }
};

TEST_F(ChangeNotificationTest, EachChangingCommandReportsItsLevel) {
    struct Case {
        const char* what;
        std::function<void()> run;
        int level; // the level reported last
    };
    const std::vector<Case> cases = {
        {"erase level", [this] { f2().EraseLevel1->trigger(); }, 2},
        {"fill level", [this] { f2().LevelmitaktiverKachelfllen1->trigger(); }, 2},
        {"undo",
         [this] {
             f2().EraseLevel1->trigger();
             reported.clear();
             f2().Rckgngig1->trigger();
         },
         2},
        {"shift left", [this] { pressButton(f2().Button1); }, 2},
        {"shift down", [this] { pressButton(f2().Button3); }, 2},
        {"paste",
         [this] {
             f2().Levelkopieren1->trigger();
             f2().Leveleinfgen1->trigger();
         },
         2},
        {"merge",
         [this] {
             f2().Levelkopieren1->trigger();
             f2().Levelmischen1->trigger();
         },
         2},
        {"insert to all levels",
         [this] {
             f2().Levelkopieren1->trigger();
             f2().MitallenLevelnmischen1->trigger();
         },
         kAllLevels},
        {"merge with all levels",
         [this] {
             f2().Levelkopieren1->trigger();
             f2().Level1->trigger();
         },
         kAllLevels},
        {"value edit", [this] { f2().valueEdit(4)->setText("77"); }, 2},
        {"value into later levels",
         [this] {
             f2().CheckBox20->setChecked(true);
             f2().valueEdit(4)->setText("78");
         },
         kAllLevels},
        {"name typed", [this] { QTest::keyClicks(f2().Edit26, "Ab"); }, 2},
        {"level count",
         [this] {
             f2().UpDown7->setPosition(40);
             f2().UpDown7Click();
         },
         kAllLevels},
        {"column count",
         [this] {
             f2().UpDown3->setPosition(20);
             f2().UpDown3Click();
         },
         kAllLevels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reported.clear();
        const uint64_t before = form1->changes.counter();
        c.run();
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), c.level);
        EXPECT_GT(form1->changes.counter(), before);
    }
}

TEST_F(ChangeNotificationTest, StrokesReportOnlyCellsThatChange) {
    // Painting the weak platform twice over the same cell changes it once; a move to an
    // empty cell changes that one too.
    form1->DXDraw1MouseMove(5 * 15 + 3, 5 * 15 + 3);
    form1->DXDraw1MouseDown(0, 5 * 15 + 3, 5 * 15 + 3);
    form1->DXDraw1MouseMove(5 * 15 + 5, 5 * 15 + 5);
    form1->DXDraw1MouseUp(0, 5 * 15 + 5, 5 * 15 + 5);
    form1->DXDraw1MouseMove(6 * 15 + 5, 5 * 15 + 5); // no button: nothing changes
    EXPECT_EQ(reported, (std::vector<int>{2}));

    // Showing another level's values stores nothing and reports nothing.
    reported.clear();
    f2().UpDown6->setPosition(3);
    f2().ShowLevelValues();
    EXPECT_TRUE(reported.empty());
}
