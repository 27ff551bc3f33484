// Opening files the desktop way: a levelset named on the command line, and work files or
// single levels dropped on either window. They run the load commands after their dialog.
#include "app/Unit1.h"
#include "app/Unit2.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

using namespace brakkel;

namespace {

enum class FileKind { None, Levelset, SingleLevel };

FileKind kindOf(const QString& path) {
    if (path.endsWith(QStringLiteral(".LED"), Qt::CaseInsensitive))
        return FileKind::Levelset;
    if (path.endsWith(QStringLiteral(".SLV"), Qt::CaseInsensitive))
        return FileKind::SingleLevel;
    return FileKind::None;
}

// The one local file a drop carries, or empty: several files at once are refused, since
// only one of them could be opened.
QString droppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

void TForm2::OpenStartFile(const QStringList& arguments) {
    if (arguments.isEmpty())
        return;
    // The command line names a work file; a single level file is opened as its drop would be.
    const QString path = QFileInfo(arguments.front()).absoluteFilePath();
    command([&] {
        if (kindOf(path) == FileKind::SingleLevel)
            OpenSingleLevel(path);
        else
            OpenLevelset(path);
    });
}

bool TForm2::AcceptsDrop(const QMimeData* data) const {
    // While the manual is shown no command can be chosen, so no file opens either.
    if (!Datei1->menuAction()->isEnabled())
        return false;
    return kindOf(droppedPath(data)) != FileKind::None;
}

void TForm2::DropFiles(const QMimeData* data) {
    if (!AcceptsDrop(data))
        return;
    const QString path = droppedPath(data);
    command([&] {
        if (kindOf(path) == FileKind::Levelset)
            OpenLevelset(path);
        else
            OpenSingleLevel(path);
    });
}

void TForm2::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm2::dropEvent(QDropEvent* event) {
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFiles(event->mimeData());
}
