// The drawing program's side of drawing: the canvas code over the GUI toolkit, without a
// window.
#include "tools/Drawing.h"

#include "canvas/ChangeMarks.h"
#include "canvas/Fonts.h"
#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "files/LargeBuffer.h"
#include "tools/PngWriter.h"
#include "tools/ToolWorkFile.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <future>
#include <iostream>
#include <stdexcept>
#include <tuple>

namespace brakkel::tool {

bool drawingLinked() {
    return true;
}

void startDrawingProgram(char**) {
    throw std::logic_error("the drawing program draws itself");
}

namespace {

QtMessageHandler qtMessageHandler = nullptr;

// Where no login session set one up (a build server, a container), Qt notes on start-up that
// it picked a runtime folder of its own. The drawing uses none, and pipelines read standard
// error as the tool's own messages, so that one note is left out; every other goes through.
void withoutRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (qtMessageHandler)
        qtMessageHandler(type, context, message);
    else
        std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
}

// The GUI module's fonts and paint engine, but never a window: the offscreen platform unless
// the caller chose one. It lives only while drawing: everything that outlasts it is plain
// bytes.
class DrawingSession {
public:
    DrawingSession() : app_(prepared(argc_), argv_) {}

private:
    static int& prepared(int& argc) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qtMessageHandler = qInstallMessageHandler(withoutRuntimeFolderNote);
        return argc;
    }
    int argc_ = 1;
    char name_[14] = "levelset-tool";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication app_;
};

// The drawings are opaque: every one is drawn on an RGB32 surface.
Drawing pngOf(const QImage& drawn) {
    const QImage image = drawn.format() == QImage::Format_RGB32
                             ? drawn
                             : drawn.convertToFormat(QImage::Format_RGB32);
    return {pngOfPixels(reinterpret_cast<const uint32_t*>(image.constBits()), image.width(),
                        image.height(), static_cast<std::size_t>(image.bytesPerLine()) / 4),
            image.width(), image.height()};
}

} // namespace

struct Drawer::Parts {
    DrawingSession session; // first: the artwork needs the toolkit
    Artwork art = Artwork::load();
    std::shared_future<void> fontLoaded; // the captions' font, loaded on a thread of its own
};

namespace {
constexpr int kMargin = 8;         // around the picture and between its two halves
constexpr int kCaptionHeight = 18; // above each level
const QColor kPictureBackground(64, 64, 64);
const QColor kCaptionColor(235, 235, 235);
} // namespace

Drawer::Drawer() : parts_(std::make_unique<Parts>()) {
    // The captions' font is loaded now, while the caller reads its files and the first
    // levels are drawn, rather than by the first caption.
    parts_->fontLoaded =
        std::async(std::launch::async, [] {
            QImage sample(64, kCaptionHeight, QImage::Format_RGB32);
            QPainter painter(&sample);
            painter.setFont(fonts::windowFont());
            painter.drawText(sample.rect(), Qt::AlignLeft | Qt::AlignVCenter, "level 1: before");
        }).share();
}
Drawer::~Drawer() {
    if (parts_->fontLoaded.valid())
        parts_->fontLoaded.wait();
}

Drawing drawLevel(const LevelStore& store, const DrawOptions& options) {
    return Drawer().level(store, options);
}

Drawing drawDiff(const LevelStore& before, const LevelStore& after, const LevelsetDiff& diff,
                 int& levelsDrawn) {
    return Drawer().diff(before, after, diff, levelsDrawn);
}

Drawing Drawer::level(const LevelStore& store, const DrawOptions& options) const {
    PictureOptions frame;
    frame.level = options.level;
    frame.smallGrid = options.smallGrid;
    frame.bigGrid = options.bigGrid;
    frame.cellNumbers = options.cellNumbers;
    QImage image = renderLevel(store, frame, parts_->art);
    // Thumbnails: the largest side becomes fitInto, the other follows (at least 1 pixel).
    if (options.fitInto > 0)
        image = image.scaled(options.fitInto, options.fitInto, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return pngOf(image);
}

namespace {

// The part of picture at area, as an image of its own over the same pixels: a level is drawn
// straight into its place, clipped to it as into an image of its size.
QImage partOf(QImage& picture, const QRect& area) {
    uchar* const first = picture.bits() +
                         static_cast<qsizetype>(area.top()) * picture.bytesPerLine() +
                         static_cast<qsizetype>(area.left()) * 4;
    return QImage(first, area.width(), area.height(), picture.bytesPerLine(), picture.format());
}

// A picture left uninitialised, in memory that is cheap to fill for its size: a before and
// after picture of the largest grid is tens of megabytes, and clearing fresh small pages
// first costs more than drawing them.
QImage largePicture(int width, int height) {
    const qsizetype bytesPerLine = qsizetype{width} * 4;
    auto* buffer = new LargeBuffer(static_cast<std::size_t>(bytesPerLine) * height);
    return QImage(
        reinterpret_cast<uchar*>(buffer->data()), width, height, bytesPerLine, QImage::Format_RGB32,
        [](void* b) { delete static_cast<LargeBuffer*>(b); }, buffer);
}

// Fills the rows top..bottom - 1 of picture between the columns left and right - 1.
void fillArea(QImage& picture, int left, int top, int right, int bottom, QRgb colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height()); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line + std::max(left, 0), line + std::min(right, picture.width()), colour);
    }
}

// The level drawn into target in a few strips of rows at once, one thread each: a strip
// holds exactly what drawing the whole level gives there (renderLevelArea), and each
// strip's painter touches its own rows only.
constexpr int kLeastStripHeight = 16;
constexpr int kMostStrips = 4;
void renderInStrips(QImage& target, const LevelStore& store, const PictureOptions& options,
                    const Artwork& art) {
    const int strips = std::clamp(target.height() / kLeastStripHeight, 1, kMostStrips);
    if (strips == 1) {
        renderLevel(target, store, options, art);
        return;
    }
    uchar* const pixels = target.bits();
    const auto strip = [&](int k) {
        const int top = target.height() * k / strips, bottom = target.height() * (k + 1) / strips;
        // The level's own coordinates, down to the strip's last row.
        QImage upToStrip(pixels, target.width(), bottom, target.bytesPerLine(), target.format());
        renderLevelArea(upToStrip, store, options, art,
                        QRect(0, top, target.width(), bottom - top));
    };
    std::vector<std::future<void>> rest;
    for (int k = 1; k < strips; ++k)
        rest.push_back(std::async(std::launch::async, strip, k));
    strip(0);
    for (std::future<void>& done : rest)
        done.get();
}

// A level's picture after its changes, into target, given its picture before in
// beforePicture. Where both stores draw alike (one grid, cell size, foreground unit and
// fill colour), the level differs only in the changed cells: the picture before is taken
// and only what those cells' drawing reaches is drawn again, which gives what drawing the
// whole level gives. A level with many changed cells is drawn whole.
constexpr std::size_t kMostCellsRedrawn = 256;
void drawAfter(QImage& target, const QImage& beforePicture, const LevelStore& before,
               const LevelStore& after, const PictureOptions& options, const Artwork& art,
               const std::vector<CellChange>& cells) {
    const bool drawnAlike =
        before.columnCount == after.columnCount && before.rowCount == after.rowCount &&
        before.cellWidth == after.cellWidth && before.cellHeight == after.cellHeight &&
        before.foregroundUnit == after.foregroundUnit &&
        before.canvasFillColor == after.canvasFillColor && target.size() == beforePicture.size();
    if (!drawnAlike || cells.size() > kMostCellsRedrawn) {
        renderInStrips(target, after, options, art);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(target.width()) * 4;
    for (int y = 0; y < target.height(); ++y)
        std::memcpy(target.scanLine(y), beforePicture.constScanLine(y), rowBytes);
    const QSize reach = cellReach(after, options, art);
    for (const CellChange& cell : cells)
        renderLevelArea(
            target, after, options, art,
            QRect(QPoint(cell.column * after.cellWidth, cell.row * after.cellHeight), reach));
}

// Every changed cell marked on the level drawn at origin.
void markCells(QPainter& painter, QPoint origin, const LevelStore& store,
               const std::vector<CellChange>& cells) {
    for (const CellChange& cell : cells)
        drawCellChangeMark(painter, store, origin, cell.column, cell.row);
}

} // namespace

Drawing Drawer::diff(const LevelStore& before, const LevelStore& after, const LevelsetDiff& diff,
                     int& levelsDrawn, const std::vector<int>& storeLevels) const {
    const Artwork& art = parts_->art;
    const QSize left = surfaceSize(before);
    const QSize right = surfaceSize(after);
    const int rowHeight = kCaptionHeight + std::max(left.height(), right.height()) + kMargin;

    // n levels make the picture kMargin + n × rowHeight tall: as many as stay within the limit.
    levelsDrawn = std::min(static_cast<int>(diff.levels.size()),
                           (kDiffPictureHeightLimit - kMargin) / rowHeight);
    const int width = kMargin + left.width() + kMargin + right.width() + kMargin;
    const int height = kMargin + levelsDrawn * rowHeight;
    QImage picture = largePicture(width, height);
    // The background everywhere the levels do not cover: the margins, the captions' rows
    // and, where one side is taller, below the other.
    const QRgb background = kPictureBackground.rgb();
    fillArea(picture, 0, 0, width, kMargin, background);
    for (int i = 0; i < levelsDrawn; ++i) {
        const int top = kMargin + i * rowHeight, levelsTop = top + kCaptionHeight;
        const int split = kMargin + left.width();
        fillArea(picture, 0, top, width, levelsTop, background);
        fillArea(picture, 0, levelsTop, kMargin, top + rowHeight, background);
        fillArea(picture, split, levelsTop, split + kMargin, top + rowHeight, background);
        fillArea(picture, split + kMargin + right.width(), levelsTop, width, top + rowHeight,
                 background);
        fillArea(picture, kMargin, levelsTop + left.height(), split, top + rowHeight, background);
        fillArea(picture, split + kMargin, levelsTop + right.height(),
                 split + kMargin + right.width(), top + rowHeight, background);
    }

    const auto placesOf = [&](int i) {
        const int top = kMargin + i * rowHeight;
        return std::tuple(top, QPoint(kMargin, top + kCaptionHeight),
                          QPoint(kMargin + left.width() + kMargin, top + kCaptionHeight));
    };
    // The levels first, each straight into its place, then the captions and marks over them.
    for (int i = 0; i < levelsDrawn; ++i) {
        const auto [top, beforeAt, afterAt] = placesOf(i);
        PictureOptions frame;
        const auto at = static_cast<std::size_t>(i);
        frame.level = storeLevels.empty() ? diff.levels[at].level : storeLevels[at];
        QImage beforePart = partOf(picture, QRect(beforeAt, left));
        renderInStrips(beforePart, before, frame, art);
        QImage afterPart = partOf(picture, QRect(afterAt, right));
        drawAfter(afterPart, beforePart, before, after, frame, art, diff.levels[at].cells);
    }
    parts_->fontLoaded.get();
    QPainter painter(&picture);
    painter.setFont(fonts::windowFont());
    for (int i = 0; i < levelsDrawn; ++i) {
        const LevelChange& change = diff.levels[static_cast<std::size_t>(i)];
        const auto [top, beforeAt, afterAt] = placesOf(i);
        painter.setPen(kCaptionColor);
        const QString level = QString("level %1").arg(change.level);
        painter.drawText(QRect(beforeAt.x(), top, left.width(), kCaptionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, level + ": before");
        painter.drawText(QRect(afterAt.x(), top, right.width(), kCaptionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, level + ": after");
        // Marks need only the grid and cell size, alike in every level of a store.
        markCells(painter, beforeAt, before, change.cells);
        markCells(painter, afterAt, after, change.cells);
    }
    painter.end();
    return pngOf(picture);
}

} // namespace brakkel::tool
