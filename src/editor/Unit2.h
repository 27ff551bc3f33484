#pragma once

#include "app/Dialogs.h"
#include "app/EditorState.h"
#include "app/WindowBorders.h"
#include "app/WorkFolders.h"
#include "checksum/QXRTNoAccess.h"
#include "editing/LevelsetEditor.h"
#include "editing/ToolSession.h"
#include "editor/Controls.h"
#include "editor/EditorSeams.h"
#include "files/RecoveryFile.h"

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class TForm1;
class RecoveryWriter;
namespace brakkel {
class BorderWatch;
class LevelOverview;
class EarlierWork;
class ConflictWatch;
class CheckWatch;
} // namespace brakkel

// The editor window: menus, item palette, level settings and level check. Many of its
// controls lie outside the visible area (hidden here) and still carry state the commands
// read: the value edits of the current level, the option check boxes, the geometry
// up-downs. Handlers are named after their control and event; each subsystem's handlers
// live in the editor/ file of that subsystem. The other windows know it only as their
// EditorState (EditorStateAnswers.cpp), never by its controls.
class TForm2 : public QMainWindow, public brakkel::EditorState {
    Q_OBJECT
public:
    TForm2(TForm1& form1, brakkel::UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TForm2() override;

    TForm1& Form1;
    brakkel::UserDialogs& dialogs;

    // Positions of the level up-downs, read at every use.
    int CurrentLevel() const;
    int MaxLevels() const;
    int LevelBase() const;

    // --- The window as a whole ---
    QWidget* client;  // the 538 x 161 client area
    QWidget* outside; // the controls that lie outside the client area
    QFrame* Panel1;
    QFrame* Panel2;
    QFrame* Panel3;
    QPlainTextEdit* Memo1; // the manual

    // --- Menus ---
    QMenu* Datei1;
    QAction* NewLevelset1; // "New levelset…", Ctrl+N
    QAction* laden1;
    QAction* speichern2;
    QAction* speichern1;
    QAction* saveAsStandIn; // Ctrl+S while "Save levelset" is disabled: "Save Levelset as ..."
    QAction* einzelnenLevelladen1;
    QAction* einzelnenLevelspeichern1;
    QAction* EarlierWork1; // "Earlier work…", in a group of its own after the single level items
    QAction* Beenden1;
    QMenu* Otions1;
    QAction* showstatus1;
    QAction* undohistory1;   // many-step undo with redo instead of the one-step undo
    QAction* LevelOverview1; // "Level overview", F2
    QAction* ZoomIn1;        // "Zoom in", Ctrl++ and Ctrl+=
    QAction* ZoomOut1;       // "Zoom out", Ctrl+-
    QAction* ActualSize1;    // "Actual size", Ctrl+0
    QAction* LevelsetSize1;  // "Levelset size…", Ctrl+Shift+R
    QMenu* Bearbeiten1;
    QAction* Rckgngig1;
    QAction* Redo1;
    QAction* EraseLevel1;
    QAction* LevelmitaktiverKachelfllen1;
    QAction* Levelkopieren1;
    QAction* Leveleinfgen1;
    QAction* Levelmischen1;
    QAction* MitallenLevelnmischen1;
    QAction* Level1;
    QMenu* Conflicts1;               // "Conflicts": the conflicts of a merge
    QAction* TakeOursForAll1;        // "Take ours for all"
    QAction* TakeTheirsForAll1;      // "Take theirs for all"
    QAction* NextConflict1;          // "Next conflict", Ctrl+J
    QMenu* DrawingTool1;             // "Drawing tool"
    std::vector<QAction*> toolItems; // its radio items, in the order of the tool table
    QAction* CopySelection1;
    QAction* CutSelection1;
    QAction* PasteSelection1;
    QAction* PasteWithEmptyCells1; // "Paste selection with empty cells", Ctrl+Alt+V
    QAction* EraseSelection1;
    QAction* Deselect1; // "Deselect", Ctrl+Shift+A
    QAction* FlipHorizontally1;
    QAction* FlipVertically1;
    QMenu* finaleslevelset1;
    QAction* finalesLevelsetmitLevelInfospeichern16Bit1;
    QMenu* Info1;
    QAction* about1;
    QAction* howtouse1;
    QAction* UserGuide1; // "User guide": the installed README in the desktop's viewer
    std::array<QMenu*, 5> topMenus() const;

    // --- Item palette ---
    std::array<brakkel::PaletteImage*, 21> images{}; // Image1 .. Image20 at [1..20]
    brakkel::PaletteImage* Image100;
    brakkel::PaletteImage* image(int n) const { return images.at(n); }
    QLabel* Label27;
    brakkel::UpDown* UpDown5;
    brakkel::UpDown* UpDown8;
    brakkel::UpDown* UpDown9;
    QLabel* Label8;
    brakkel::Shape* Shape1;
    brakkel::Shape* Shape2;
    brakkel::Shape* Shape3;
    QLabel* Label15;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton3;

    // --- Level navigation and settings ---
    brakkel::UpDown* UpDown6; // CurrentLevel
    QLabel* Label17;
    brakkel::UpDown* UpDown7; // MaxLevels
    QLabel* Label18;
    QLabel* Label20;
    QLineEdit* Edit26; // level name
    QLabel* Label22;
    QSlider* TrackBar1;
    QLabel* Label23;
    QSlider* TrackBar2;
    QLabel* Label24;
    QSlider* TrackBar4;
    QLabel* Label25;
    QSlider* TrackBar3;
    QLabel* Label26;
    QSlider* TrackBar5;
    QCheckBox* CheckBox25;
    QCheckBox* CheckBox23;
    QCheckBox* CheckBox22;
    QCheckBox* CheckBox24;
    QSlider* tbDustSpeed;
    QLabel* Label14;
    QLineEdit* Edit27;
    QLineEdit* Edit28; // version of the final levelset
    // Value edits: Edit2, Edit4, ..., Edit24 hold values 1..12 (their Tag).
    std::array<QLineEdit*, 13> valueEdits{}; // [1..12]
    QLineEdit* valueEdit(int k) const { return valueEdits.at(k); }
    // Caption edits of the raw value editor: Edit1, Edit3, ..., Edit23 for values 1..12.
    std::array<QLineEdit*, 13> captionEdits{}; // [1..12]

    // --- Canvas options (outside, disabled) ---
    QCheckBox* CheckBox1;       // "Feldwerte"
    QCheckBox* CheckBox3;       // "show back graphics"
    QCheckBox* CheckBox4;       // "keep foreground"
    QCheckBox* CheckBox5;       // "0"
    QCheckBox* CheckBox6;       // "show front graphics"
    QRadioButton* RadioButton1; // "no Grid"
    QRadioButton* RadioButton2; // "small Grid"
    QRadioButton* RadioButton3; // "big Grid"

    // --- Grid geometry (outside, hidden) ---
    brakkel::UpDown* UpDown1;
    brakkel::UpDown* UpDown2;
    brakkel::UpDown* UpDown3;
    brakkel::UpDown* UpDown4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QPushButton* Button5; // "x2"
    QPushButton* Button6; // "/2"
    QCheckBox* CheckBox2; // "UpDown Hide"

    // --- Raw value editor (outside) ---
    QLabel* Label10;
    std::array<QCheckBox*, 22> checkBoxes{}; // CheckBox1 .. CheckBox21 by number
    QCheckBox* checkBox(int n) const { return checkBoxes.at(n); }
    QCheckBox* CheckBox19;
    QCheckBox* CheckBox20;            // store a value into every level from the current one on
    QCheckBox* CheckBox21;            // final levelset from level 1 to the current level
    brakkel::ClickableLabel* Label19; // delete all values
    QPushButton* Button9;             // "look for"
    QLabel* Label9;

    // --- Whole-level moves (outside) ---
    QLabel* Label13;
    QPushButton* Button1; // "<"
    QPushButton* Button2; // "^"
    QPushButton* Button3; // "v"
    QPushButton* Button4; // ">"

    // --- Level check ---
    QPushButton* Button7;
    QPlainTextEdit* Memo2;

    // --- The shared file dialogs ---
    brakkel::FileDialog OpenDialog1{brakkel::FileDialog::Kind::Open, {}, {}, {}, {}, {}};
    brakkel::FileDialog SaveDialog1{brakkel::FileDialog::Kind::Save, {}, {}, {}, {}, {}};

    // --- Start-up and layout ---
    void FormCreate();
    void SetDefaultExtraValues();
    void ArrangeWindows();
    // lookForOthers: asks the window manager where other editors' windows stand; without it
    // the answer of the last time that asked is taken.
    void PlaceWindows(bool lookForOthers = true);
    // How far the windows go down and right from their places because another editor's
    // windows stand there: a title bar's height for each editor in the way, or 0.
    int ShiftFromOtherEditors(QPoint canvasAt, QPoint editorAt) const;
    QList<brakkel::OtherEditorWindow> otherEditors_; // as the last look found them
    brakkel::BorderWatch* borderWatch;
    void ResizeLevelArrays();
    // The folder of the program file, with a trailing separator.
    QString ProgramFolder() const;
    // The folders every file dialog, the last-work and recovery files and the final
    // levelsets use: beside the program until the start chooses (useWorkFolders).
    QString WorkFolder() const;   // "LevelsInProgress"
    QString LevelsFolder() const; // "Levels"
    void useWorkFolders(const brakkel::WorkFolders& folders);
    // The work folder as the file system names it: its bytes, whatever their encoding.
    std::string WorkFolderPath() const;
    // Whether the work folder was there in this run: one that goes away is then made again
    // (haveWorkFolder), and its loss is told instead of passed over.
    bool workFolderSeen = false;

    // --- Item palette ---
    void SpeedButton1Click();
    void SpeedButton3Click();
    void UpDown5Click();
    void UpDown8Click();
    void Image1Click(QObject* sender);
    void UpDown9Click();
    void Shape1MouseDown(QObject* sender, Qt::MouseButton button);
    void ResetPaletteSelection();
    void SelectWeakPlatform(); // ActiveItem 1, Image1 raised, "Item: Weak platform"

    // --- Level navigation and settings ---
    void Edit2Change(QObject* sender);
    void Edit26Change();
    void ShowLevelValues();
    void ShowLevelSettings();
    void UpDown6Click();
    void UpDown7Click();
    // The level count control and the controls that follow it, for an operation that grew
    // the level field itself and kept every level (UpDown7Click empties them all).
    void SetLevelCount(int maxLevels);
    // Where the keyboard rests at start and after a level switch: the check report, on
    // which no key changes the levelset.
    void RestKeyboardFocus();
    void TrackBar1Change();
    void TrackBar3Change();
    void TrackBar4Change();
    void TrackBar5Change();
    void CheckBox22Click();
    void CheckBox25Click();
    void CheckBox24Click();
    void tbDustSpeedChange();

    // --- Levelset size ---
    // "New levelset…": a levelset of the chosen size, as a start with the geometry and level
    // count controls at those sizes makes it.
    void NewLevelset1Click();
    void StartNewLevelset(const brakkel::LevelsetSizeDialog& size);
    // "Levelset size…": the open levelset on another grid or level count, its cells kept.
    void LevelsetSize1Click();
    // The geometry and level controls, the windows and the selection after the store's grid
    // or level count changed with its cells kept (a resize, or its undo or redo).
    void FollowLevelsetSize();
    bool resizeAroundMiddle = false; // the last choice of "Levelset size…"

    // --- Grid geometry ---
    void UpDown1Click();
    void UpDown2Click();
    void UpDown3Click();
    void UpDown4Click();
    void Button5Click();
    void Button6Click();
    void CheckBox2Click();

    // --- Raw value editor ---
    void Edit1Change(QObject* sender);
    void Label19Click();
    void Button9Click();

    // --- Keys, help and about ---
    void howtouse1Click();
    void about1Click();
    void UserGuide1Click();
    // Where the user guide is: the README installed beside the program (share/doc), or the
    // one of the source tree a build folder was made from; empty when there is none.
    static QString UserGuidePath();
    void showstatus1Click();

    // --- Level overview (created when first opened) ---
    brakkel::LevelOverview* levelOverview = nullptr;
    // --- Earlier work (created when first opened) ---
    brakkel::EarlierWork* earlierWork = nullptr;
    void EarlierWork1Click();
    void LevelOverview1Click();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void ActualSize1Click();

    // --- Conflicts of a merge, marked while the work file has its .conflicts beside it ---
    brakkel::ConflictWatch* conflictWatch = nullptr;
    void FollowConflicts(const QString& workFilePath);
    void TakeOursForAll1Click();
    void TakeTheirsForAll1Click();
    void NextConflict1Click();
    // The Conflicts items enabled while conflicts are marked.
    void ShowConflictsState();
    void FormKeyDown(QKeyEvent* event);

    // --- Undo, clipboard, whole-level edits ---
    void Rckgngig1Click();
    void EraseLevel1Click();
    void LevelmitaktiverKachelfllen1Click();
    void Levelkopieren1Click();
    void Leveleinfgen1Click();
    void Levelmischen1Click();
    void MitallenLevelnmischen1Click();
    void Level1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // --- Drawing tools and the selection ---
    void DrawingToolClick(brakkel::DrawingTool tool);
    void CopySelection1Click();
    void CutSelection1Click();
    void PasteSelection1Click();
    void PasteWithEmptyCells1Click();
    void PasteBlock(brakkel::PasteRule rule);
    void EraseSelection1Click();
    void Deselect1Click();
    void FlipHorizontally1Click();
    void FlipVertically1Click();
    void FlipSelection(bool horizontally);
    // The selection's items enabled as the selection, the paste and the clipboard allow.
    void ShowSelectionState();
    std::optional<brakkel::CellBlock> copiedBlock; // the last block copied in this editor
    bool clipboardHasText = false;                 // kept as the clipboard reports changes

    // --- Undo history (while "Undo history" is checked) ---
    bool UndoHistoryOn() const;
    void undohistory1Click();
    void Redo1Click();
    // Undo and redo items enabled as the edit entry point allows for the current level.
    void ShowUndoState();

    // "Undo last action" as the one-step undo sees it: the menu item is its state.
    class UndoMenuItem final : public brakkel::OneStepUndoItem {
    public:
        explicit UndoMenuItem(TForm2& form) : form_(form) {}
        bool enabled() const override;
        void setEnabled(bool enabled) override;

    private:
        TForm2& form_;
    };
    UndoMenuItem undoMenuItem{*this};
    // Every change of the levelset goes through it (editing/LevelsetEditor.h).
    brakkel::LevelsetEditor editor;
    // After an undo or redo (the change count stood at countBefore): a moved selection
    // follows its cells, and when it moved levels, the editor shows the level where it went
    // and the level count the store now holds.
    void FollowUndoneLevels(int level, uint64_t countBefore);
    // The same after any undo or redo; itemsStep: it took back or again a step of editItems
    // (a conflict's choice).
    void FollowUndone(bool itemsStep, int level, uint64_t countBefore);

    // --- Work files ---
    void laden1Click();
    void speichern2Click();
    void speichern1Click();
    void Beenden1Click();
    void SaveLastWorkAndQuit();
    void einzelnenLevelladen1Click();
    void einzelnenLevelspeichern1Click();
    void SaveWorkFile(const QString& path);
    void SaveWorkFileAt(const std::string& path); // the path's bytes
    // The path's bytes. A changed levelset it replaces is kept first (see KeepReplacedWork),
    // recording replacedLevel as its current level; returns the kept file's path, or empty.
    std::string LoadWorkFile(const std::string& path, int replacedLevel);
    // "Load levelset" after its dialog: the levelset at path (the path's bytes), shown from
    // level 1. A given workFileName (its bytes) becomes the one "Save levelset" writes to, and
    // that item is enabled; without one both stay as they were.
    void LoadLevelset(const std::string& path, const std::optional<std::string>& workFileName);
    // Whether the levelset changed since it was last loaded, saved or started; a levelset
    // given back from a recovery file counts as changed.
    bool LevelsetChanged() const;
    void MarkLevelsetUnchanged();
    uint64_t unchangedAt = 0; // the change report's counter when it last was unchanged
    // Before a load replaces a changed levelset: keeps it in the work folder as
    // REPLACED-<date>-<time>.LED, named by the time the work was last changed and recording
    // the level the designer was on. Returns its path (empty when nothing needed keeping).
    // Throws when it cannot be kept, so that the load stops.
    std::string KeepReplacedWork(int currentLevel);
    // The non-blocking notice after the final levelset's closing box: the levels written.
    static QString finalRangeNotice(int levelCount, const QString& path);
    // The non-blocking notice after a load that kept the replaced work under fileName.
    static QString replacedWorkNotice(const QString& fileName);
    // The header of a work file written now, and the whole work to write later.
    brakkel::WorkFileHeader CurrentWorkFileHeader() const;
    brakkel::WorkSnapshot TakeWorkSnapshot() const;
    // Loads a recovery file as "Load levelset" does, and gives back the work file name it
    // records as a load of that file sets it ("Save levelset" enabled), and the level the
    // designer was on. The path's bytes: a work folder's name need not be UTF-8.
    void RestoreWork(const std::string& path);
    std::unique_ptr<RecoveryWriter> recovery;
    // the path's bytes, within the size the header's grid or editorGrid allows
    brakkel::TextFile ReadWholeFile(const std::string& path,
                                    brakkel::WorkFileGrid editorGrid) const;

    // The two load commands after their dialog, for a path from elsewhere as well.
    void OpenLevelset(const QString& path);
    void OpenSingleLevel(const QString& path);
    void OpenSingleLevelAt(const std::string& path); // the path's bytes

    // --- Files from the desktop: named on the command line, or dropped on either window ---
    void OpenStartFile(const QStringList& arguments);
    // The file named on the command line by its bytes, which need not be UTF-8; empty: none.
    void OpenStartPath(const std::string& path);
    bool AcceptsDrop(const QMimeData* data) const;
    void DropFiles(const QMimeData* data);

    // --- Level check and final levelset ---
    // The checksum component of the window; its last sum (CalcCheck) stays between calls.
    brakkel::TQXRTNoAccess QXRTNoAccess1;
    void Button7Click();
    // Where the check points: the marks on the canvas, after a click or while drawing.
    brakkel::CheckWatch* checkWatch = nullptr;
    // "Check while drawing" in the Options menu: the check's marks follow each change.
    QAction* checkwhiledrawing1;
    void checkwhiledrawing1Click();
    void WriteFinalLevelset(int unitWidth, bool withLevelInfo);
    void finalesLevelsetmitLevelInfospeichern16Bit1Click();
    void finalesLevelsetspeichern8Bit1Click();
    void finalesLevelsetspeichern16Bit1Click();
    void Finaleslevelsetspeichern1Click();

    // --- What the other windows ask (EditorState) ---
    int currentLevel() const override { return CurrentLevel(); }
    int levelCount() const override { return MaxLevels(); }
    void goToLevel(int level) override;
    void setLevelCount(int count) override { SetLevelCount(count); }
    int finalLevelCount() const override;
    QMetaObject::Connection onCurrentLevelChanged(QObject* context,
                                                  std::function<void(int)> callback) override;
    QMetaObject::Connection onFinalRangeChanged(QObject* context,
                                                std::function<void()> callback) override;
    brakkel::PictureOptions pictureOptions() const override;
    brakkel::PaintOptions paintOptions() const override;
    bool showsStatus() const override;
    bool manualShown() const override;
    brakkel::UserDialogs& userDialogs() override { return dialogs; }
    brakkel::LevelsetEditor& edits() override { return editor; }
    void showUndoState() override { ShowUndoState(); }
    void showLevelState() override;
    void showSelectionState() override { ShowSelectionState(); }
    brakkel::WorkSnapshot takeWorkSnapshot() const override { return TakeWorkSnapshot(); }
    void restoreWork(const std::string& path) override { RestoreWork(path); }
    std::string workFolderPath() const override { return WorkFolderPath(); }
    bool& workFolderSeenInThisRun() override { return workFolderSeen; }
    TForm1& canvasWindow() override { return Form1; }
    QWidget& editorWindow() override { return *this; }
    void placeWindows() override { PlaceWindows(); }
    void placeWindowsAfterZoom() override { PlaceWindows(false); }
    void keyPressed(QKeyEvent* event) override { FormKeyDown(event); }
    bool acceptsDrop(const QMimeData* data) const override { return AcceptsDrop(data); }
    void dropFiles(const QMimeData* data) override { DropFiles(data); }
    QAction* overviewAction() override { return LevelOverview1; }
    brakkel::CanvasMarks* conflictMarks() override;
    brakkel::CanvasMarks* checkMarks() override;
    void levelsMoved(const std::function<int(int)>& newLevel) override;
    void addLevelMenuItems(QMenu& menu, int level) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend brakkel::EditorSeams& brakkel::editorSeams(TForm2& form);
    brakkel::EditorSeams seams_;

    void createMenus();
    void createDrawingToolMenu();
    void connectDrawingTools();
    void createPanel();
    void createPalette();
    void createOutsideControls();
    void connectHandlers();
    // Runs a handler as a command: a failure reaches the standard error box.
    void command(const std::function<void()>& handler);

    // While these run, the change handlers of the controls they set store nothing.
    bool showingLevelValues_ = false;
    bool showingLevelSettings_ = false;
    std::optional<brakkel::WorkFolders> folders_;
};
