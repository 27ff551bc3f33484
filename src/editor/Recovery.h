#pragma once

#include "files/SafeSave.h"
#include "store/LevelsetChanges.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <thread>

class TForm2;

// Keeps the levelset in LevelsInProgress/RECOVER.LED while the editor runs, so that work
// survives a crash: a few seconds after a change, and only when the levelset changed since
// the last write. The store is copied on the user-interface thread (about a millisecond for
// the largest levelset) and written on a worker, so that a slow disk never holds up a frame
// or a stroke. A clean quit removes the file; at start a file left by a run that did not
// end cleanly is offered back once.
class RecoveryFile : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 3000;

    explicit RecoveryFile(TForm2& editor);
    ~RecoveryFile() override;

    QString path() const;
    // What the timer runs: starts a write when the levelset changed since the last one.
    void writeIfChanged();
    // Waits until a running write has finished.
    void waitForWrite();
    // After a load: the levelset is what a file on the disk holds, so nothing is written
    // until it changes again.
    void levelsetLoaded();
    // Leaving: no write starts or runs after this.
    void stop();
    // After a clean quit wrote the last-work file.
    void remove();
    // At start: asks whether to restore a recovery file that a run left behind.
    void offerRecovery();

    // The text of the question, with the time the work was last written.
    static QString questionText(const QString& lastWritten);
    static const QString kQuestionCaption;

    QTimer timer;
    // The folder the file lies in: the work folder, unless a test names another.
    QString folder;
    // The safe save's test seam, for the writes of the worker.
    brakkel::SafeSave::Seam seam;

private:
    TForm2& editor_;
    brakkel::LevelsetChanges::Subscription subscription_;
    uint64_t writtenCounter_ = 0;
    uint64_t loads_ = 0; // levelsets loaded so far
    bool stopped_ = false;
    // A file of an earlier run that the designer has not yet answered for.
    bool offerOpen_ = false;
    std::thread worker_;
    std::atomic<bool> writing_{false};
    std::atomic<bool> lastWriteFailed_{false};
};
