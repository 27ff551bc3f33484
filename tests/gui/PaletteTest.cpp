/*
 * Clicks through the editor window's palette and checks that the stored item code, the label text
 * and the slot heights agree. A click on a picture sets store().activeItem, and for foreground
 * pictures the code also depends on store().foregroundUnit, which UpDown9 changes. Paging swaps
 * the pictures in a row without touching the active item. The tests rely on the start-up state,
 * with the weak platform selected and a unit of 100.
 */
#include "EditorFixture.h"

#include "editing/Painting.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace brakkel;

namespace {

// The numbers of the palette pictures raised as selected.
std::vector<int> raised(const TForm2& form) {
    // Selection is read from the slot heights alone: a raised slot sits 6 pixels above its resting
    // place, at 2 instead of 8 in the upper row and at 28 instead of 34 in the lower.
    std::vector<int> numbers;
    for (int n = 1; n <= 20; ++n)
        if (form.image(n)->top() == 2 || form.image(n)->top() == 28)
            numbers.push_back(n);
    return numbers;
}

} // namespace

class PaletteTest : public EditorTest {
protected:
    void click(int image) { QTest::mouseClick(f2().image(image), Qt::LeftButton); }
    // Converted to QImage because that type compares by pixel content, which QPixmap does not
    // offer.
    QImage pictureOf(int image) { return f2().image(image)->pixmap().toImage(); }
};

TEST_F(PaletteTest, ClickingThePictureSelectsItsItemAndLabel) {
    struct Case {
        int image;
        // Background codes equal the slot number; foreground codes are (slot - 10) * unit, so slot
        // 13 gives 3 * 100 = 300.
        int32_t code;
        const char* label;
        int raisedTop;
    } cases[] = {
        {1, 1, "Item: Weak platform", 2},
        {2, 2, "Item: Hard platform", 2},
        {4, 4, "Item: Ladder", 2},
        {5, 5, "Item: - - Pole", 2},
        {6, 6, "Item: I - Pole", 2},
        {7, 7, "Item: T - Pole", 2},
        {8, 8, "Item: + - Pole", 2},
        {13, 300, "Item: Donut", 28},
        {14, 400, "Item: Goal", 28},
        {15, 500, "Item: Phoenix (reincarnation)", 28},
        {16, 600, "Item: places for random coins", 28},
        {17, 700, "Item: Opponent", 28},
        {20, 1000, "Item: Nubo", 28},
    };
    for (const Case& c : cases) {
        // Start from another selection, so that every click is a fresh selection.
        click(c.image == 2 ? 4 : 2);
        click(c.image);
        EXPECT_EQ(store().activeItem, c.code) << c.image;
        EXPECT_EQ(f2().Label27->text(), c.label) << c.image;
        EXPECT_EQ(f2().image(c.image)->top(), c.raisedTop) << c.image;
        // Exactly one raised slot also proves that the slot selected before it has dropped back.
        EXPECT_EQ(raised(f2()), std::vector<int>{c.image});
    }
}

TEST_F(PaletteTest, ClickingTheSelectedPictureAgainChoosesTheEraseItem) {
    click(20);
    EXPECT_EQ(store().activeItem, 1000);
    EXPECT_EQ(f2().Label27->text(), "Item: Nubo");
    EXPECT_EQ(raised(f2()), std::vector<int>{20});

    click(20);
    EXPECT_EQ(store().activeItem, 0);
    EXPECT_EQ(f2().Label27->text(), "Item: Erase items");
    EXPECT_EQ(f2().image(20)->top(), 34);
    EXPECT_TRUE(raised(f2()).empty());

    // The weak platform, selected at start-up, goes the same way.
    click(1);
    // After the erase item no slot is selected, so the first click selects slot 1 and only this
    // second one deselects it.
    click(1);
    EXPECT_EQ(store().activeItem, 0);
    EXPECT_EQ(f2().image(1)->top(), 8);
}

TEST_F(PaletteTest, SelectingAcrossRowsMovesBothSlots) {
    click(1);
    click(13);
    EXPECT_EQ(f2().image(1)->top(), 8);
    EXPECT_EQ(f2().image(13)->top(), 28);
    EXPECT_EQ(store().activeItem, 300);
    EXPECT_EQ(f2().Label27->text(), "Item: Donut");
}

TEST_F(PaletteTest, ClickingAPictureEndsARunningStroke) {
    store().paintMode = kPaintModePaint;
    click(14);
    EXPECT_EQ(store().paintMode, kPaintModeStopped);
}

TEST_F(PaletteTest, ForegroundCodesFollowTheUnit) {
    // Nine steps down take the position from 10 to 1, and the unit from 100 to 10.
    for (int i = 0; i < 9; ++i)
        f2().UpDown9->click(UpDown::Button::Prev);
    ASSERT_EQ(f2().UpDown9->position(), 1);
    click(14);
    // Slot 14 is the fourth foreground picture: 4 * 10 = 40, where the start-up unit gives 400.
    EXPECT_EQ(store().activeItem, 40);
}

TEST_F(PaletteTest, PagingRefillsTheRowAndKeepsTheActiveItem) {
    click(13);
    const QImage weak = pictureOf(1);
    const QImage blank = f2().Image100->pixmap().toImage();

    // A second background page holds no picture: every slot of the row turns blank.
    f2().UpDown5->setMaximum(2);
    // The raised maximum lets this step reach page 2; with a single page the position would stay
    // at 1.
    f2().UpDown5->click(UpDown::Button::Next);
    for (int n : {1, 2, 4, 5, 6, 7, 8, 9, 10}) {
        EXPECT_FALSE(f2().image(n)->isEnabled()) << n;
        EXPECT_EQ(pictureOf(n), blank) << n;
    }
    EXPECT_TRUE(f2().image(13)->isEnabled()); // the other row is left alone
    // Paging lowers slot 13 too, although its row keeps its pictures, so no slot shows the
    // selection while item 300 stays active.
    EXPECT_TRUE(raised(f2()).empty());
    EXPECT_EQ(store().activeItem, 300);
    EXPECT_EQ(f2().Label27->text(), "Item: Donut");

    f2().UpDown5->click(UpDown::Button::Prev);
    EXPECT_TRUE(f2().image(1)->isEnabled());
    EXPECT_EQ(pictureOf(1), weak);
    EXPECT_FALSE(f2().image(9)->isEnabled());

    // The foreground row has one page; clicking its up-down shows page 1 again.
    f2().UpDown8->click(UpDown::Button::Next);
    EXPECT_EQ(f2().UpDown8->position(), 1);
    EXPECT_TRUE(f2().image(20)->isEnabled());
    // Items count from zero, so slot 20, the tenth foreground picture, is item 9.
    EXPECT_EQ(pictureOf(20), QPixmap::fromImage(form1->art.foregrounds.item(9).picture).toImage());
    EXPECT_EQ(store().activeItem, 300);
}

TEST_F(PaletteTest, UnitUpDownSetsTheUnitAndWarnsWhenItIsNotAboveThePictures) {
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    auto labelColour = [&] { return f2().Label8->palette().color(QPalette::WindowText); };
    for (int i = 0; i < 9; ++i)
        f2().UpDown9->click(UpDown::Button::Prev);
    EXPECT_EQ(store().foregroundUnit, 10);
    EXPECT_EQ(f2().Label8->text(), "Transparent: *10");
    // Equality already warns: the unit must be greater than the number of pictures.
    EXPECT_EQ(labelColour(), QColor(Qt::red)); // ten foreground pictures, unit 10

    f2().UpDown9->click(UpDown::Button::Next);
    EXPECT_EQ(store().foregroundUnit, 20);
    EXPECT_EQ(f2().Label8->text(), "Transparent: *20");
    EXPECT_EQ(labelColour(), windowText);

    // Cells already painted keep their numbers.
    store().cell(1, 0, 0) = 304;
    f2().UpDown9->setPosition(10);
    f2().UpDown9->click(UpDown::Button::Next);
    // The click moves the position from 10 to 11, and 11 * 10 = 110.
    EXPECT_EQ(store().foregroundUnit, 110);
    // The cell is not recoded to 3 * 110 + 4 = 334.
    EXPECT_EQ(store().cell(1, 0, 0), 304);
}

TEST_F(PaletteTest, ColourShapesSetTheFrameOrTheCanvasFill) {
    struct Case {
        Shape* shape;
        uint32_t fill;
    } cases[] = {{f2().Shape3, 128}, {f2().Shape2, 8388608}, {f2().Shape1, 0}};
    for (const Case& c : cases) {
        // A value that no shape sets, so that even the fill 0 shows up as a change.
        store().canvasFillColor = 0x123456;
        emit c.shape->mousePressed(Qt::RightButton); // the shapes are disabled: no real click
        EXPECT_EQ(store().canvasFillColor, c.fill) << c.shape->objectName().toStdString();
    }
    // The middle button sets the fill as the right one does; the last case left it at 0.
    emit f2().Shape2->mousePressed(Qt::MiddleButton);
    EXPECT_EQ(store().canvasFillColor, 8388608u);

    const uint32_t fill = store().canvasFillColor;
    emit f2().Shape2->mousePressed(Qt::LeftButton);
    EXPECT_EQ(form1->palette().color(QPalette::Window), QColor(128, 0, 0));
    EXPECT_EQ(store().canvasFillColor, fill);
    emit f2().Shape3->mousePressed(Qt::LeftButton);
    EXPECT_EQ(form1->palette().color(QPalette::Window), QColor(0, 0, 128));

    // Another colour leaves the fill as it is; another sender does nothing.
    Shape teal(QColor(0, 128, 128), nullptr);
    f2().Shape1MouseDown(&teal, Qt::RightButton);
    EXPECT_EQ(store().canvasFillColor, fill);
    f2().Shape1MouseDown(f2().Label15, Qt::LeftButton);
    // A left press would have changed the frame, so the blue left by Shape3 shows that the label
    // was ignored as sender.
    EXPECT_EQ(form1->palette().color(QPalette::Window), QColor(0, 0, 128));
}
