#include "EditorFixture.h"

#include <QPainter>

using namespace brakkel;

namespace {

// The cell's pixels of the presented frame.
QImage cellOf(const QImage& frame, int column, int row) {
    return frame.copy(column * 15, row * 15, 15, 15);
}

// What a picture drawn over a given backdrop looks like.
QImage composed(const QImage& backdrop, const QImage& picture) {
    QImage result = backdrop.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    return result;
}

QImage plainCell(QColor fill) {
    QImage image(15, 15, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

} // namespace

class FrameTest : public EditorTest {
protected:
    void SetUp() override { f2().RadioButton1->setChecked(true); } // no grid unless asked
    QImage frame() {
        form1->DrawFrame();
        return form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(FrameTest, BackBufferHasExactlyTheSurfaceSize) {
    EXPECT_EQ(frame().size(), QSize(450, 360));
}

TEST_F(FrameTest, DonutDrawsItsPictureWithTheKeyColourTransparentAndNoBackground) {
    store().cell(1, 3, 2) = 300;
    const QImage donut = form1->art.foregrounds.item(2).picture;
    const QImage cell = cellOf(frame(), 3, 2);
    EXPECT_EQ(cell, composed(plainCell(Qt::black), donut));
    // The key colour really is see-through here: some pixels show the black fill.
    EXPECT_EQ(cell.pixelColor(7, 7), QColor(Qt::black)); // the donut's hole

    f2().CheckBox6->setChecked(false); // "show front graphics"
    EXPECT_EQ(cellOf(frame(), 3, 2), plainCell(Qt::black));
}

TEST_F(FrameTest, HeroIsDrawnOverItsPole) {
    store().cell(1, 0, 0) = 1008;
    const QImage pole = form1->art.backgrounds.item(7).picture;
    const QImage hero = form1->art.foregrounds.item(9).picture;
    EXPECT_EQ(cellOf(frame(), 0, 0), composed(composed(plainCell(Qt::black), pole), hero));
}

TEST_F(FrameTest, FillColourIsTheRawDeviceValue) {
    store().canvasFillColor = 128;
    EXPECT_EQ(frame().pixelColor(100, 100), QColor(0, 0, 128));
    store().canvasFillColor = 8388608;
    EXPECT_EQ(frame().pixelColor(100, 100), QColor(128, 0, 0));
}

TEST_F(FrameTest, SmallGridPutsOneDotOnEachCellsTopLeftPixel) {
    f2().RadioButton2->setChecked(true);
    const QImage image = frame();
    const QColor dot(250, 0, 250);
    for (int row : {0, 5, 23})
        for (int column : {0, 7, 29}) {
            EXPECT_EQ(image.pixelColor(column * 15, row * 15), dot) << column << "," << row;
            EXPECT_EQ(image.pixelColor(column * 15 + 1, row * 15), QColor(Qt::black));
            EXPECT_EQ(image.pixelColor(column * 15, row * 15 + 1), QColor(Qt::black));
        }
}

TEST_F(FrameTest, BigGridLinesTheTopAndLeftEdgeOfEveryCell) {
    f2().RadioButton3->setChecked(true);
    const QImage grid = form1->art.grid.item(0).picture;
    EXPECT_EQ(cellOf(frame(), 4, 4), composed(plainCell(Qt::black), grid));
}

TEST_F(FrameTest, UnknownItemsDrawTheMarkAndTheFrameGoesOn) {
    store().cell(1, 1, 1) = 1100; // foreground kind 11 has no picture
    store().cell(1, 2, 1) = 9;    // neither has background code 9
    store().cell(1, 3, 1) = 300;
    const QImage image = frame();
    QImage mark = plainCell(Qt::black);
    {
        QPainter painter(&mark);
        drawUnknownItemMark(painter, 0, 0, 15, 15);
    }
    EXPECT_EQ(cellOf(image, 1, 1), mark);
    EXPECT_EQ(cellOf(image, 2, 1), mark);
    // The cells after the unknown ones are still drawn, and so is the title.
    EXPECT_EQ(cellOf(image, 3, 1),
              composed(plainCell(Qt::black), form1->art.foregrounds.item(2).picture));
    EXPECT_TRUE(form1->windowTitle().startsWith("X: 0  Y: 0  "));
}

TEST_F(FrameTest, CellNumbersAreWrittenOverThePictures) {
    store().cell(1, 0, 0) = 4;
    const QImage without = frame();
    f2().CheckBox1->setChecked(true); // "Feldwerte"
    const QImage with = frame();
    EXPECT_NE(cellOf(with, 0, 0), cellOf(without, 0, 0));
    // Empty cells stay empty unless "0" is ticked.
    EXPECT_EQ(cellOf(with, 5, 5), plainCell(Qt::black));
    f2().CheckBox5->setChecked(true);
    EXPECT_NE(cellOf(frame(), 5, 5), plainCell(Qt::black));
}

TEST_F(FrameTest, TitleShowsTheCursorCellAndTheCounts) {
    store().cell(1, 0, 0) = 304;  // donut
    store().cell(1, 1, 0) = 304;  // donut
    store().cell(1, 2, 0) = 700;  // opponent
    store().cell(1, 3, 0) = 800;  // a further opponent picture: not counted
    store().cell(1, 4, 0) = 1008; // hero
    store().cell(1, 5, 0) = 400;
    store().cell(1, 6, 0) = 500;
    store().cell(1, 7, 0) = 600;
    store().cell(1, 8, 0) = 100; // bomb: not counted
    store().cursorColumn = 3;
    store().cursorRow = 4;
    frame();
    EXPECT_EQ(form1->windowTitle(),
              "X: 3  Y: 4   - Donuts: 2  Opps: 1  Nubos: 1  Goals: 1  Phoenix: 1  ?: 1");

    f2().showstatus1->setChecked(false);
    frame();
    EXPECT_EQ(form1->windowTitle(), "X: 3  Y: 4  ");

    // Left of or above the surface the title keeps its text; frames are still drawn.
    store().cursorColumn = -1;
    store().cell(1, 9, 9) = 300;
    form1->changes.levelChanged(1, ChangedArea{9, 9, 1, 1}); // as every edit reports it
    const QImage image = frame();
    EXPECT_EQ(form1->windowTitle(), "X: 3  Y: 4  ");
    EXPECT_NE(cellOf(image, 9, 9), plainCell(Qt::black));
}

TEST_F(FrameTest, TheTimerSwallowsAFailedFrame) {
    EXPECT_EQ(form1->DXTimer1->interval(), 50);
    // A frame that fails (here: a level beyond the store) is swallowed.
    f2().UpDown6->setMaximum(60);
    f2().UpDown6->setPosition(60);
    EXPECT_NO_THROW(form1->DXTimer1Timer());
    EXPECT_TRUE(dialogs.shown.empty());
}
