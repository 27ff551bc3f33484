#include "app/Unit1.h"

#include "app/Dialogs.h"
#include "app/EditorState.h"
#include "app/KeyPreview.h"
#include "app/WindowBorders.h"
#include "canvas/Fonts.h"
#include "canvas/ToolOverlay.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace brakkel;

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      art(Artwork::load()), canvasPort(new QWidget(this)), DXDraw1(new DXDraw(canvasPort)),
      Image1(new QLabel(this)), horizontalScroll(new QScrollBar(Qt::Horizontal, this)),
      verticalScroll(new QScrollBar(Qt::Vertical, this)), DXTimer1(new DXTimer(this)),
      autoScroll_(new QTimer(this)) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFont(fonts::windowFont());
    QPalette frame = palette();
    frame.setColor(QPalette::Window, QColor(0, 0, 128)); // navy frame around the surface
    setPalette(frame);
    setAutoFillBackground(true);
    // Only ArrangeWindows changes the size; the user cannot resize the canvas window.
    setFixedSize(464, 407);

    // The port covers the client area down to the visible part's bottom-right; it has no
    // background of its own, so the navy frame shows through around the surface.
    canvasPort->setObjectName("canvasPort");
    canvasPort->setGeometry(0, 0, 8 + 449, 8 + 385);
    DXDraw1->setObjectName("DXDraw1");
    DXDraw1->setGeometry(8, 8, 449, 385);
    horizontalScroll->setObjectName("horizontalScroll");
    verticalScroll->setObjectName("verticalScroll");
    for (QScrollBar* bar : {horizontalScroll, verticalScroll}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus); // keys stay with the surface
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            DXDraw1->setViewOffset(QPoint(horizontalScroll->value(), verticalScroll->value()));
            followMouseAfterScroll();
        });
    }
    autoScroll_->setInterval(30);
    connect(autoScroll_, &QTimer::timeout, this, &TForm1::scrollNearEdge);
    // Nothing acts while the manual is shown.
    auto manualHidden = [this] { return editorState && !editorState->manualShown(); };
    connect(DXDraw1, &DXDraw::wheelZoom, this, [this, manualHidden](int steps, QPointF at) {
        if (manualHidden())
            zoomBy(steps, at);
    });
    connect(DXDraw1, &DXDraw::wheelScroll, this, [this, manualHidden](QPoint angle) {
        if (manualHidden())
            wheelScroll(angle);
    });
    connect(DXDraw1, &DXDraw::panBy, this, [this, manualHidden](QPoint delta) {
        if (manualHidden())
            scrollCanvasTo(DXDraw1->viewOffset() + delta);
    });
    connect(DXDraw1, &DXDraw::panningChanged, this, [this](bool on) {
        DXDraw1->setCursor(on ? QCursor(Qt::OpenHandCursor) : toolCursor(tools.tool()));
    });
    Image1->setObjectName("Image1");
    Image1->setGeometry(8, 8 + 385, 449, 9);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(":/art/strip.xpm"));

    DXTimer1->setObjectName("DXTimer1");
    DXTimer1->setInterval(50);
    connect(DXTimer1, &DXTimer::timer, this, &TForm1::DXTimer1Timer);

    // A conflict of a merge: its cell's tooltip names the sides, its context menu takes one.
    DXDraw1->toolTipAt = [this](QPoint point) {
        CanvasMarks* marks = editorState ? editorState->conflictMarks() : nullptr;
        if (!marks || editorState->manualShown() || store.cellWidth <= 0 || store.cellHeight <= 0)
            return QString();
        return marks->cellToolTip(editorState->currentLevel(), point.x() / store.cellWidth,
                                  point.y() / store.cellHeight);
    };
    DXDraw1->contextMenuAt = [this](std::optional<QPoint> point, QPoint globalPos) {
        CanvasMarks* marks = editorState ? editorState->conflictMarks() : nullptr;
        if (!marks || editorState->manualShown() || store.cellWidth <= 0 || store.cellHeight <= 0)
            return false;
        const int column = point ? point->x() / store.cellWidth : store.cursorColumn;
        const int row = point ? point->y() / store.cellHeight : store.cursorRow;
        const std::unique_ptr<QMenu> menu =
            marks->cellMenu(editorState->currentLevel(), column, row, this);
        if (!menu)
            return false;
        menu->exec(globalPos);
        return true;
    };
    connect(DXDraw1, &DXDraw::mouseMoved, this, &TForm1::DXDraw1MouseMove);
    connect(DXDraw1, &DXDraw::mousePressed, this, &TForm1::DXDraw1MouseDown);
    connect(DXDraw1, &DXDraw::mouseReleased, this, &TForm1::DXDraw1MouseUp);
    connect(DXDraw1, &DXDraw::focusEntered, this, &TForm1::DXDraw1Enter);
    connect(DXDraw1, &DXDraw::focusLeft, this, &TForm1::DXDraw1Exit);
    DXDraw1->setCursor(toolCursor(tools.tool()));
    // Every change of the levelset may be one of the level on the canvas: the frame draws
    // again where the report says the cells changed.
    changes.subscribeAreas([this](const LevelsetChange& change) {
        if (!change.area)
            changedWhole_ = true;
        else if (editorState && change.level == editorState->currentLevel())
            changedArea_ = changedArea_.united(*change.area);
        requestFrame();
    });
    new KeyPreview(
        this, [this](QKeyEvent* event) { FormKeyDown(event); },
        [this] { return editorState && editorState->manualShown(); });
    setAcceptDrops(true);
}

TForm1::~TForm1() = default;

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    // A file dropped on the canvas opens as one dropped on the editor window does.
    if (editorState && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (editorState->acceptsDrop(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (editorState && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (editorState->acceptsDrop(drop->mimeData())) {
            drop->acceptProposedAction();
            editorState->dropFiles(drop->mimeData());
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
    askForBareBorders(this);
}

QSize TForm1::fullClientSize() const {
    const QSize shown = surfaceSize(store) * zoom() / 100;
    return {shown.width() + 2 * kCanvasLeft, shown.height() + 2 * kCanvasTop + kStripHeight};
}

void TForm1::LayOutCanvas(QSize maxClientSize) {
    const QSize full = surfaceSize(store) * zoom() / 100;
    DXDraw1->setGeometry(kCanvasLeft, kCanvasTop, full.width(), full.height());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize room(maxClientSize.width() - 2 * kCanvasLeft,
                     maxClientSize.height() - 2 * kCanvasTop - kStripHeight);
    bool withH = full.width() > room.width();
    bool withV = full.height() > room.height();
    withV = withV || (withH && full.height() > room.height() - bar);
    withH = withH || (withV && full.width() > room.width() - bar);
    // However small the screen, a corner of the surface stays.
    const QSize shown(std::max(1, std::min(full.width(), room.width() - (withV ? bar : 0))),
                      std::max(1, std::min(full.height(), room.height() - (withH ? bar : 0))));
    canvasPort->setGeometry(0, 0, kCanvasLeft + shown.width(), kCanvasTop + shown.height());
    DXDraw1->setShownSize(shown);

    horizontalScroll->setGeometry(kCanvasLeft, kCanvasTop + shown.height(), shown.width(), bar);
    horizontalScroll->setRange(0, full.width() - shown.width());
    horizontalScroll->setPageStep(shown.width());
    horizontalScroll->setSingleStep(std::max(1, store.cellWidth * zoom() / 100));
    horizontalScroll->setVisible(withH);
    verticalScroll->setGeometry(kCanvasLeft + shown.width(), kCanvasTop, bar, shown.height());
    verticalScroll->setRange(0, full.height() - shown.height());
    verticalScroll->setPageStep(shown.height());
    verticalScroll->setSingleStep(std::max(1, store.cellHeight * zoom() / 100));
    verticalScroll->setVisible(withV);
    DXDraw1->setViewOffset(QPoint(horizontalScroll->value(), verticalScroll->value()));

    Image1->move(Image1->x(), kCanvasTop + shown.height() + (withH ? bar : 0));
    setFixedSize(shown.width() + 2 * kCanvasLeft + (withV ? bar : 0),
                 shown.height() + 2 * kCanvasTop + kStripHeight + (withH ? bar : 0));
}

void TForm1::scrollCanvasTo(QPoint offset) {
    horizontalScroll->setValue(offset.x());
    verticalScroll->setValue(offset.y());
}

void TForm1::showCell(int column, int row) {
    const QRect cell(column * store.cellWidth, row * store.cellHeight, store.cellWidth,
                     store.cellHeight);
    const QSize shown = DXDraw1->shownSize().isValid() ? DXDraw1->shownSize() : DXDraw1->size();
    const QRect onScreen = DXDraw1->widgetRect(cell);
    if (QRect(QPoint(), shown).contains(onScreen))
        return;
    scrollCanvasTo(onScreen.center() + DXDraw1->viewOffset() -
                   QPoint(shown.width() / 2, shown.height() / 2));
    followMouseAfterScroll();
}

int TForm1::zoom() const {
    return DXDraw1->zoom();
}

void TForm1::setZoom(int percent, std::optional<QPointF> at) {
    if (percent == zoom())
        return;
    // The view position that keeps its surface point: the mouse's, or the middle of the view.
    const QSize shown = DXDraw1->shownSize().isValid() ? DXDraw1->shownSize() : DXDraw1->size();
    const bool middle = !at;
    const QPointF place = at.value_or(QPointF(shown.width() / 2, shown.height() / 2));
    const QPointF surfacePlace = (QPointF(DXDraw1->viewOffset()) + place) * 100.0 / zoom();
    DXDraw1->setZoom(percent);
    if (editorState)
        editorState->placeWindowsAfterZoom();
    else
        LayOutCanvas(fullClientSize());
    const QSize newShown = DXDraw1->shownSize();
    const QPointF newPlace = middle ? QPointF(newShown.width() / 2, newShown.height() / 2) : place;
    // Rounded down: the point's pixel stays under the position, never the one beside it.
    const QPointF offset = surfacePlace * percent / 100.0 - newPlace;
    scrollCanvasTo(
        QPoint(static_cast<int>(std::floor(offset.x())), static_cast<int>(std::floor(offset.y()))));
    followMouseAfterScroll();
}

void TForm1::zoomBy(int steps, std::optional<QPointF> at) {
    const auto current = std::find(kZoomSteps.begin(), kZoomSteps.end(), zoom());
    const int index = static_cast<int>(current - kZoomSteps.begin());
    const int next = std::clamp(index + steps, 0, static_cast<int>(kZoomSteps.size()) - 1);
    setZoom(kZoomSteps[static_cast<std::size_t>(next)], at);
}

void TForm1::wheelScroll(QPoint eighthsOfDegrees) {
    const int lines = QApplication::wheelScrollLines();
    const auto scrolled = [lines](QScrollBar* bar, int angle) {
        // A bar that is not there scrolls nothing: the whole surface is in view that way.
        if (bar->isHidden() || bar->maximum() <= 0 || angle == 0)
            return bar->value();
        return bar->value() + angle * lines * bar->singleStep() / 120;
    };
    scrollCanvasTo(QPoint(scrolled(horizontalScroll, eighthsOfDegrees.x()),
                          scrolled(verticalScroll, eighthsOfDegrees.y())));
}

void TForm1::FormActivate() {
    if (editorState && !editorState->editorWindow().isVisible())
        editorState->editorWindow().show();
}

void TForm1::DXTimer1Timer() {
    try {
        DrawFrame();
    } catch (...) {
        // A failed frame is dropped without a word and a whole new one asked for: frames come
        // only on request, so nothing else would draw the canvas again.
        requestWholeFrame();
    }
}

PictureOptions TForm1::pictureOptions() const {
    PictureOptions options = editorState->pictureOptions();
    options.level = editorState->currentLevel();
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
    const PictureOptions options = pictureOptions();
    const FrameInputs inputs{
        options,          store.columnCount,    store.rowCount,       store.cellWidth,
        store.cellHeight, store.foregroundUnit, store.canvasFillColor};
    QImage& surface = DXDraw1->surface();
    const bool whole = !lastFrameValid_ || changedWhole_ || inputs != lastInputs_ ||
                       surface.size() != surfaceSize(store);
    QRect area; // surface pixels to draw again
    if (whole) {
        area = QRect(QPoint(), surfaceSize(store));
    } else if (!changedArea_.empty()) {
        // The cells the reports named, and as far as their pictures reach.
        const QSize reach = cellReach(store, options, art);
        const ChangedArea& cells = changedArea_;
        area = QRect(cells.column * store.cellWidth, cells.row * store.cellHeight,
                     (cells.columns - 1) * store.cellWidth + reach.width(),
                     (cells.rows - 1) * store.cellHeight + reach.height());
    }
    changedWhole_ = false;
    changedArea_ = {};

    // The drawing tools' preview and frames lie over the picture. The mouse handlers have
    // worked them out already; they are worked out again only when what they are worked out
    // from changed since (an undo during a drag, another level or grid). Where they lay last
    // time and where they lie now is drawn again when they changed.
    tools.update(toolContext());
    if (!whole && tools.overlay() != lastOverlay_)
        area = area.united(toolOverlayBounds(store, lastOverlay_))
                   .united(toolOverlayBounds(store, tools.overlay()));
    // Where the level check's marks went or came: drawn again too.
    CanvasMarks* const conflictMarks = editorState->conflictMarks();
    CanvasMarks* const checkMarks = editorState->checkMarks();
    const QRect checkMarksArea = checkMarks ? checkMarks->takeChangedArea() : QRect();
    if (!whole)
        area = area.united(checkMarksArea);

    if (!area.isEmpty()) {
        lastFrameValid_ = false; // until it is presented: a failure leaves the buffer half drawn
        if (surface.size() != surfaceSize(store))
            surface = QImage(surfaceSize(store), QImage::Format_RGB32);
        renderLevelArea(surface, store, options, art, area, &tiles_);
        if (conflictMarks)
            conflictMarks->paintMarks(surface, store, options.level, area);
        if (checkMarks)
            checkMarks->paintMarks(surface, store, options.level, area);
        // The tools' preview lies over everything: it shows what the level will be.
        drawToolOverlay(surface, store, options, art, tools.overlay());
        lastOverlay_ = tools.overlay();
        if (whole)
            DXDraw1->flip();
        else
            DXDraw1->flip(area);
        lastInputs_ = inputs;
        lastFrameValid_ = true;
    }

    if (store.cursorColumn >= 0 && store.cursorRow >= 0) {
        StatusCounts counts;
        const bool withStatus = editorState->showsStatus();
        if (withStatus)
            counts = countStatus(store, options.level);
        const QString title =
            statusTitle(store.cursorColumn, store.cursorRow, withStatus ? &counts : nullptr);
        if (title != windowTitle())
            setWindowTitle(title);
    }
}
