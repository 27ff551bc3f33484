/*
 * Pins down what a freshly built editor looks like: the level data, the geometry of both windows,
 * the menu states, the panel and the wording of the standard error box. Most tests act on nothing
 * and read the fixture's forms and store straight after construction, so their expected numbers
 * are start values. The canvas test also shows its window and clicks once to see the size follow
 * the grid. The last test sends two failures through to the recorded dialogs.
 */
#include "EditorFixture.h"

#include <QTest>

#include "store/Errors.h"

#include <QLabel>
#include <QMenu>

using namespace brakkel;

TEST_F(EditorTest, StartupGivesTheFirstFiftyLevelsTheDefaultValues) {
    // Entry k of a level is defaults[k - 1], so entry 1 is 2016, entry 7 is 0 and entry 12 is
    // 1001.
    const int32_t defaults[] = {2016, 1008, 12000, 3008, 1524, 712, 0, 507, 2410, 1000, 1301, 1001};
    for (int level : {1, 2, 50})
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(store().extraValue(level, k), defaults[k - 1]) << level << "/" << k;
    // Level 51 lies past the 50 levels in use, yet it can be read and holds zeros instead of the
    // defaults.
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(store().extraValue(51, k), 0) << k;

    EXPECT_EQ(store().levelField.columns(), 30);
    // One field holds the rows of all levels: 50 levels of 24 rows make 1200.
    EXPECT_EQ(store().levelField.height(), 50 * 24);
    EXPECT_EQ(store().foregroundUnit, 100);
    EXPECT_EQ(store().activeItem, 1);
    EXPECT_EQ(store().paintMode, 2);
    EXPECT_EQ(f2().CurrentLevel(), 1);
    EXPECT_EQ(f2().MaxLevels(), 50);
}

TEST_F(EditorTest, WindowsAreLaidOutAroundTheGrid) {
    // The grid of 30 columns by 24 rows at 15 pixels a cell gives 450 by 360.
    EXPECT_EQ(form1->DXDraw1->size(), QSize(450, 360));
    EXPECT_EQ(form1->size(), QSize(466, 385));
    EXPECT_EQ(form1->DXDraw1->pos(), QPoint(8, 8));
    EXPECT_EQ(form1->Image1->y(), 8 + 360);
    EXPECT_EQ(form1->frameGeometry().top(), 5);
    // The frame height counts the window decoration too, so the second window starts right below
    // the first, which itself begins at 5.
    EXPECT_EQ(form2->frameGeometry().top(), form1->frameGeometry().height() + 5);
    EXPECT_EQ(f2().client->size(), QSize(538, 161));
    EXPECT_EQ(form2->windowTitle(), "Level-Editor for: Brakkel Oskel edition.  V1.02");
}

// The canvas window has no close box, and a close request from elsewhere is refused; only
// ArrangeWindows sizes it.
TEST_F(EditorTest, CanvasWindowRefusesToCloseAndKeepsItsSize) {
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    EXPECT_FALSE(form1->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form1->windowFlags() & Qt::WindowMaximizeButtonHint);
    // close() returns false when the widget ignores the close event.
    EXPECT_FALSE(form1->close());
    EXPECT_TRUE(form1->isVisible());
    // Equal minimum and maximum sizes keep the window from being resized by hand.
    EXPECT_EQ(form1->minimumSize(), QSize(466, 385));
    EXPECT_EQ(form1->maximumSize(), QSize(466, 385));
    // One click adds a column, so the width grows by one 15 pixel cell from 466 to 481 while the
    // height stays.
    f2().UpDown3->click(UpDown::Button::Next);
    EXPECT_EQ(form1->minimumSize(), QSize(481, 385));
    EXPECT_EQ(form1->maximumSize(), QSize(481, 385));
}

TEST_F(EditorTest, MenusStartWithTheirDesignStates) {
    struct Item {
        QAction* action;
        const char* caption;
        const char* shortcut;
        bool enabled;
    } items[] = {
        {f2().laden1, "Load levelset", "Ctrl+O", true},
        {f2().speichern2, "Save levelset", "Ctrl+S", false},
        {f2().speichern1, "Save Levelset as ...", "Ctrl+Shift+S", true},
        {f2().einzelnenLevelladen1, "Load single level", "", true},
        {f2().einzelnenLevelspeichern1, "Save single level", "", true},
        {f2().Beenden1, "Quit", "Ctrl+Q", true},
        {f2().showstatus1, "Show status", "", true},
        {f2().Rckgngig1, "Undo last action", "Ctrl+Z", false},
        {f2().EraseLevel1, "Erase Level", "", true},
        {f2().LevelmitaktiverKachelfllen1, "Fill level with actual platform", "", true},
        {f2().Levelkopieren1, "Copy level", "Ctrl+C", true},
        {f2().Leveleinfgen1, "Paste level", "Ctrl+V", false},
        {f2().Levelmischen1, "Merge level", "Ctrl+M", false},
        {f2().MitallenLevelnmischen1, "Insert to all level", "", false},
        {f2().Level1, "Merge with all level", "", false},
        {f2().finalesLevelsetmitLevelInfospeichern16Bit1, "Create and save final levelset", "",
         true},
        {f2().about1, "About", "", true},
        {f2().howtouse1, "Manual", "", true},
    };
    for (const Item& item : items) {
        EXPECT_EQ(item.action->text(), item.caption);
        EXPECT_EQ(item.action->shortcut().toString(), item.shortcut) << item.caption;
        EXPECT_EQ(item.action->isEnabled(), item.enabled) << item.caption;
    }
    EXPECT_TRUE(f2().showstatus1->isChecked());
    const char* menus[] = {"File", "Options", "Edit", "Final levelset", "Help"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f2().topMenus()[i]->title(), menus[i]);
}

TEST_F(EditorTest, PanelShowsTheWeakPlatformAndLevelOne) {
    EXPECT_EQ(f2().Label27->text(), "Item: Weak platform");
    EXPECT_EQ(f2().Label17->text(), "Level No: 1");
    EXPECT_EQ(f2().image(1)->top(), 2);
    EXPECT_EQ(f2().image(13)->top(), 34);
    // isHidden() reads the widget's own state, so it tells the two apart even while their window
    // is not shown.
    EXPECT_TRUE(f2().Memo1->isHidden());
    EXPECT_FALSE(f2().Panel1->isHidden());
    // Slots without an item carry the blank picture and are disabled.
    EXPECT_FALSE(f2().image(9)->isEnabled());
    EXPECT_FALSE(f2().image(10)->isEnabled());
    EXPECT_TRUE(f2().image(9)->pixmap().isNull());
    EXPECT_FALSE(f2().image(20)->pixmap().isNull());
}

// The last character is compared with the full stop (46) by its code: "?" is 63 and gets one
// appended, while a space (32) and an apostrophe (39) do not. An empty message stays empty.
TEST(StandardErrorBox, AppendsAFullStopUnlessTheMessageEndsInOneOrLower) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Datei nicht gefunden", "Datei nicht gefunden."},
        {"'abc' ist kein gültiger Integerwert", "'abc' ist kein gültiger Integerwert."},
        {"Done.", "Done."},
        {"Why?", "Why?."},
        {"''", "''"}, // an apostrophe sorts below the full stop
        {"x ", "x "},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standardErrorText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
}

TEST_F(EditorTest, AFailingCommandReachesTheStandardErrorBox) {
    // The exception must end inside runCommand, which turns it into an error box.
    runCommand(dialogs, [] { throw InOutError(2); });
    ASSERT_EQ(dialogs.errors(), QStringList{"Datei nicht gefunden."});
    // An invalid number typed into a value edit is reported and stores nothing.
    f2().valueEdit(7)->setText("abc");
    EXPECT_EQ(dialogs.errors().last(), "'abc' ist kein gültiger Integerwert.");
    // Entry 7 starts at 0, so this is still the start value.
    EXPECT_EQ(store().extraValue(1, 7), 0);
}
