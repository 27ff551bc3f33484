// Frames come when something the canvas shows changes, and only then.
#include "EditorFixture.h"

#include "canvas/FrameRenderer.h"

#include <QElapsedTimer>
#include <QSignalBlocker>
#include <functional>

using namespace brakkel;

class FrameOnChangeTest : public EditorTest {
public: // the steps of the table below reach in
    PictureOptions options() const {
        PictureOptions o;
        o.level = f2c().CurrentLevel();
        o.showBackGraphics = f2c().CheckBox3->isChecked();
        o.showFrontGraphics = f2c().CheckBox6->isChecked();
        o.smallGrid = f2c().RadioButton2->isChecked();
        o.bigGrid = f2c().RadioButton3->isChecked();
        o.cellNumbers = f2c().CheckBox1->isChecked();
        o.numbersForZero = f2c().CheckBox5->isChecked();
        return o;
    }
    const TForm2& f2c() const { return *form2; }
    // The whole picture drawn afresh, as the first frame draws it.
    QImage wholePicture() const { return renderLevel(form1->store, options(), form1->art); }
    QImage presented() const {
        return form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32);
    }
    using EditorTest::f2;
    using EditorTest::store;
    // Both windows shown and the application active, past the frames start-up asked for;
    // active stays false where the platform never makes the application active.
    void runAsOnADesktop(bool& active) {
        ASSERT_NO_FATAL_FAILURE(showBothWindows(*form1, *form2));
        active = makeActive(*form1);
        if (!active)
            return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return form1->DXDraw1->presentCount() >= 1; }, 2000));
        QTest::qWait(200); // whatever start-up still asked for
    }
    void setCell(int column, int row, int32_t value) {
        store().cell(f2().CurrentLevel(), column, row) = value;
        form1->changes.levelChanged(f2().CurrentLevel());
    }
};

// Only the changed part is drawn again; what the frame then presents must still be the whole
// picture, also where pictures reach into the next cells (cells smaller than the pictures)
// and where a picture that reached into them is taken away.
TEST_F(FrameOnChangeTest, AFrameAfterAChangeShowsTheWholePictureOfTheChangedState) {
    struct Step {
        const char* what;
        std::function<void(FrameOnChangeTest&)> change;
    };
    const std::vector<Step> steps = {
        {"donut on a platform", [](FrameOnChangeTest& t) { t.setCell(3, 2, 301); }},
        {"hero beside it", [](FrameOnChangeTest& t) { t.setCell(4, 2, 1008); }},
        {"the donut taken away", [](FrameOnChangeTest& t) { t.setCell(3, 2, 0); }},
        {"an unknown item", [](FrameOnChangeTest& t) { t.setCell(0, 0, 1100); }},
        {"last cell", [](FrameOnChangeTest& t) { t.setCell(29, 23, 304); }},
        {"cells far apart",
         [](FrameOnChangeTest& t) {
             t.setCell(1, 20, 2);
             t.setCell(28, 1, 700);
         }},
        {"a block of donuts",
         [](FrameOnChangeTest& t) {
             for (int c = 9; c <= 12; ++c)
                 for (int r = 8; r <= 11; ++r)
                     t.setCell(c, r, 304);
         }},
        // Pictures of cells two and more to the left and above reach into this one.
        {"a cell inside the block cleared", [](FrameOnChangeTest& t) { t.setCell(11, 11, 0); }},
        {"big grid", [](FrameOnChangeTest& t) { t.f2().RadioButton3->setChecked(true); }},
        {"a cell under the big grid", [](FrameOnChangeTest& t) { t.setCell(5, 5, 3); }},
        {"no front graphics", [](FrameOnChangeTest& t) { t.f2().CheckBox6->setChecked(false); }},
        {"fill colour", [](FrameOnChangeTest& t) { t.store().canvasFillColor = 128; }},
        {"cell numbers", [](FrameOnChangeTest& t) { t.f2().CheckBox1->setChecked(true); }},
        {"a number changed", [](FrameOnChangeTest& t) { t.setCell(6, 6, 1004); }},
        {"a number taken away", [](FrameOnChangeTest& t) { t.setCell(6, 6, 0); }},
        {"another level",
         [](FrameOnChangeTest& t) {
             t.store().cell(2, 1, 1) = 5;
             t.f2().UpDown6->setPosition(2);
         }},
        // The same cell values show other pictures (the unit has no control that is enabled).
        {"another foreground unit", [](FrameOnChangeTest& t) { t.store().foregroundUnit = 3; }},
    };
    for (const QSize cell : {QSize(15, 15), QSize(7, 9), QSize(22, 4)}) {
        f2().UpDown1->setPosition(cell.width());
        f2().UpDown1Click();
        f2().UpDown2->setPosition(cell.height());
        f2().UpDown2Click();
        f2().UpDown6->setPosition(1);
        f2().RadioButton2->setChecked(true);
        f2().CheckBox6->setChecked(true);
        f2().CheckBox1->setChecked(false);
        store().canvasFillColor = 0;
        store().foregroundUnit = kDefaultForegroundUnit;
        form1->DrawFrame();
        ASSERT_EQ(presented(), wholePicture()) << "first frame";
        for (const Step& step : steps) {
            step.change(*this);
            form1->DrawFrame();
            ASSERT_EQ(presented(), wholePicture())
                << step.what << " with cells of " << cell.width() << " x " << cell.height();
        }
    }
}

TEST_F(FrameOnChangeTest, ANewCursorCellChangesOnlyTheTitle) {
    form1->DrawFrame();
    const int frames = form1->DXDraw1->presentCount();
    store().cursorColumn = 5;
    store().cursorRow = 6;
    form1->DrawFrame();
    EXPECT_TRUE(form1->windowTitle().startsWith("X: 5  Y: 6  "));
    EXPECT_EQ(form1->DXDraw1->presentCount(), frames);
}

// The windows as a designer has them: frames come by themselves after changes, none while
// nothing changes, however long.
TEST_F(FrameOnChangeTest, FramesComeAfterChangesAndNotWhileNothingChanges) {
    bool active = false;
    ASSERT_NO_FATAL_FAILURE(runAsOnADesktop(active));
    if (!active)
        GTEST_SKIP() << "this platform never makes the application active";
    DXDraw& canvas = *form1->DXDraw1;
    const int frames = canvas.presentCount();

    QTest::qWait(300); // six periods of the old frame timer
    EXPECT_EQ(canvas.presentCount(), frames) << "frames drawn while nothing changed";

    // A frame asked for without a change presents nothing.
    form1->requestFrame();
    QTest::qWait(120);
    EXPECT_EQ(canvas.presentCount(), frames);

    // A painted cell: the next frame shows it.
    setCell(2, 3, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.presentCount() == frames + 1; }, 1000));
    EXPECT_EQ(presented(), wholePicture());
    EXPECT_NE(presented().copy(30, 45, 15, 15), wholePicture().copy(0, 0, 15, 15));

    // The mouse over another cell: the title follows, the picture is not presented again.
    QTest::mouseMove(&canvas, centre(7, 8));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form1->windowTitle().startsWith("X: 7  Y: 8  "); }, 1000));
    EXPECT_EQ(canvas.presentCount(), frames + 1);

    // An option of the editor window.
    f2().RadioButton3->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.presentCount() == frames + 2; }, 1000));
    EXPECT_EQ(presented(), wholePicture());
    QTest::qWait(200);
    EXPECT_EQ(canvas.presentCount(), frames + 2);
}

// A frame that fails asks for the next one itself: once the cause has gone the canvas is
// drawn again, although nothing else asked for a frame.
TEST_F(FrameOnChangeTest, AFailedFrameIsTriedAgain) {
    bool active = false;
    ASSERT_NO_FATAL_FAILURE(runAsOnADesktop(active));
    if (!active)
        GTEST_SKIP() << "this platform never makes the application active";
    DXDraw& canvas = *form1->DXDraw1;
    const int frames = canvas.presentCount();

    // A level beyond the store: the frames fail.
    f2().UpDown6->setMaximum(60);
    f2().UpDown6->setPosition(60);
    QTest::qWait(150);
    EXPECT_EQ(canvas.presentCount(), frames);

    // The cause gone, and a cell changed, behind the back of every request.
    {
        const QSignalBlocker quiet(f2().UpDown6);
        f2().UpDown6->setPosition(1);
    }
    store().cell(1, 2, 3) = 300;
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.presentCount() > frames; }, 1000))
        << "no frame after the failed one";
    EXPECT_EQ(presented(), wholePicture());
}

// At most one tick per interval; a request after a quiet interval ticks at once.
TEST_F(FrameOnChangeTest, TicksComeAtOnceButNeverSoonerThanTheInterval) {
    QWidget window;
    if (!makeActive(window))
        GTEST_SKIP() << "this platform never makes the application active";
    DXTimer timer;
    int ticks = 0;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> at; // when each tick came
    QObject::connect(&timer, &DXTimer::timer, [&] {
        ++ticks;
        at.push_back(clock.elapsed());
    });
    QCoreApplication::processEvents();
    ASSERT_EQ(ticks, 1);

    timer.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1) << "a second tick within the interval";
    timer.request(); // two requests, one tick
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 2; }, 1000));
    EXPECT_GE(at[1] - at[0], 45) << "two ticks closer than the interval";
    QTest::qWait(100);
    EXPECT_EQ(ticks, 2);

    // The last tick is long enough ago: the next request ticks at the next event loop pass.
    timer.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 3);

    // A paused timer keeps the request for when it runs again.
    timer.setEnabled(false);
    QTest::qWait(60);
    timer.request();
    QTest::qWait(60);
    EXPECT_EQ(ticks, 3);
    timer.setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 4);
}
