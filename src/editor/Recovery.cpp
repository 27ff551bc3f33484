#include "editor/Recovery.h"

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "app/WorkFolders.h"
#include "files/LastWorkCopies.h"
#include "store/Errors.h"

#include <QDateTime>
#include <ctime>
#include <memory>
#include <sys/stat.h>

using namespace brakkel;

const QString RecoveryWriter::kQuestionCaption = QStringLiteral("Restore levelset");
const QString RecoveryWriter::kFailureCaption = QStringLiteral("LevelEditor");

QString RecoveryWriter::questionText(const QString& lastWritten) {
    return QStringLiteral("The editor was not closed properly.\r\n"
                          "Restore the unsaved levelset last written on %1?")
        .arg(lastWritten);
}

QString RecoveryWriter::failureText(const QString& reason) {
    return QStringLiteral("The unsaved levelset cannot be kept for recovery:\r\n%1\r\n\r\n"
                          "Save it elsewhere with \"Save Levelset as ...\", on another disk if "
                          "this one is full.")
        .arg(reason);
}

namespace {

// Why a write failed, in the system's words where the system said it.
QString reasonOf(const std::exception& error) {
    if (const auto* io = dynamic_cast<const InOutError*>(&error); io && io->systemError() != 0)
        return QString::fromStdString(InOutError::systemMessage(io->systemError()));
    return QString::fromStdString(error.what());
}

QDateTime lastWritten(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return QDateTime::currentDateTime();
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

} // namespace

RecoveryWriter::RecoveryWriter(brakkel::EditorState& editor) : editor_(editor) {
    timer.setSingleShot(true);
    timer.setInterval(kDelayMs);
    connect(&timer, &QTimer::timeout, this, [this] { writeIfChanged(); });
    writtenCounter_ = editor_.canvasWindow().changes.counter();
    // Listeners run inside the change: only note it, the write comes later. A retry that
    // is due already takes the change along.
    subscription_ = editor_.canvasWindow().changes.subscribe([this](int) {
        workChangedAt_ = std::time(nullptr);
        if (!stopped_ && !timer.isActive())
            timer.start(kDelayMs);
    });
}

RecoveryWriter::~RecoveryWriter() {
    editor_.canvasWindow().changes.unsubscribe(subscription_);
    waitForWrite();
}

std::string RecoveryWriter::workFolder() const {
    return folder.empty() ? editor_.workFolderPath() : folder;
}

bool& RecoveryWriter::workFolderSeen() {
    return folder.empty() ? editor_.workFolderSeenInThisRun() : folderSeen_;
}

std::string RecoveryWriter::path() const {
    return slot_.held() ? slot_.filePath() : std::string();
}

bool RecoveryWriter::haveSlot() {
    if (slot_.held() && slot_.inPlace())
        return true;
    try {
        slot_ = RecoverySlot::create(workFolder());
        return true;
    } catch (const std::exception& error) {
        failureReason_ = reasonOf(error);
        return false;
    }
}

void RecoveryWriter::writeIfChanged() {
    if (stopped_)
        return;
    if (writing_) {
        timer.start(kDelayMs); // the disk is slow: come back instead of waiting here
        return;
    }
    waitForWrite();
    const uint64_t counter = editor_.canvasWindow().changes.counter();
    if (counter == writtenCounter_ && !lastWriteFailed_)
        return;
    // Without a work folder there is no recovery, as there is no last-work file. One that
    // went away while the editor ran is made again; when it cannot be, this write fails as
    // one on a full disk does: tried again, and told after a while.
    try {
        if (!haveWorkFolder(workFolder(), workFolderSeen()))
            return;
    } catch (const std::exception& error) {
        writtenCounter_ = counter;
        failureReason_ = reasonOf(error);
        lastWriteFailed_ = true;
        writeEnded();
        return;
    }

    writtenCounter_ = counter;
    if (!haveSlot()) {
        lastWriteFailed_ = true;
        writeEnded();
        return;
    }
    auto snapshot = std::make_shared<WorkSnapshot>(editor_.takeWorkSnapshot());
    lastWriteFailed_ = false;
    writing_ = true;
    worker_ = std::thread([this, snapshot, target = slot_.filePath(), seam = seam] {
        try {
            SaveWorkSnapshot(target, *snapshot, seam);
        } catch (const std::exception& error) {
            failureReason_ = reasonOf(error);
            lastWriteFailed_ = true;
        }
        writing_ = false;
        // The rest happens on the user-interface thread; dropped if the editor is gone.
        QMetaObject::invokeMethod(
            this, [this] { writeEnded(); }, Qt::QueuedConnection);
    });
}

void RecoveryWriter::writeEnded() {
    if (writing_)
        return;
    waitForWrite();
    if (stopped_)
        return;
    if (!lastWriteFailed_) {
        failingSince_.invalidate();
        told_ = false;
        return;
    }
    if (!failingSince_.isValid())
        failingSince_.start();
    // Told once per run of failures; a write that succeeds ends the run.
    if (!told_ && failingSince_.elapsed() >= tellAfterMs) {
        told_ = true;
        editor_.userDialogs().notice(failureText(failureReason_), kFailureCaption,
                                     MessageIcon::Warning);
    }
    if (!timer.isActive())
        timer.start(retryMs);
}

void RecoveryWriter::levelsetLoaded() {
    ++loads_;
    timer.stop();
    writtenCounter_ = editor_.canvasWindow().changes.counter();
    lastWriteFailed_ = false;
}

void RecoveryWriter::waitForWrite() {
    if (worker_.joinable())
        worker_.join();
}

void RecoveryWriter::stop() {
    stopped_ = true;
    timer.stop();
    waitForWrite();
}

void RecoveryWriter::writeAtOnce() {
    waitForWrite();
    if (editor_.canvasWindow().changes.counter() == writtenCounter_ && !lastWriteFailed_)
        return; // the file holds this work already, or there is no work to keep
    try {
        if (!haveWorkFolder(workFolder(), workFolderSeen()) || !haveSlot())
            return;
    } catch (const std::exception&) {
        return; // no folder can be made: nothing more can be done while leaving
    }
    WorkSnapshot snapshot = editor_.takeWorkSnapshot();
    try {
        SaveWorkSnapshot(slot_.filePath(), snapshot, seam);
    } catch (const std::exception&) {
        // The windows are gone and leaving is never refused: nothing more can be done.
    }
}

void RecoveryWriter::remove() {
    slot_.remove();
}

void RecoveryWriter::offerRecovery() {
    const std::string work = workFolder();
    SafeSave::removeLeftovers(work);
    std::vector<RecoverySlot> left = leftRecoveries(work);
    bool restored = false;
    for (RecoverySlot& slot : left) {
        const std::string file = slot.filePath();
        const QDateTime written = lastWritten(file);
        if (!restored) {
            offerOpen_ = true;
            struct Answered {
                bool& open;
                ~Answered() { open = false; }
            } answered{offerOpen_};
            const bool restore = editor_.userDialogs().confirm(
                questionText(written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))),
                kQuestionCaption);
            if (stopped_)
                return; // told to end while asking: the files wait for the next start
            // Restored once the load has taken effect, also when showing the restored level's
            // settings fails afterwards: the work is in the editor, and the file is its only
            // copy.
            const uint64_t loadsBefore = loads_;
            if (restore)
                runCommand(editor_.userDialogs(), [&] { editor_.restoreWork(file); });
            restored = loads_ != loadsBefore;
            if (restored) {
                // The restored work is this editor's now: its file stays until the next
                // write or a clean quit.
                waitForWrite(); // a write may have started while the question was open
                slot_.remove();
                slot_ = std::move(slot);
                continue;
            }
        }
        // Declined, unreadable, or older than the work restored: kept in the work folder
        // under the time of its work, saying it was declined, so that nothing is deleted
        // unasked and the question does not come again.
        try {
            saveDeclinedRecovery(file, work);
            slot.remove();
            continue;
        } catch (const std::exception&) {
            // Moved as it stands instead, under the time it was last written.
        }
        const std::time_t seconds = written.toSecsSinceEpoch();
        std::tm local{};
        localtime_r(&seconds, &local);
        const std::string kept = declinedRecoveryName(local);
        std::string target = work + "/" + kept;
        struct stat st {};
        for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n)
            target =
                work + "/" + kept.substr(0, kept.size() - 4) + "-" + std::to_string(n) + ".LED";
        if (::rename(file.c_str(), target.c_str()) == 0)
            slot.remove();
    }
}
