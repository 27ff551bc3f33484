#pragma once

#include <QString>
#include <functional>

namespace brakkel {

// The state of one of the editor window's file dialogs. Commands set the fields they need
// and run it; a dialog that was accepted holds the chosen full path in fileName, which it
// offers again the next time it is shown.
struct FileDialog {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString initialDir;
    QString title;
    QString fileName;
    QString defaultExt; // "*.LED"
    QString filter;     // "Levelset (*.LED)|*.LED"
};

enum class MessageIcon { Error, Information, Warning, Question };

// Every dialog and message box the editor shows goes through here, so that tests can
// answer them.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // Shows the dialog; on OK stores the chosen path in dialog.fileName and returns true.
    virtual bool execute(FileDialog& dialog) = 0;
    // A message box with one OK button.
    virtual void message(const QString& text, const QString& caption, MessageIcon icon) = 0;
    // A message box that does not wait for its OK: the editor goes on (and paints) while it
    // is shown.
    virtual void notice(const QString& text, const QString& caption, MessageIcon icon) {
        message(text, caption, icon);
    }
    // A confirmation with Yes and No; true for Yes.
    virtual bool confirm(const QString& text, const QString& caption) = 0;
    // The same with No as the default button, for a question whose Yes goes ahead with
    // something the designer may not have meant.
    virtual bool confirmDefaultNo(const QString& text, const QString& caption) {
        return confirm(text, caption);
    }
    // The application's standard error box for a failure that ended a command.
    virtual void showError(const QString& message) = 0;
};

// The text of the standard error box: the message with a full stop appended unless it
// already ends in one or in a character of lower code.
QString standardErrorText(const QString& message);

// Runs one command; a failure it lets escape ends it and reaches the standard error box.
// Nothing escapes into the event loop.
void runCommand(UserDialogs& dialogs, const std::function<void()>& command);

// Appends the dialog's default extension ("*.LED" gives ".LED") to a path whose file name
// has none.
QString completeExtension(const QString& path, const QString& defaultExt);

// The real dialogs and boxes.
class QtDialogs : public UserDialogs {
public:
    bool execute(FileDialog& dialog) override;
    void message(const QString& text, const QString& caption, MessageIcon icon) override;
    void notice(const QString& text, const QString& caption, MessageIcon icon) override;
    bool confirm(const QString& text, const QString& caption) override;
    bool confirmDefaultNo(const QString& text, const QString& caption) override;
    void showError(const QString& message) override;
};

} // namespace brakkel
