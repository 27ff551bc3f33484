// The drawing program's side of drawing: the canvas code over the GUI toolkit, without a
// window.
#include "tools/Drawing.h"

#include "canvas/ChangeMarks.h"
#include "canvas/Fonts.h"
#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "tools/ToolWorkFile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <iostream>
#include <stdexcept>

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

Drawing pngOf(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw ToolError(writer.errorString().toStdString());
    const QByteArray& bytes = buffer.data();
    return {std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), image.width(),
            image.height()};
}

} // namespace

Drawing drawLevel(const LevelStore& store, const DrawOptions& options) {
    const DrawingSession session;
    PictureOptions frame;
    frame.level = options.level;
    frame.smallGrid = options.smallGrid;
    frame.bigGrid = options.bigGrid;
    frame.cellNumbers = options.cellNumbers;
    QImage image = renderLevel(store, frame, Artwork::load());
    // Thumbnails: the largest side becomes fitInto, the other follows (at least 1 pixel).
    if (options.fitInto > 0)
        image = image.scaled(options.fitInto, options.fitInto, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return pngOf(image);
}

namespace {

constexpr int kMargin = 8;         // around the picture and between its two halves
constexpr int kCaptionHeight = 18; // above each level
const QColor kPictureBackground(64, 64, 64);
const QColor kCaptionColor(235, 235, 235);

// Every changed cell marked on the level drawn at origin.
void markCells(QPainter& painter, QPoint origin, const LevelStore& store,
               const std::vector<CellChange>& cells) {
    for (const CellChange& cell : cells)
        drawCellChangeMark(painter, store, origin, cell.column, cell.row);
}

} // namespace

Drawing drawDiff(const LevelStore& before, const LevelStore& after, const LevelsetDiff& diff,
                 int& levelsDrawn) {
    const DrawingSession session;
    const Artwork art = Artwork::load();
    const QSize left = surfaceSize(before);
    const QSize right = surfaceSize(after);
    const int rowHeight = kCaptionHeight + std::max(left.height(), right.height()) + kMargin;

    // n levels make the picture kMargin + n × rowHeight tall: as many as stay within the limit.
    levelsDrawn = std::min(static_cast<int>(diff.levels.size()),
                           (kDiffPictureHeightLimit - kMargin) / rowHeight);
    const int width = kMargin + left.width() + kMargin + right.width() + kMargin;
    const int height = kMargin + levelsDrawn * rowHeight;
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(kPictureBackground);

    QPainter painter(&picture);
    painter.setFont(fonts::windowFont());
    for (int i = 0; i < levelsDrawn; ++i) {
        const LevelChange& change = diff.levels[static_cast<std::size_t>(i)];
        const int top = kMargin + i * rowHeight;
        const QPoint beforeAt(kMargin, top + kCaptionHeight);
        const QPoint afterAt(kMargin + left.width() + kMargin, top + kCaptionHeight);

        painter.setPen(kCaptionColor);
        const QString level = QString("level %1").arg(change.level);
        painter.drawText(QRect(beforeAt.x(), top, left.width(), kCaptionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, level + ": before");
        painter.drawText(QRect(afterAt.x(), top, right.width(), kCaptionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, level + ": after");

        PictureOptions frame;
        frame.level = change.level;
        painter.drawImage(beforeAt, renderLevel(before, frame, art));
        painter.drawImage(afterAt, renderLevel(after, frame, art));
        markCells(painter, beforeAt, before, change.cells);
        markCells(painter, afterAt, after, change.cells);
    }
    painter.end();
    return pngOf(picture);
}

} // namespace brakkel::tool
