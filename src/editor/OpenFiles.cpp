// Opening files the desktop way: a levelset named on the command line, and work files or
// single levels dropped on either window. They run the load commands after their dialog.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <climits>
#include <cstring>
#include <unistd.h>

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
    if (!arguments.isEmpty())
        OpenStartPath(QFile::encodeName(arguments.front()).toStdString());
}

void TForm2::OpenStartPath(const std::string& argument) {
    if (argument.empty())
        return;
    // The command line names a work file; a single level file is opened as its drop would be.
    // Its bytes go to the file functions as they stand: a name that is no UTF-8 would not come
    // back from a QString.
    std::string path = argument;
    if (path.front() != '/') {
        std::string current(PATH_MAX, '\0');
        if (::getcwd(current.data(), current.size()) != nullptr) {
            current.resize(std::strlen(current.c_str()));
            path = current + (current.ends_with('/') ? "" : "/") + path;
        }
    }
    command([&] {
        if (kindOf(QFile::decodeName(path.c_str())) == FileKind::SingleLevel)
            OpenSingleLevelAt(path);
        else
            LoadLevelset(path, path);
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
