// The drawing program's side of drawing: the canvas code over the GUI toolkit, without a
// window.
#include "tools/Drawing.h"

#include "canvas/Fonts.h"
#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "tools/DiffPicture.h"
#include "tools/PngWriter.h"
#include "tools/ToolWorkFile.h"

#include <QGuiApplication>
#include <QPainter>
#include <fontconfig/fontconfig.h>

#include <future>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace brakkel::tool {

bool drawingLinked() {
    return true;
}

void startDrawingProgram(char**) {
    throw std::logic_error("the drawing program draws itself");
}

std::string drawingProgramPath() {
    throw std::logic_error("the drawing program draws itself");
}

std::string cannotStartDrawing(int) {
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
    // The system's font configuration, read while the toolkit starts: the toolkit reads the
    // same configuration at its first text (FcInit, which does nothing once it is done), and
    // reading it takes longer than starting the toolkit and loading the artwork.
    std::future<void> fontConfiguration = std::async(std::launch::async, [] { FcInit(); });
    DrawingSession session;              // the artwork and the font need the toolkit
    std::shared_future<void> fontLoaded; // the captions' font, loaded on a thread of its own
    Artwork art;
};

Drawer::Drawer() : parts_(std::make_unique<Parts>()) {
    // The captions' font is loaded now, while the artwork is loaded, the caller reads its
    // files and the first levels are drawn, rather than by the first caption.
    parts_->fontLoaded =
        std::async(std::launch::async, [configuration = &parts_->fontConfiguration] {
            configuration->wait();
            QImage sample(64, kDiffCaptionHeight, QImage::Format_RGB32);
            QPainter painter(&sample);
            painter.setFont(fonts::windowFont());
            painter.drawText(sample.rect(), Qt::AlignLeft | Qt::AlignVCenter, "level 1: before");
        }).share();
    parts_->art = Artwork::load();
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

Drawing Drawer::diff(const LevelStore& before, const LevelStore& after, const LevelsetDiff& diff,
                     int& levelsDrawn, const std::vector<int>& storeLevels) const {
    // Each drawing waits through a copy of its own.
    std::shared_future<void> fontLoaded = parts_->fontLoaded;
    const DiffPictureSource source{before,      after,       diff,
                                   storeLevels, parts_->art, [&] { fontLoaded.get(); }};
    levelsDrawn = diffLevelsDrawn(source);
    if (std::optional<std::string> png = diffPictureInPalette(source, levelsDrawn)) {
        const QSize size = diffPictureSize(source, levelsDrawn);
        return {std::move(*png), size.width(), size.height()};
    }
    return pngOf(diffPictureInColour(source, levelsDrawn));
}

} // namespace brakkel::tool
