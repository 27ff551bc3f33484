#pragma once

#include "files/LastWorkCopies.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class TForm1;

namespace brakkel {

class EditorState;

struct Artwork;
struct LevelStore;

// One kept copy as the "Earlier work" window shows it.
struct EarlierWorkEntry {
    KeptCopy copy;
    QString fileName; // its name in the work folder
    QString problem;  // why its levelset cannot be read; empty when it can
    int levels = 0;
    int columns = 0;
    int rows = 0;
    int level = 1; // the level that was current, within 1..levels
    QImage thumbnail;
    // How it differs from the open work, as "levelset-tool diff --stat" says it (open work
    // first), and its last line alone ("same as the open work" when nothing differs).
    QString difference;
    QString differenceSummary;
};

// Reads a copy's levelset and compares it with the open work.
EarlierWorkEntry describeKeptCopy(const KeptCopy& copy, const LevelStore& openWork,
                                  const Artwork& art);

// File → "Earlier work…": every copy of the work that the editor keeps in the work folder
// (the last-work file, its dated copies, replaced levelsets, declined recovery files), newest
// work first, with why and when each was kept, the work file it came from, its size, a
// thumbnail of its current level and its difference to the open work. "Open" loads a copy as
// a restored recovery file is loaded (so the work it replaces is kept as every load keeps
// it), "Show in folder" shows it in the file manager, "Delete" removes it after a question.
// A tool window like the level overview: Escape closes it, it opens beside the editor
// windows and keeps its place between runs, and nothing acts while the manual is shown.
class EarlierWork : public QWidget {
    Q_OBJECT
public:
    explicit EarlierWork(EditorState& editor, QWidget* parent = nullptr);
    ~EarlierWork() override;

    // Reads the work folder again and shows the window.
    void open();
    void refresh();

    const std::vector<EarlierWorkEntry>& entries() const { return entries_; }
    QTreeWidget* list() const { return list_; }
    // The row chosen in the list, or -1.
    int selectedRow() const;

    // The commands on a row of the list.
    void openCopy(int row);
    void showInFolder(int row);
    void deleteCopy(int row);

    // How a row names its reason and its time.
    static QString reasonText(KeptReason reason);
    static QString timeText(const KeptCopy& copy);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool manualShown() const;
    void rememberGeometry();
    void updateButtons();

    TForm1& form1_;
    EditorState& editor_;
    QTreeWidget* list_;
    QLabel* folderLabel_;
    QPushButton* open_;
    QPushButton* showInFolder_;
    QPushButton* delete_;
    bool placed_ = false;
    std::vector<EarlierWorkEntry> entries_;
};

} // namespace brakkel
