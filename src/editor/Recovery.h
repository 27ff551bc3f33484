#pragma once

#include "app/EditorState.h"
#include "files/RecoveryFile.h"
#include "files/SafeSave.h"
#include "store/LevelsetChanges.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

// The editor's writer of its recovery file (the file's format and folder are
// files/RecoveryFile.h). Keeps the levelset in a recovery file of this editor's own while it
// runs (see RecoverySlot), so that work survives a crash: a few seconds after a change, and only
// when the levelset changed since the last write. The store is copied on the user-interface thread
// (about a millisecond for the largest levelset) and written on a worker, so that a slow disk
// never holds up a frame or a stroke. A failed write is tried again every few seconds; when
// the writes have failed for a while the designer is told once, in a box that does not stop
// the editor. A clean quit removes the file; at start the files of editors that are gone are
// offered back, newest first.
class RecoveryWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 3000;
    static constexpr int kRetryMs = 3000;
    static constexpr int kTellAfterMs = 30000;

    explicit RecoveryWriter(brakkel::EditorState& editor);
    ~RecoveryWriter() override;

    // This editor's recovery file (its bytes); empty before its first write.
    std::string path() const;
    // What the timer runs: starts a write when the levelset changed since the last one, or
    // when the last write failed.
    void writeIfChanged();
    // Waits until a running write has finished.
    void waitForWrite();
    // After a load: the levelset is what a file on the disk holds, so nothing is written
    // until it changes again.
    void levelsetLoaded();
    // When the work was last changed: the last change of this run, or what the loaded file
    // records (its last write when it records nothing); nothing for an untouched start. A
    // load sets it once it is done.
    std::optional<std::time_t> workChangedAt() const { return workChangedAt_; }
    void setWorkChangedAt(std::optional<std::time_t> when) { workChangedAt_ = when; }
    // Leaving: no write starts or runs after this.
    void stop();
    // Leaving when the last-work file could not be written: the work goes into the recovery
    // file at once, which stays for the next start.
    void writeAtOnce();
    // After a clean quit wrote the last-work file.
    void remove();
    // At start: clears what killed saves left in the work folder, and asks whether to restore
    // the recovery file of each editor that is gone, newest first.
    void offerRecovery();

    // The text of the question, with the time the work was last written.
    static QString questionText(const QString& lastWritten);
    static const QString kQuestionCaption;
    // The box shown once the writes have failed for a while, with the system's reason.
    static QString failureText(const QString& reason);
    static const QString kFailureCaption;

    QTimer timer;
    // The work folder (its bytes), unless a test names another.
    std::string folder;
    // The safe save's test seam, for the writes of the worker.
    brakkel::SafeSave::Seam seam;
    // How soon a failed write is tried again, and how long writes fail before the designer
    // is told; tests shorten them.
    int retryMs = kRetryMs;
    int tellAfterMs = kTellAfterMs;

private:
    std::string workFolder() const;
    // Whether the work folder was there in this run (see haveWorkFolder).
    bool& workFolderSeen();
    // True when this editor has a slot to write to (created at the first write).
    bool haveSlot();
    // On the user-interface thread once a write has ended.
    void writeEnded();

    brakkel::EditorState& editor_;
    brakkel::LevelsetChanges::Subscription subscription_;
    brakkel::RecoverySlot slot_;
    uint64_t writtenCounter_ = 0;
    uint64_t loads_ = 0; // levelsets loaded so far
    std::optional<std::time_t> workChangedAt_;
    bool stopped_ = false;
    bool folderSeen_ = false; // for a folder of the test's own
    // A file of an earlier run that the designer has not yet answered for.
    bool offerOpen_ = false;
    std::thread worker_;
    std::atomic<bool> writing_{false};
    std::atomic<bool> lastWriteFailed_{false};
    QString failureReason_; // written by the worker before writing_ goes false
    // Since when the writes fail, and whether the designer was told in this run of failures.
    QElapsedTimer failingSince_;
    bool told_ = false;
};
