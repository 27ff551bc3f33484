/*
 * Turns the editor's requests for files, sizes and answers into Qt dialogs and waits for the user,
 * except for a notice, which returns at once. The struct passed to a dialog is both input and
 * output: its fields fill the window, and only an accepted window writes back, so after a cancel
 * they are as they were. Boxes open over the window that is active at that moment.
 */
#include "app/Dialogs.h"

#include "app/LevelsetSizeWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>

namespace brakkel {

QString standardErrorText(const QString& message) {
    // The test compares character codes, and the full stop is 46: "Disk full" gains a stop,
    // "Stop!" stays because '!' is 33, and "Why?" becomes "Why?." because '?' is 63. Emptiness is
    // tested first because back() needs a character.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void runCommand(UserDialogs& dialogs, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        dialogs.showError(QString::fromUtf8(e.what()));
    }
}

QString completeExtension(const QString& path, const QString& defaultExt) {
    QString ext = defaultExt;
    if (ext.startsWith(QLatin1Char('*')))
        ext.remove(0, 1);
    // "*.LED" is ".LED" by now; a bare "LED" gets its dot below. Only the file name counts:
    // "a.b/work" becomes "a.b/work.LED", while "work.1" has a suffix and stays.
    if (ext.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    return path + ext;
}

namespace {
// "Levelset (*.LED)|*.LED" -> "Levelset (*.LED)"
QString qtNameFilters(const QString& filter) {
    // Labels stand at even places and patterns at odd ones, so "A (*.a)|*.a|B (*.b)|*.b" gives "A
    // (*.a);;B (*.b)". Qt reads the patterns from the parentheses, so each label must carry its
    // own.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i < parts.size(); i += 2)
        names << parts[i];
    return names.join(QStringLiteral(";;"));
}
} // namespace

bool QtDialogs::execute(FileDialog& dialog) {
    QFileDialog box(QApplication::activeWindow(), dialog.title, dialog.initialDir);
    box.setFileMode(QFileDialog::AnyFile);
    box.setAcceptMode(dialog.kind == FileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                            : QFileDialog::AcceptOpen);
    // An existing file is accepted here without a question; a caller that wants one has to ask it.
    box.setOption(QFileDialog::DontConfirmOverwrite);
    box.setNameFilter(qtNameFilters(dialog.filter));
    QString suffix = dialog.defaultExt;
    suffix.remove(QStringLiteral("*.")).remove(QLatin1Char('.'));
    box.setDefaultSuffix(suffix);
    if (!dialog.fileName.isEmpty())
        box.selectFile(dialog.fileName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.fileName = completeExtension(box.selectedFiles().first(), dialog.defaultExt);
    return true;
}

bool QtDialogs::execute(LevelsetSizeDialog& dialog) {
    LevelsetSizeWindow window(dialog, QApplication::activeWindow());
    if (window.exec() != QDialog::Accepted)
        return false;
    dialog = window.chosen();
    return true;
}

namespace {
QMessageBox::Icon qtIconOf(MessageIcon icon) {
    QMessageBox::Icon qtIcon = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Error:
        qtIcon = QMessageBox::Critical;
        break;
    case MessageIcon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case MessageIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    case MessageIcon::Information:
        break;
    }
    return qtIcon;
}
} // namespace

void QtDialogs::message(const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(qtIconOf(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void QtDialogs::notice(const QString& text, const QString& caption, MessageIcon icon) {
    // On the heap because show() returns at once and a local box would vanish with this call.
    // Closing it deletes it.
    auto* box = new QMessageBox(qtIconOf(icon), caption, text, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool QtDialogs::confirm(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Escape or closing the box counts as No, so only a pressed Yes gives true.
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::confirmDefaultNo(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::showError(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("LevelEditor"),
                    standardErrorText(message), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace brakkel
