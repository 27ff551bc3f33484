// What the bench drivers that run the real windows offscreen share: a dialog interface
// that answers every file dialog with one path, the largest levelset written as a designer's
// would be, the grid set as the designer sets it, and the peak memory.
#pragma once

#include "../LargestLevelset.h"
#include "app/Dialogs.h"
#include "editor/Controls.h"
#include "editor/Unit2.h"
#include "files/WorkFile.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace brakkel::bench {

// Answers every file dialog with one path; any box shown is a failure of the run.
class ScriptedDialogs : public UserDialogs {
public:
    explicit ScriptedDialogs(QString path) : path_(std::move(path)) {}
    bool execute(FileDialog& dialog) override {
        dialog.fileName = path_;
        return true;
    }
    bool execute(LevelsetSizeDialog&) override {
        fail("size dialog");
        return false;
    }
    void message(const QString& text, const QString&, MessageIcon) override { fail(text); }
    bool confirm(const QString& text, const QString&) override {
        fail(text);
        return false;
    }
    void showError(const QString& text) override { fail(text); }

private:
    [[noreturn]] static void fail(const QString& text) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
        std::exit(2);
    }
    QString path_;
};

// The largest levelset, with settings the panel can show (the editor's defaults), as a
// designer's levels have, saved at path.
inline void saveLargestLevelset(const QString& path) {
    const auto store = largestLevelset();
    const int32_t settings[kValueCount] = {2016, 1008, 12000, 3008, 1524, 712,
                                           0,    507,  2410,  1000, 1301, 1001};
    for (int level = 1; level <= kLevels; ++level)
        for (int k = 1; k <= kValueCount; ++k)
            store->extraValue(level, k) = settings[k - 1];
    SaveWorkFile(QFile::encodeName(path).toStdString(), largestHeader(), *store, kLevels, "102");
}

// A folder of the run's own, where the editor's stored switches go (away from the user's
// settings) and the largest levelset lies, saved by saveLargestLevelset.
class RunFolder {
public:
    RunFolder() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
        if (folder_.isValid())
            saveLargestLevelset(largest());
    }
    bool isValid() const { return folder_.isValid(); }
    QString largest() const { return folder_.filePath("largest.LED"); }

private:
    QTemporaryDir folder_;
};

// The grid and level count of the largest levelset, set through the hidden controls.
inline void setLargestGrid(TForm2& form2) {
    form2.UpDown3->setPosition(kColumns);
    form2.UpDown3Click();
    form2.UpDown4->setPosition(kRows);
    form2.UpDown4Click();
    form2.UpDown7->setPosition(kLevels);
    form2.UpDown7Click();
}

// The process's peak resident memory so far.
inline long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace brakkel::bench
