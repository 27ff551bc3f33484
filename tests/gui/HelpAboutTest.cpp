#include "EditorFixture.h"

#include "canvas/FrameRenderer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>

using namespace brakkel;

namespace {

// A key pressed while the editor window has the focus, as the system delivers it.
void pressKey(QWidget* window, int key, const QString& text = {}) {
    // A key goes to the focused control, but focus may lie nowhere or in another window of the
    // program; then the window itself gets the key. sendEvent delivers at once, so the effects can
    // be checked right after the call.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window)
        target = window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

class HelpAboutTest : public EditorTest {
protected:
    // Reads the menus in the order of topMenus(), so a failed comparison shows by its position
    // which menu is off.
    std::array<bool, 5> menusEnabled() {
        std::array<bool, 5> states{};
        for (int i = 0; i < 5; ++i)
            states[i] = f2().topMenus()[i]->menuAction()->isEnabled();
        return states;
    }
};

TEST_F(HelpAboutTest, ManualShowsItsTwentyThreeLinesInPlaceOfThePanel) {
    f2().howtouse1->trigger();
    EXPECT_FALSE(f2().Memo1->isHidden());
    EXPECT_TRUE(f2().Panel1->isHidden());
    // An array initialised with empty braces holds five times false: each of the menus is off.
    EXPECT_EQ(menusEnabled(), (std::array<bool, 5>{}));
    const QStringList expected = {
        "With this editor you can create your own levels for Brakkel - oskel edition.",
        "",
        "The editor works like a paint program. You simply choose an item and draw it on the "
        "level surface.",
        "To choose an item: click on it. The items in the first row are the 'background'- items "
        "and the items in the ",
        "second row are the foreground things. A foreground item can be placed on a background "
        "item. So two items ",
        "can exists at the same place!",
        "",
        "To make a valid level you have to:",
        "  - draw only one Nubo",
        "  - draw one or more opponents (but not more than 15)",
        "  - place one or more donuts",
        "  - place between one and 10 reborn-fields (the red cubes called Phoenix)",
        "  - place between one or ten goals",
        "  - do NOT enable more random coins than you have put '?'",
        "",
        "After you have created your levelset you have to finalize it, to make it ready for "
        "playing. Click on 'FINAL ",
        "LEVELSET' and 'CREATE AND SAVE FINAL LEVELSET'. Type in a name for this set and save "
        "it! A levelset ",
        "will contain the levels from 1 to the actual level (up to 50).",
        "",
        "VERY IMPORTANT: Do NOT (!!) rename the levelset after you have created it because it "
        "is protected with a ",
        "checksum and this checksum also contains the levelname!  ",
        "",
        "Press any key to return to the editor...",
    };
    const QStringList lines = f2().Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 23);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    EXPECT_TRUE(f2().Memo1->isReadOnly());
}

TEST_F(HelpAboutTest, AnyKeyReturnsFromTheManualAndRestoresOnlyTheFiveMenus) {
    struct Key {
        int key;
        const char* text;
    } keys[] = {{Qt::Key_A, "a"}, {Qt::Key_Left, ""}, {Qt::Key_Escape, "\x1b"}};
    // The items keep their own states: the manual switches only the five menus.
    f2().laden1->setEnabled(false);
    // One item is set off and one on, against a blanket restore: switching every item on would
    // show at laden1, switching every item off at Rckgngig1.
    f2().Rckgngig1->setEnabled(true);
    for (const Key& k : keys) {
        f2().howtouse1->trigger();
        ASSERT_TRUE(f2().Panel1->isHidden());
        pressKey(form2.get(), k.key, QString::fromLatin1(k.text));
        EXPECT_TRUE(f2().Memo1->isHidden()) << k.key;
        EXPECT_FALSE(f2().Panel1->isHidden()) << k.key;
        EXPECT_EQ(menusEnabled(), (std::array<bool, 5>{true, true, true, true, true}));
        EXPECT_FALSE(f2().speichern2->isEnabled());
        EXPECT_FALSE(f2().laden1->isEnabled());
        EXPECT_TRUE(f2().Rckgngig1->isEnabled());
        // The manual must be reachable again, since the next round of the loop opens it through
        // this same item.
        EXPECT_TRUE(f2().howtouse1->isEnabled());
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HelpAboutTest, KeyWhileThePanelIsShownChangesNothing) {
    // A menu that something else switched off stays off: the key only leaves the manual.
    f2().Bearbeiten1->menuAction()->setEnabled(false);
    pressKey(form2.get(), Qt::Key_Space, " ");
    EXPECT_TRUE(f2().Memo1->isHidden());
    EXPECT_FALSE(f2().Panel1->isHidden());
    // The third entry belongs to Bearbeiten1. A key handler that enabled the menus without looking
    // whether the manual is open would turn it to true.
    EXPECT_EQ(menusEnabled(), (std::array<bool, 5>{true, true, false, true, true}));
}

TEST_F(HelpAboutTest, AboutShowsTheInformationBox) {
    f2().about1->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const FakeDialogs::Shown& box = dialogs.shown[0];
    EXPECT_EQ(box.kind, "message");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    // Splitting at CR LF and then looking for single CR or LF characters proves that no line of
    // the text ends in another way.
    const QStringList lines = box.text.split("\r\n");
    ASSERT_EQ(lines.size(), 8);
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains('\r') || line.contains('\n')) << line.toStdString();
    EXPECT_EQ(lines[0], "** Brakkel **");
    EXPECT_EQ(lines[1], "Editor for Oskel version   ");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Version 1.0");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Author: the Brakkel level editor project");
    EXPECT_EQ(lines[6], "E-mail: editor@example.org");
    EXPECT_EQ(lines[7], "Web: https://www.example.org/brakkel");
}

TEST_F(HelpAboutTest, ShowStatusTogglesOnceAndTheTitleFollows) {
    store().cell(1, 1, 1) = 300;
    // The expected counts are built by hand: the one cell set above, 300, is a donut, and the
    // other counts keep their initial values.
    StatusCounts counts;
    counts.donuts = 1;
    f2().showstatus1->trigger();
    EXPECT_FALSE(f2().showstatus1->isChecked());
    // Without counts the title ends after the cursor position. The test draws no frame itself, so
    // the toggle has to refresh the title.
    EXPECT_EQ(form1->windowTitle(), statusTitle(0, 0, nullptr));
    f2().showstatus1->trigger();
    EXPECT_TRUE(f2().showstatus1->isChecked());
    EXPECT_EQ(form1->windowTitle(), statusTitle(0, 0, &counts));
}

// Help → "User guide" hands the README to the desktop's viewer; the manual stays as it is.
TEST_F(HelpAboutTest, UserGuideOpensTheReadmeInTheDesktopsViewer) {
    QStringList items;
    for (QAction* action : f2().Info1->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"About", "Manual", "User guide"}));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    f2().UserGuide1->trigger();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(catcher.urls.size(), 1);
    ASSERT_TRUE(catcher.urls[0].isLocalFile());
    const QString guide = catcher.urls[0].toLocalFile();
    EXPECT_EQ(QFileInfo(guide).fileName(), "README.md");
    QFile file(guide);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << guide.toStdString();
    EXPECT_TRUE(file.readLine().startsWith("# Brakkel Level Editor"));
}
