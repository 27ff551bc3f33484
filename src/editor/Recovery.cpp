#include "editor/Recovery.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "files/RecoveryFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <memory>

using namespace brakkel;

const QString RecoveryFile::kQuestionCaption = QStringLiteral("Restore levelset");

QString RecoveryFile::questionText(const QString& lastWritten) {
    return QStringLiteral("The editor was not closed properly.\r\n"
                          "Restore the unsaved levelset last written on %1?")
        .arg(lastWritten);
}

RecoveryFile::RecoveryFile(TForm2& editor) : editor_(editor) {
    timer.setSingleShot(true);
    timer.setInterval(kDelayMs);
    connect(&timer, &QTimer::timeout, this, [this] { writeIfChanged(); });
    writtenCounter_ = editor_.Form1.changes.counter();
    // Listeners run inside the change: only note it, the write comes later.
    subscription_ = editor_.Form1.changes.subscribe([this](int) {
        if (!stopped_ && !timer.isActive())
            timer.start();
    });
}

RecoveryFile::~RecoveryFile() {
    editor_.Form1.changes.unsubscribe(subscription_);
    waitForWrite();
}

QString RecoveryFile::path() const {
    return (folder.isEmpty() ? editor_.WorkFolder() : folder) + QDir::separator() +
           QString::fromLatin1(kRecoveryFileName);
}

void RecoveryFile::writeIfChanged() {
    if (stopped_)
        return;
    if (writing_) {
        timer.start(); // the disk is slow: come back instead of waiting here
        return;
    }
    waitForWrite();
    const uint64_t counter = editor_.Form1.changes.counter();
    if (counter == writtenCounter_ && !lastWriteFailed_)
        return;
    // Without the work folder there is no recovery, as there is no last-work file.
    if (!QFileInfo(QFileInfo(path()).path()).isDir())
        return;

    auto snapshot = std::make_shared<const WorkSnapshot>(editor_.TakeWorkSnapshot());
    writtenCounter_ = counter;
    lastWriteFailed_ = false;
    writing_ = true;
    worker_ = std::thread(
        [this, snapshot, target = QFile::encodeName(path()).toStdString(), seam = seam] {
            try {
                SaveWorkSnapshot(target, *snapshot, seam);
            } catch (const std::exception&) {
                // Nobody to tell from here: the next change tries again.
                lastWriteFailed_ = true;
            }
            writing_ = false;
        });
}

void RecoveryFile::levelsetLoaded() {
    ++loads_;
    timer.stop();
    writtenCounter_ = editor_.Form1.changes.counter();
    lastWriteFailed_ = false;
}

void RecoveryFile::waitForWrite() {
    if (worker_.joinable())
        worker_.join();
}

void RecoveryFile::stop() {
    stopped_ = true;
    timer.stop();
    waitForWrite();
}

void RecoveryFile::remove() {
    // Leaving while the question is still open (a signal, the session's end) keeps the
    // earlier run's work for the next start.
    if (!offerOpen_)
        QFile::remove(path());
}

void RecoveryFile::offerRecovery() {
    const QFileInfo file(path());
    if (!file.isFile())
        return;
    const QDateTime written = file.lastModified();
    offerOpen_ = true;
    struct Answered {
        bool& open;
        ~Answered() { open = false; }
    } answered{offerOpen_};
    const bool restore = editor_.dialogs.confirm(
        questionText(written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))), kQuestionCaption);
    if (stopped_)
        return; // the editor was told to end while asking: the file waits for the next start
    // Restored once the load has taken effect, also when showing the restored level's
    // settings fails afterwards: the work is in the editor, and the file is its only copy.
    const uint64_t loadsBefore = loads_;
    if (restore)
        runCommand(editor_.dialogs, [&] { editor_.RestoreWork(file.filePath()); });
    const bool restored = loads_ != loadsBefore;
    if (restored)
        return; // the file stays until the next recovery write or a clean quit

    // Declined, or unreadable: kept under another name, so that nothing is deleted unasked
    // and the question does not come again.
    const std::time_t seconds = written.toSecsSinceEpoch();
    std::tm local{};
    localtime_r(&seconds, &local);
    const QString kept = QString::fromStdString(declinedRecoveryName(local));
    QString target = file.dir().filePath(kept);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = file.dir().filePath(kept.chopped(4) + QStringLiteral("-%1.LED").arg(n));
    QFile::rename(file.filePath(), target);
}
