// The canvas on a screen too small for it, and at other zooms.
#include "EditorFixture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

using namespace brakkel;

class CanvasViewTest : public EditorTest {
protected:
    // A grid of columns x rows cells through the hidden geometry controls.
    void setGrid(int columns, int rows) {
        f2().UpDown3->setPosition(columns);
        f2().UpDown3Click();
        f2().UpDown4->setPosition(rows);
        f2().UpDown4Click();
    }
    QRect room() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The title once a frame has been drawn.
    QString title() {
        form1->DrawFrame();
        return form1->windowTitle();
    }
    DXDraw& canvas() { return *form1->DXDraw1; }
    // Turns the wheel over the canvas by one notch.
    void wheel(int notches, Qt::KeyboardModifiers modifiers) {
        const QPointF at(20, 20);
        QWheelEvent event(at, canvas().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas(), &event);
    }
    void key(QKeySequence keys) { QTest::keySequence(form2.get(), keys); }
    // Both windows, a 100 x 100 grid scrolled to 600, 600, the mouse over the canvas with
    // Space held; returns where the mouse is.
    QPoint holdSpaceOverAScrolledCanvas() {
        showBothWindows(*form1, *form2);
        setGrid(100, 100);
        form1->scrollCanvasTo(QPoint(600, 600));
        focusControl(&canvas());
        const QPoint at(200, 150);
        QTest::mouseMove(&canvas(), at);
        QTest::keyPress(&canvas(), Qt::Key_Space);
        return at;
    }
};

TEST_F(CanvasViewTest, AGridLargerThanTheScreenFitsWithTheEditorWindowBelowIt) {
    showBothWindows(*form1, *form2);
    setGrid(100, 100);
    const QRect canvasFrame = form1->frameGeometry();
    const QRect editorFrame = form2->frameGeometry();
    EXPECT_TRUE(room().contains(canvasFrame)) << canvasFrame.x() << "," << canvasFrame.y();
    EXPECT_TRUE(room().contains(editorFrame)) << editorFrame.x() << "," << editorFrame.y();
    EXPECT_EQ(editorFrame.top(), canvasFrame.bottom() + 1);
    // As large as the room allows: the editor window's bottom is the screen's.
    EXPECT_EQ(editorFrame.bottom(), room().bottom());
    // The surface keeps the grid's size; the window shows part of it, with both bars.
    EXPECT_EQ(canvas().size(), QSize(1500, 1500));
    EXPECT_TRUE(form1->horizontalScroll->isVisible());
    EXPECT_TRUE(form1->verticalScroll->isVisible());

    // Back to a grid that fits: the window as it always was.
    setGrid(30, 24);
    EXPECT_FALSE(form1->horizontalScroll->isVisible());
    EXPECT_FALSE(form1->verticalScroll->isVisible());
    EXPECT_EQ(form1->size(), QSize(466, 385));
    EXPECT_EQ(canvas().pos(), QPoint(8, 8));
    EXPECT_EQ(form1->Image1->y(), 8 + 360);
    EXPECT_EQ(canvas().viewOffset(), QPoint(0, 0));
}

// A new grid is laid out afresh: its view starts at the top-left corner, wherever the view of
// the old one was scrolled to.
TEST_F(CanvasViewTest, ANewGridIsShownFromItsTopLeftCorner) {
    showBothWindows(*form1, *form2);
    setGrid(100, 100);
    form1->scrollCanvasTo(QPoint(300, 400));
    ASSERT_EQ(canvas().viewOffset(), QPoint(300, 400));
    f2().UpDown3->setPosition(90);
    f2().UpDown3Click();
    ASSERT_TRUE(form1->horizontalScroll->isVisible());
    EXPECT_EQ(canvas().viewOffset(), QPoint(0, 0));
    EXPECT_EQ(form1->horizontalScroll->value(), 0);
    EXPECT_EQ(form1->verticalScroll->value(), 0);
}

TEST_F(CanvasViewTest, TheMouseMeetsTheCellsOfTheScrolledView) {
    showBothWindows(*form1, *form2);
    setGrid(100, 100);
    form1->scrollCanvasTo(QPoint(form1->horizontalScroll->maximum(), 150));
    const QPoint offset = canvas().viewOffset();
    ASSERT_EQ(offset, QPoint(1500 - canvas().shownSize().width(), 150));

    const QPoint at(canvas().shownSize().width() - 3, 20); // near the right edge, seen
    QTest::mouseMove(&canvas(), at);
    EXPECT_TRUE(title().startsWith("X: 99  Y: 11  ")) << title().toStdString();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, at);
    EXPECT_EQ(store().cell(1, 99, 11), 1);

    // The view scrolled under a mouse at rest: the title names the cell now under it.
    form1->scrollCanvasTo(QPoint(offset.x() - 150, 0));
    EXPECT_TRUE(title().startsWith("X: 89  Y: 1  ")) << title().toStdString();
}

TEST_F(CanvasViewTest, AStrokeNearTheVisibleEdgeScrollsOnToTheEnd) {
    showBothWindows(*form1, *form2);
    setGrid(100, 100);
    const int right = canvas().shownSize().width() - 1;
    const int firstHidden = (right + 1) / 15 + 1; // a column not shown at first
    QTest::mouseMove(&canvas(), QPoint(right - 30, 52));
    QTest::mousePress(&canvas(), Qt::LeftButton, {}, QPoint(right - 30, 52));
    QTest::mouseMove(&canvas(), QPoint(right - 2, 52));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form1->horizontalScroll->value() == form1->horizontalScroll->maximum(); },
        10000));
    QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, QPoint(right - 2, 52));
    EXPECT_EQ(store().cell(1, firstHidden, 3), 1);
    EXPECT_EQ(store().cell(1, 99, 3), 1);
    EXPECT_EQ(store().cell(1, 99, 2), 0);
    // Released, it stays.
    const QPoint offset = canvas().viewOffset();
    QTest::qWait(100);
    EXPECT_EQ(canvas().viewOffset(), offset);
}

TEST_F(CanvasViewTest, ZoomGoesByItsStepsAndActualSizeRestoresTheWindow) {
    showBothWindows(*form1, *form2);
    const QSize actual = form1->size();
    ASSERT_EQ(form1->zoom(), 100);
    struct Step {
        QKeySequence keys;
        int zoom;
    } steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), 200}, {QKeySequence(Qt::CTRL | Qt::Key_Equal), 300},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), 400}, {QKeySequence(Qt::CTRL | Qt::Key_Plus), 400},
        {QKeySequence(Qt::CTRL | Qt::Key_0), 100},    {QKeySequence(Qt::CTRL | Qt::Key_Minus), 50},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 25}, {QKeySequence(Qt::CTRL | Qt::Key_Minus), 25},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), 50}, {QKeySequence(Qt::CTRL | Qt::Key_0), 100},
    };
    for (const Step& step : steps) {
        key(step.keys);
        EXPECT_EQ(form1->zoom(), step.zoom) << step.keys.toString().toStdString();
        EXPECT_EQ(canvas().size(), QSize(450, 360) * step.zoom / 100);
        EXPECT_TRUE(room().contains(form1->frameGeometry()));
        EXPECT_TRUE(room().contains(form2->frameGeometry()));
    }
    EXPECT_EQ(form1->size(), actual);
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(form1->size(), QSize(225 + 16, 180 + 25));
}

TEST_F(CanvasViewTest, AZoomedPictureIsSharpAndTheMouseMeetsItsCells) {
    showBothWindows(*form1, *form2);
    store().cell(1, 1, 1) = 1008;
    form1->DrawFrame();
    const QImage picture = canvas().presented().copy(0, 0, 60, 60);
    for (int zoom : {200, 300, 50, 25}) {
        form1->setZoom(zoom);
        form1->scrollCanvasTo(QPoint(0, 0)); // zoomed in, the view keeps its middle
        const QImage shown = canvas()
                                 .grab(QRect(0, 0, 60 * zoom / 100, 60 * zoom / 100))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage nearest = picture.scaled(picture.size() * zoom / 100, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);
        // Every shown pixel is one of the picture's own colours, put where nearest neighbour
        // puts it (give or take the pixel a rounding moves it).
        int misplaced = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                misplaced += shown.pixel(x, y) != nearest.pixel(x, y);
        EXPECT_LT(misplaced, shown.width() * 2) << "zoom " << zoom;
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_TRUE(colours.contains(shown.pixel(x, y)))
                    << "a smoothed pixel at " << x << "," << y << " zoom " << zoom;
    }

    struct Case {
        int zoom;
        QPoint at;
        int column, row;
    } cases[] = {{200, {45, 75}, 1, 2},
                 {300, {45, 44}, 1, 0},
                 {50, {45, 75}, 6, 10},
                 {25, {45, 75}, 12, 20},
                 {100, {45, 75}, 3, 5}};
    for (const Case& c : cases) {
        form1->setZoom(c.zoom);
        form1->scrollCanvasTo(QPoint(0, 0));
        QTest::mouseMove(&canvas(), c.at);
        EXPECT_TRUE(title().startsWith(QStringLiteral("X: %1  Y: %2  ").arg(c.column).arg(c.row)))
            << "zoom " << c.zoom << ": " << title().toStdString();
    }
}

TEST_F(CanvasViewTest, CtrlAndTheWheelZoomThePlainWheelDoesNothing) {
    showBothWindows(*form1, *form2);
    wheel(1, Qt::NoModifier);
    EXPECT_EQ(form1->zoom(), 100);
    EXPECT_EQ(canvas().viewOffset(), QPoint(0, 0));
    wheel(1, Qt::ControlModifier);
    EXPECT_EQ(form1->zoom(), 200);
    wheel(-2, Qt::ControlModifier);
    EXPECT_EQ(form1->zoom(), 50);
}

TEST_F(CanvasViewTest, NothingZoomsWhileTheManualIsShown) {
    showBothWindows(*form1, *form2);
    form1->setZoom(200);
    f2().howtouse1->trigger();
    ASSERT_FALSE(f2().Memo1->isHidden());
    wheel(1, Qt::ControlModifier);
    wheel(-1, Qt::ControlModifier);
    EXPECT_EQ(form1->zoom(), 200);
    // Combinations whose Ctrl was already held: only their last key arrives, and returns
    // from the manual.
    for (QWidget* target :
         {static_cast<QWidget*>(form1->DXDraw1), static_cast<QWidget*>(f2().Memo1)})
        for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Equal, Qt::Key_Minus, Qt::Key_0}) {
            f2().howtouse1->trigger();
            focusControl(target);
            QTest::simulateEvent(target, true, key, Qt::ControlModifier, QString(), false);
            EXPECT_TRUE(f2().Memo1->isHidden());
            EXPECT_EQ(form1->zoom(), 200) << target->objectName().toStdString() << " " << key;
        }
}

namespace {

// The cell the surface shows at a position of the canvas widget.
QPoint cellAt(DXDraw& canvas, QPointF at, int cellSize = 15) {
    const QPoint p = canvas.surfacePoint(at);
    return {p.x() / cellSize, p.y() / cellSize};
}

void sendWheel(DXDraw& canvas, QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &event);
}

} // namespace

// The wheel scrolls a view that has scroll bars, a cell for each of the lines a wheel step
// scrolls; with Shift, or a sideways wheel, across. Where there is no bar nothing moves.
TEST_F(CanvasViewTest, TheWheelScrollsOnlyWhereThereIsSomethingToScroll) {
    showBothWindows(*form1, *form2);
    const int lines = QApplication::wheelScrollLines();
    const QPointF at(30, 30);
    for (QPoint angle : {QPoint(0, -120), QPoint(-120, 0)})
        for (Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            sendWheel(canvas(), at, angle, modifiers);
            EXPECT_EQ(canvas().viewOffset(), QPoint(0, 0));
        }
    EXPECT_EQ(form1->zoom(), 100);

    setGrid(100, 100);
    ASSERT_TRUE(form1->verticalScroll->isVisible());
    struct Step {
        const char* what;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        QPoint offset;
    } steps[] = {
        {"up at the top", {0, 120}, {}, {0, 0}},
        {"down", {0, -120}, {}, {0, 15 * lines}},
        {"down two", {0, -240}, {}, {0, 45 * lines}},
        {"shift: right", {0, -120}, Qt::ShiftModifier, {15 * lines, 45 * lines}},
        {"sideways wheel: left", {120, 0}, {}, {0, 45 * lines}},
        {"up", {0, 120}, {}, {0, 30 * lines}},
    };
    for (const Step& step : steps) {
        sendWheel(canvas(), at, step.angle, step.modifiers);
        EXPECT_EQ(canvas().viewOffset(), step.offset) << step.what;
        EXPECT_EQ(form1->zoom(), 100) << step.what;
    }
    // Only the way with a bar moves: a level of 100 columns and 10 rows scrolls across only.
    setGrid(100, 10);
    ASSERT_FALSE(form1->verticalScroll->isVisible());
    sendWheel(canvas(), at, {0, -120}, {});
    EXPECT_EQ(canvas().viewOffset(), QPoint(0, 0));
    sendWheel(canvas(), at, {0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(canvas().viewOffset(), QPoint(15 * lines, 0));
}

// Ctrl and the wheel zoom about the mouse: the cell under it stays under it at every step in
// and out. Actual size keeps it too while the mouse is over the canvas. The cells are large
// enough that the view scrolls both ways at every zoom: where the whole level fits one way,
// there is nothing to scroll that way and the window takes the level's size.
TEST_F(CanvasViewTest, ZoomingKeepsTheCellUnderTheMouse) {
    showBothWindows(*form1, *form2);
    constexpr int kCell = 34;
    f2().UpDown1->setPosition(kCell);
    f2().UpDown1Click();
    f2().UpDown2->setPosition(kCell);
    f2().UpDown2Click();
    setGrid(100, 100);
    form1->setZoom(25);
    ASSERT_TRUE(form1->horizontalScroll->isVisible());
    ASSERT_TRUE(form1->verticalScroll->isVisible());
    // The middle of the cell a third across and down the view, so that no rounding of a
    // pixel takes the mouse to the next cell.
    const QPoint cell = cellAt(
        canvas(), QPointF(canvas().shownSize().width() / 3.0, canvas().shownSize().height() / 3.0),
        kCell);
    const QPointF at =
        (QPointF(cell) * kCell + QPointF(kCell / 2.0, kCell / 2.0)) / 4 - canvas().viewOffset();
    QTest::mouseMove(&canvas(), at.toPoint());
    ASSERT_EQ(cellAt(canvas(), at, kCell), cell);
    for (int zoom : {50, 100, 200, 300, 400}) {
        sendWheel(canvas(), at, {0, 120}, Qt::ControlModifier);
        ASSERT_EQ(form1->zoom(), zoom);
        EXPECT_EQ(cellAt(canvas(), at, kCell), cell) << "in to " << zoom;
    }
    for (int zoom : {300, 200, 100, 50, 25}) {
        sendWheel(canvas(), at, {0, -120}, Qt::ControlModifier);
        ASSERT_EQ(form1->zoom(), zoom);
        EXPECT_EQ(cellAt(canvas(), at, kCell), cell) << "out to " << zoom;
    }

    // From 400 % to the actual size by the key, the mouse resting over the canvas.
    form1->setZoom(400, at);
    ASSERT_EQ(cellAt(canvas(), at, kCell), cell);
    QTest::mouseMove(&canvas(), at.toPoint());
    key(QKeySequence(Qt::CTRL | Qt::Key_0));
    ASSERT_EQ(form1->zoom(), 100);
    EXPECT_EQ(cellAt(canvas(), at, kCell), cell);

    // The keys zoom about the middle of the view.
    const QPointF middle(canvas().shownSize().width() / 2.0, canvas().shownSize().height() / 2.0);
    const QPoint shownInMiddle = canvas().surfacePoint(middle);
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    ASSERT_EQ(form1->zoom(), 200);
    const QPoint middleNow = canvas().surfacePoint(
        QPointF(canvas().shownSize().width() / 2.0, canvas().shownSize().height() / 2.0));
    EXPECT_LE((middleNow - shownInMiddle).manhattanLength(), 2);
}

// Space held over the canvas: a drag with the left button moves the view the way the mouse
// goes and changes no cell; the middle button keeps its meaning.
TEST_F(CanvasViewTest, SpaceAndADragPanTheViewAndPaintNothing) {
    const QPoint from = holdSpaceOverAScrolledCanvas();
    ASSERT_TRUE(canvas().panning());
    EXPECT_EQ(canvas().cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas(), from + QPoint(-40, 25));
    QTest::mouseMove(&canvas(), from + QPoint(-100, 70));
    QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, from + QPoint(-100, 70));
    EXPECT_EQ(canvas().viewOffset(), QPoint(700, 530));
    EXPECT_EQ(store().levelField, CellArray(100, 100 * 50));
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());

    // Let go of Space: the left button paints again.
    QTest::keyRelease(&canvas(), Qt::Key_Space);
    EXPECT_FALSE(canvas().panning());
    EXPECT_NE(canvas().cursor().shape(), Qt::OpenHandCursor);
    const QPoint at(45, 45);
    QTest::mouseMove(&canvas(), at);
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, at);
    const QPoint cell = cellAt(canvas(), at);
    EXPECT_EQ(store().cell(1, cell.x(), cell.y()), 1);
    EXPECT_EQ(canvas().viewOffset(), QPoint(700, 530));
}

// A pan whose release went elsewhere (a grab, off the screen) ends at the first move that
// comes without the left button: plain moves after it move the view no more.
TEST_F(CanvasViewTest, APanWhoseReleaseWentElsewhereEndsAtThePlainMove) {
    const QPoint from = holdSpaceOverAScrolledCanvas();
    QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas(), from + QPoint(-40, 25));
    ASSERT_EQ(canvas().viewOffset(), QPoint(640, 575));
    for (const QPoint to : {QPoint(100, 100), QPoint(300, 200)}) {
        QMouseEvent plainMove(QEvent::MouseMove, to, canvas().mapToGlobal(to), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &plainMove);
    }
    EXPECT_EQ(canvas().viewOffset(), QPoint(640, 575));
    EXPECT_EQ(store().levelField, CellArray(100, 100 * 50));
    QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, QPoint(300, 200));
    QTest::keyRelease(&canvas(), Qt::Key_Space);
}
