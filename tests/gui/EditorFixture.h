#pragma once

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QUrl>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Takes the addresses the editor hands to the desktop (QDesktopServices::setUrlHandler),
// instead of a file manager or a viewer.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// Answers the editor's dialogs and records every box it shows.
class FakeDialogs : public brakkel::UserDialogs {
public:
    struct Shown {
        QString kind; // "message", "notice", "confirm", "error"
        QString text;
        QString caption;
        brakkel::MessageIcon icon = brakkel::MessageIcon::Information;
        bool defaultNo = false; // a confirmation whose default button is No
    };

    // Answers for file dialogs, in order: a path, or nullopt for Cancel.
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<bool> confirmAnswers;
    std::vector<Shown> shown;
    std::vector<brakkel::FileDialog> dialogsRun; // the dialogs as they were set up
    // Answers for size dialogs, in order: the sizes to choose, or nullopt for Cancel. The
    // callback may look at the dialog as it was set up (its cut count) and change it.
    std::deque<std::function<bool(brakkel::LevelsetSizeDialog&)>> sizeAnswers;
    std::vector<brakkel::LevelsetSizeDialog> sizeDialogsRun;

    bool execute(brakkel::FileDialog& dialog) override {
        dialogsRun.push_back(dialog);
        if (fileAnswers.empty())
            ADD_FAILURE() << "unexpected file dialog " << dialog.title.toStdString();
        std::optional<QString> answer;
        if (!fileAnswers.empty()) {
            answer = fileAnswers.front();
            fileAnswers.pop_front();
        }
        if (!answer)
            return false;
        dialog.fileName = *answer;
        return true;
    }
    bool execute(brakkel::LevelsetSizeDialog& dialog) override {
        sizeDialogsRun.push_back(dialog);
        if (sizeAnswers.empty()) {
            ADD_FAILURE() << "unexpected size dialog";
            return false;
        }
        const auto answer = std::move(sizeAnswers.front());
        sizeAnswers.pop_front();
        return answer(dialog);
    }
    void message(const QString& text, const QString& caption, brakkel::MessageIcon icon) override {
        shown.push_back({"message", text, caption, icon});
    }
    void notice(const QString& text, const QString& caption, brakkel::MessageIcon icon) override {
        shown.push_back({"notice", text, caption, icon});
    }
    bool confirm(const QString& text, const QString& caption) override {
        shown.push_back({"confirm", text, caption, brakkel::MessageIcon::Question});
        if (confirmAnswers.empty()) {
            ADD_FAILURE() << "unexpected confirmation " << text.toStdString();
            return false;
        }
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    bool confirmDefaultNo(const QString& text, const QString& caption) override {
        const bool answer = confirm(text, caption);
        shown.back().defaultNo = true;
        return answer;
    }
    void showError(const QString& message) override {
        shown.push_back({"error", brakkel::standardErrorText(message), "LevelEditor",
                         brakkel::MessageIcon::Error});
    }

    // The texts of the standard error boxes shown so far.
    QStringList errors() const {
        QStringList texts;
        for (const Shown& s : shown)
            if (s.kind == "error")
                texts << s.text;
        return texts;
    }
};

// Both windows as the program creates them, with dialogs the test answers.
class EditorTest : public ::testing::Test {
protected:
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>();
    std::unique_ptr<TForm2> form2 = std::make_unique<TForm2>(*form1, dialogs);

    brakkel::LevelStore& store() { return form1->store; }
    TForm2& f2() { return *form2; }

    ~EditorTest() override {
        form2.reset();
        form1.reset();
    }
};

// The pixel in the middle of a cell of the default 15 x 15 pixels.
inline QPoint centre(int column, int row) {
    return {column * 15 + 7, row * 15 + 7};
}

// Both windows shown, so that key and mouse input reaches them as it does on a desktop.
inline void showBothWindows(TForm1& form1, TForm2& form2) {
    form1.show();
    form2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form2));
}

// The application active, as it is once the canvas window has been activated.
inline bool makeActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitFor(
        [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 2000);
}

// Activates the window of the given control and gives the control the focus.
inline void focusControl(QWidget* control) {
    control->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(control->window()));
    control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), control);
}
