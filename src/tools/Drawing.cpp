// The drawing program's side of drawing: the canvas code over the GUI toolkit, without a
// window.
#include "tools/Drawing.h"

#include "canvas/FrameRenderer.h"
#include "canvas/ImageList.h"
#include "tools/ToolWorkFile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>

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

} // namespace

Drawing drawLevel(const LevelStore& store, const DrawOptions& options) {
    // The GUI module's fonts and paint engine, but never a window: the offscreen platform
    // unless the caller chose one. It lives only while drawing: everything that outlasts it
    // is plain bytes.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtMessageHandler = qInstallMessageHandler(withoutRuntimeFolderNote);
    int argc = 1;
    char name[] = "levelset-tool";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    FrameOptions frame;
    frame.level = options.level;
    frame.smallGrid = options.smallGrid;
    frame.bigGrid = options.bigGrid;
    frame.cellNumbers = options.cellNumbers;
    QImage image = renderLevel(store, frame, Artwork::load());
    // Thumbnails: the largest side becomes fitInto, the other follows (at least 1 pixel).
    if (options.fitInto > 0)
        image = image.scaled(options.fitInto, options.fitInto, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw ToolError(writer.errorString().toStdString());
    const QByteArray& bytes = buffer.data();
    return {std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), image.width(),
            image.height()};
}

} // namespace brakkel::tool
