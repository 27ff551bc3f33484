// A dialog interface for the bench drivers that run the real windows offscreen.
#pragma once

#include "app/Dialogs.h"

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

// The process's peak resident memory so far.
inline long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace brakkel::bench
