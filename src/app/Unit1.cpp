#include "app/Unit1.h"

#include "app/KeyPreview.h"
#include "app/Unit2.h"
#include "app/WindowFrames.h"
#include "canvas/Fonts.h"
#include "canvas/ToolOverlay.h"
#include "editor/ConflictWatch.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

using namespace brakkel;

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      art(Artwork::load()), DXDraw1(new DXDraw(this)), Image1(new QLabel(this)),
      DXTimer1(new DXTimer(this)) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFont(fonts::windowFont());
    QPalette frame = palette();
    frame.setColor(QPalette::Window, QColor(0, 0, 128)); // navy frame around the surface
    setPalette(frame);
    setAutoFillBackground(true);
    // Only ArrangeWindows changes the size; the user cannot resize the canvas window.
    setFixedSize(464, 407);

    DXDraw1->setObjectName("DXDraw1");
    DXDraw1->setGeometry(8, 8, 449, 385);
    Image1->setObjectName("Image1");
    Image1->setGeometry(8, 8 + 385, 449, 9);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(":/art/strip.xpm"));

    DXTimer1->setObjectName("DXTimer1");
    DXTimer1->setInterval(50);
    connect(DXTimer1, &DXTimer::timer, this, &TForm1::DXTimer1Timer);

    connect(DXDraw1, &DXDraw::mouseMoved, this, &TForm1::DXDraw1MouseMove);
    connect(DXDraw1, &DXDraw::mousePressed, this, &TForm1::DXDraw1MouseDown);
    connect(DXDraw1, &DXDraw::mouseReleased, this, &TForm1::DXDraw1MouseUp);
    connect(DXDraw1, &DXDraw::focusEntered, this, &TForm1::DXDraw1Enter);
    connect(DXDraw1, &DXDraw::focusLeft, this, &TForm1::DXDraw1Exit);
    DXDraw1->setCursor(toolCursor(tools.tool()));
    // Every change of the levelset may be one of the level on the canvas.
    changes.subscribe([this](int) { requestFrame(); });
    new KeyPreview(
        this, [this](QKeyEvent* event) { FormKeyDown(event); },
        [this] { return Form2 && !Form2->Memo1->isHidden(); });
    setAcceptDrops(true);
}

TForm1::~TForm1() = default;

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    // A file dropped on the canvas opens as one dropped on the editor window does.
    if (Form2 && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (Form2->AcceptsDrop(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (Form2 && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (Form2->AcceptsDrop(drop->mimeData())) {
            drop->acceptProposedAction();
            Form2->DropFiles(drop->mimeData());
        } else {
            drop->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// The canvas window has no close box, yet a window manager may offer one anyway or send a
// close request (Alt+F4); closing it would leave the editor running with nothing to paint on.
void TForm1::closeEvent(QCloseEvent* event) {
    event->ignore();
}

// A manager that offers a minimise button anyway must not lose the canvas either.
void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this,
                           [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    askForBareFrame(this);
}

void TForm1::FormActivate() {
    if (Form2 && !Form2->isVisible())
        Form2->show();
}

void TForm1::DXTimer1Timer() {
    try {
        DrawFrame();
    } catch (...) {
        // A failed frame is dropped without a word; the next tick draws a whole new one.
    }
}

FrameOptions TForm1::frameOptions() const {
    FrameOptions options;
    options.level = Form2->CurrentLevel();
    options.showBackGraphics = Form2->CheckBox3->isChecked();
    options.showFrontGraphics = Form2->CheckBox6->isChecked();
    options.smallGrid = Form2->RadioButton2->isChecked();
    options.bigGrid = Form2->RadioButton3->isChecked();
    options.cellNumbers = Form2->CheckBox1->isChecked();
    options.numbersForZero = Form2->CheckBox5->isChecked();
    return options;
}

void TForm1::requestFrame() {
    DXTimer1->request();
}

void TForm1::requestWholeFrame() {
    lastFrameValid_ = false;
    DXTimer1->request();
}

void TForm1::DrawFrame() {
    const FrameOptions options = frameOptions();
    const FrameInputs inputs{options,         store.columnCount, store.rowCount,
                             store.cellWidth, store.cellHeight,  store.canvasFillColor};
    const int base = store.levelBase(options.level);
    std::vector<int32_t> cells(static_cast<std::size_t>(store.columnCount) * store.rowCount);
    for (int r = 0; r < store.rowCount; ++r)
        for (int c = 0; c < store.columnCount; ++c)
            cells[static_cast<std::size_t>(r) * store.columnCount + c] =
                store.levelField.at(c, base + r);

    QImage& surface = DXDraw1->surface();
    const bool whole = !lastFrameValid_ || inputs != lastInputs_ ||
                       surface.size() != surfaceSize(store) || cells.size() != lastCells_.size();
    QRect area; // surface pixels to draw again
    if (whole) {
        area = QRect(QPoint(), surfaceSize(store));
    } else {
        // The cells that changed, and as far as their pictures reach.
        int minC = store.columnCount, minR = store.rowCount, maxC = -1, maxR = -1;
        for (int r = 0; r < store.rowCount; ++r)
            for (int c = 0; c < store.columnCount; ++c) {
                const std::size_t i = static_cast<std::size_t>(r) * store.columnCount + c;
                if (cells[i] == lastCells_[i])
                    continue;
                minC = std::min(minC, c);
                maxC = std::max(maxC, c);
                minR = std::min(minR, r);
                maxR = std::max(maxR, r);
            }
        if (maxC >= 0) {
            const QSize reach = cellReach(store, options, art);
            area = QRect(minC * store.cellWidth, minR * store.cellHeight,
                         (maxC - minC) * store.cellWidth + reach.width(),
                         (maxR - minR) * store.cellHeight + reach.height());
        }
    }

    // The drawing tools' preview and frames lie over the picture, worked out from the store as
    // it is now (an undo may have changed it under a drag). Where they lay last time and where
    // they lie now is drawn again when they changed.
    if (tools.dragging() || tools.pasting() || !tools.overlay().empty())
        tools.refresh(toolContext());
    if (!whole && tools.overlay() != lastOverlay_)
        area = area.united(toolOverlayBounds(store, lastOverlay_))
                   .united(toolOverlayBounds(store, tools.overlay()));

    if (!area.isEmpty()) {
        lastFrameValid_ = false; // until it is presented: a failure leaves the buffer half drawn
        if (surface.size() != surfaceSize(store))
            surface = QImage(surfaceSize(store), QImage::Format_RGB32);
        renderLevelArea(surface, store, options, art, area);
        if (Form2->conflictWatch)
            Form2->conflictWatch->paintCells(surface, store, options.level);
        // The tools' preview lies over everything: it shows what the level will be.
        drawToolOverlay(surface, store, options, art, tools.overlay());
        lastOverlay_ = tools.overlay();
        if (whole)
            DXDraw1->flip();
        else
            DXDraw1->flip(area);
        lastInputs_ = inputs;
        lastCells_ = std::move(cells);
        lastFrameValid_ = true;
    }

    if (store.cursorColumn >= 0 && store.cursorRow >= 0) {
        StatusCounts counts;
        const bool withStatus = Form2->showstatus1->isChecked();
        if (withStatus)
            counts = countStatus(store, options.level);
        const QString title =
            statusTitle(store.cursorColumn, store.cursorRow, withStatus ? &counts : nullptr);
        if (title != windowTitle())
            setWindowTitle(title);
    }
}
