#pragma once

#include <QString>
#include <cstdint>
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

// The size of a levelset: of a new one (File → "New levelset…") or of the open one
// (Options → "Levelset size…"). The command sets the fields it shows first; a dialog that was
// accepted holds the sizes chosen.
struct LevelsetSizeDialog {
    enum class Kind { New, Resize };
    Kind kind = Kind::New;
    int columns = 30;
    int rows = 24;
    int levels = 50;
    int cellWidth = 15; // a new levelset only
    int cellHeight = 15;
    // Resizing only: columns and rows come and go on both sides instead of at the right and
    // the bottom.
    bool aroundMiddle = false;
    // Resizing only: how many cells holding an item the sizes shown would cut. The dialog
    // tells it as the sizes change.
    std::function<int64_t(int columns, int rows, int levels, bool aroundMiddle)> cutCells;
};

enum class MessageIcon { Error, Information, Warning, Question };

// Every dialog and message box the editor shows goes through here, so that tests can
// answer them.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // Shows the dialog; on OK stores the chosen path in dialog.fileName and returns true.
    virtual bool execute(FileDialog& dialog) = 0;
    // Shows the size dialog; on OK keeps the sizes chosen in it and returns true.
    virtual bool execute(LevelsetSizeDialog& dialog) = 0;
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
    bool execute(LevelsetSizeDialog& dialog) override;
    void message(const QString& text, const QString& caption, MessageIcon icon) override;
    void notice(const QString& text, const QString& caption, MessageIcon icon) override;
    bool confirm(const QString& text, const QString& caption) override;
    bool confirmDefaultNo(const QString& text, const QString& caption) override;
    void showError(const QString& message) override;
};

} // namespace brakkel
