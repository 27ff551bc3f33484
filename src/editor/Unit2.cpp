#include "editor/Unit2.h"

#include "app/EditorSettings.h"
#include "app/KeyPreview.h"
#include "app/Unit1.h"
#include "app/WindowBorders.h"
#include "canvas/Fonts.h"
#include "editing/Painting.h"
#include "editor/Caption.h"
#include "editor/CheckWatch.h"
#include "editor/LevelNameValidator.h"
#include "editor/Recovery.h"
#include "store/Convert.h"
#include "store/SettingCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <limits>

using namespace brakkel;

namespace {

template <typename Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Labels size themselves to their text, as the design's labels do.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height = 13) {
    QLabel* control = place(new QLabel(text, parent), name, left, top, width, height);
    control->adjustSize();
    return control;
}

QSlider* trackBar(QWidget* parent, const char* name, PositionRange positions, int position,
                  int left, int top, int width) {
    auto* slider = place(new FocusSlider(Qt::Horizontal, parent), name, left, top, width, 20);
    slider->setRange(positions.first, positions.last);
    slider->setValue(position);
    slider->setPageStep(1);
    return slider;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& text, bool checked,
                        int left, int top, int width) {
    auto* box = place(new QCheckBox(text, parent), name, left, top, width, 17);
    box->setChecked(checked);
    // The stand-in font runs a little wider than the design's: never cut a caption off.
    box->resize(std::max(width, box->sizeHint().width()), 17);
    return box;
}

UpDown* upDown(QWidget* parent, const char* name, Qt::Orientation orientation, int min, int max,
               int position, int tag, int left, int top, int width = 33, int height = 12) {
    auto* control =
        place(new UpDown(orientation, min, max, position, parent), name, left, top, width, height);
    setTag(control, tag);
    return control;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut = {}, bool enabled = true) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    return action;
}

} // namespace

TForm2::TForm2(TForm1& form1, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      Form1(form1), dialogs(dialogs), editor(form1.store, form1.changes, undoMenuItem) {
    setObjectName("Form2");
    setWindowTitle("Level-Editor for: Brakkel Oskel edition.  V1.02");
    setWindowIcon(QIcon(QPixmap(":/art/icon.xpm")));
    setFont(fonts::windowFont());
    form1.editorState = this;
    borderWatch = new BorderWatch([this] { PlaceWindows(); }, this);
    borderWatch->watch(&form1);
    borderWatch->watch(this);

    client = new QWidget(this);
    client->setObjectName("client");
    client->setFixedSize(538, 161);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // single border, not resizable

    createMenus();
    createPanel();
    createOutsideControls();
    createPalette();
    connectHandlers();
    connectDrawingTools();
    new KeyPreview(
        this, [this](QKeyEvent* event) { command([&] { FormKeyDown(event); }); },
        [this] { return !Memo1->isHidden(); });
    setAcceptDrops(true);

    FormCreate();
    checkWatch = new CheckWatch(*this);
    checkWatch->setLive(checkwhiledrawing1->isChecked());
    MarkLevelsetUnchanged();
    recovery = std::make_unique<RecoveryWriter>(*this);
}

TForm2::~TForm2() = default;

int TForm2::CurrentLevel() const {
    return UpDown6->position();
}
int TForm2::MaxLevels() const {
    return UpDown7->position();
}
int TForm2::LevelBase() const {
    return (CurrentLevel() - 1) * Form1.store.rowCount;
}

std::array<QMenu*, 5> TForm2::topMenus() const {
    return {Datei1, Otions1, Bearbeiten1, finaleslevelset1, Info1};
}

QString TForm2::ProgramFolder() const {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

QString TForm2::WorkFolder() const {
    return folders_ ? folders_->work
                    : brakkel::foldersIn(QCoreApplication::applicationDirPath()).work;
}

QString TForm2::LevelsFolder() const {
    return folders_ ? folders_->levels
                    : brakkel::foldersIn(QCoreApplication::applicationDirPath()).levels;
}

void TForm2::useWorkFolders(const brakkel::WorkFolders& folders) {
    folders_ = folders;
    workFolderSeen = brakkel::isFolder(WorkFolderPath());
}

std::string TForm2::WorkFolderPath() const {
    if (!seams_.workFolder.empty())
        return seams_.workFolder;
    if (folders_ && !folders_->workPath.empty())
        return folders_->workPath;
    if (folders_)
        return QFile::encodeName(folders_->work).toStdString();
    return brakkel::programFolderPath() + "/LevelsInProgress";
}

void TForm2::command(const std::function<void()>& handler) {
    runCommand(dialogs, handler);
}

void TForm2::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    Datei1 = bar->addMenu("File");
    Datei1->setObjectName("Datei1");
    NewLevelset1 = menuItem(Datei1, "NewLevelset1", "New levelset\u2026", QKeySequence("Ctrl+N"));
    laden1 = menuItem(Datei1, "laden1", "Load levelset", QKeySequence("Ctrl+O"));
    speichern2 = menuItem(Datei1, "speichern2", "Save levelset", QKeySequence("Ctrl+S"), false);
    speichern1 =
        menuItem(Datei1, "speichern1", "Save Levelset as ...", QKeySequence("Ctrl+Shift+S"));
    // Ctrl+S before anything was saved or loaded asks for a name, as other editors do. The
    // stand-in is never enabled together with "Save levelset", so the key is never ambiguous.
    saveAsStandIn = new QAction(this);
    saveAsStandIn->setObjectName("saveAsStandIn");
    saveAsStandIn->setShortcut(QKeySequence("Ctrl+S"));
    saveAsStandIn->setEnabled(!speichern2->isEnabled());
    connect(speichern2, &QAction::enabledChanged, saveAsStandIn,
            [this](bool enabled) { saveAsStandIn->setEnabled(!enabled); });
    addAction(saveAsStandIn);
    Datei1->addSeparator()->setObjectName("N1");
    einzelnenLevelladen1 = menuItem(Datei1, "einzelnenLevelladen1", "Load single level");
    einzelnenLevelspeichern1 = menuItem(Datei1, "einzelnenLevelspeichern1", "Save single level");
    Datei1->addSeparator()->setObjectName("NEarlierWork");
    EarlierWork1 = menuItem(Datei1, "EarlierWork1", "Earlier work\u2026");
    Datei1->addSeparator()->setObjectName("N2");
    Beenden1 = menuItem(Datei1, "Beenden1", "Quit", QKeySequence("Ctrl+Q"));

    Otions1 = bar->addMenu("Options");
    Otions1->setObjectName("Otions1");
    showstatus1 = menuItem(Otions1, "showstatus1", "Show status");
    showstatus1->setCheckable(true);
    showstatus1->setChecked(true);
    undohistory1 = menuItem(Otions1, "undohistory1", "Undo history");
    undohistory1->setCheckable(true);
    undohistory1->setChecked(undoHistorySetting());
    checkwhiledrawing1 = menuItem(Otions1, "checkwhiledrawing1", "Check while drawing");
    checkwhiledrawing1->setCheckable(true);
    checkwhiledrawing1->setChecked(checkWhileDrawingSetting());
    Otions1->addSeparator()->setObjectName("NZoom");
    ZoomIn1 = menuItem(Otions1, "ZoomIn1", "Zoom in", QKeySequence(Qt::CTRL | Qt::Key_Plus));
    ZoomIn1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = menuItem(Otions1, "ZoomOut1", "Zoom out", QKeySequence(Qt::CTRL | Qt::Key_Minus));
    ActualSize1 =
        menuItem(Otions1, "ActualSize1", "Actual size", QKeySequence(Qt::CTRL | Qt::Key_0));
    Otions1->addSeparator()->setObjectName("NLevelsetSize");
    LevelsetSize1 =
        menuItem(Otions1, "LevelsetSize1", "Levelset size\u2026", QKeySequence("Ctrl+Shift+R"));
    Otions1->addSeparator()->setObjectName("NLevelOverview");
    LevelOverview1 =
        menuItem(Otions1, "LevelOverview1", "Level overview", QKeySequence(Qt::Key_F2));

    Bearbeiten1 = bar->addMenu("Edit");
    Bearbeiten1->setObjectName("Bearbeiten1");
    Rckgngig1 =
        menuItem(Bearbeiten1, "Rckgngig1", "Undo last action", QKeySequence("Ctrl+Z"), false);
    Redo1 = menuItem(Bearbeiten1, "Redo1", "Redo", QKeySequence("Ctrl+Y"), false);
    Redo1->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    editor.setHistoryOn(undohistory1->isChecked());
    EraseLevel1 = menuItem(Bearbeiten1, "EraseLevel1", "Erase Level");
    LevelmitaktiverKachelfllen1 =
        menuItem(Bearbeiten1, "LevelmitaktiverKachelfllen1", "Fill level with actual platform");
    Levelkopieren1 = menuItem(Bearbeiten1, "Levelkopieren1", "Copy level", QKeySequence("Ctrl+C"));
    Bearbeiten1->addSeparator()->setObjectName("N3");
    Leveleinfgen1 =
        menuItem(Bearbeiten1, "Leveleinfgen1", "Paste level", QKeySequence("Ctrl+V"), false);
    Levelmischen1 =
        menuItem(Bearbeiten1, "Levelmischen1", "Merge level", QKeySequence("Ctrl+M"), false);
    Bearbeiten1->addSeparator()->setObjectName("N4");
    MitallenLevelnmischen1 =
        menuItem(Bearbeiten1, "MitallenLevelnmischen1", "Insert to all level", {}, false);
    Level1 = menuItem(Bearbeiten1, "Level1", "Merge with all level", {}, false);
    Bearbeiten1->addSeparator()->setObjectName("NConflicts");
    Conflicts1 = Bearbeiten1->addMenu("Conflicts");
    Conflicts1->setObjectName("Conflicts1");
    TakeOursForAll1 = menuItem(Conflicts1, "TakeOursForAll1", "Take ours for all", {}, false);
    TakeTheirsForAll1 = menuItem(Conflicts1, "TakeTheirsForAll1", "Take theirs for all", {}, false);
    Conflicts1->addSeparator()->setObjectName("NNextConflict");
    NextConflict1 =
        menuItem(Conflicts1, "NextConflict1", "Next conflict", QKeySequence("Ctrl+J"), false);
    createDrawingToolMenu();

    finaleslevelset1 = bar->addMenu("Final levelset");
    finaleslevelset1->setObjectName("finaleslevelset1");
    finalesLevelsetmitLevelInfospeichern16Bit1 =
        menuItem(finaleslevelset1, "finalesLevelsetmitLevelInfospeichern16Bit1",
                 "Create and save final levelset");

    Info1 = bar->addMenu("Help");
    Info1->setObjectName("Info1");
    about1 = menuItem(Info1, "about1", "About");
    howtouse1 = menuItem(Info1, "howtouse1", "Manual");
    UserGuide1 = menuItem(Info1, "UserGuide1", "User guide");

    // The shortcuts work from the canvas window too.
    for (QAction* action :
         {NewLevelset1, laden1, speichern2, speichern1, saveAsStandIn, Beenden1, Rckgngig1, Redo1,
          Levelkopieren1, Leveleinfgen1, Levelmischen1, LevelOverview1, ZoomIn1, ZoomOut1,
          ActualSize1, LevelsetSize1, NextConflict1})
        Form1.addAction(action);
}

void TForm2::createPanel() {
    Panel1 = place(new QFrame(client), "Panel1", 0, 0, 537, 161);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel2 = place(new QFrame(Panel1), "Panel2", 184, 0, 2, 161);
    Panel2->setFrameShape(QFrame::VLine);
    Panel3 = place(new QFrame(Panel1), "Panel3", 360, 0, 2, 161);
    Panel3->setFrameShape(QFrame::VLine);

    Memo1 = place(new QPlainTextEdit(client), "Memo1", 0, 0, 537, 161);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->hide();

    // The level settings, named and ranged as their codes define them.
    QWidget* p = Panel1;
    using namespace settingNames;
    Label24 = label(p, "Label24", settingLabel(kStoneset), 8, 13, 45);
    TrackBar4 = trackBar(p, "TrackBar4", kStoneSets, 1, 56, 10, 129);
    Label25 = label(p, "Label25", settingLabel(kMusic), 8, 33, 31);
    TrackBar3 = trackBar(p, "TrackBar3", kMusics, 1, 56, 30, 129);
    Label22 = label(p, "Label22", settingLabel(kSpeedOpponents), 8, 53, 89);
    TrackBar1 = trackBar(p, "TrackBar1", kSpeeds, 2, 104, 50, 81);
    Label23 = label(p, "Label23", settingLabel(kFieldOfView), 8, 73, 62);
    TrackBar2 = trackBar(p, "TrackBar2", kFieldOfViews, 8, 80, 70, 105);
    Label26 = label(p, "Label26", settingLabel(kRandomDonuts, 0), 8, 91, 87);
    TrackBar5 = trackBar(p, "TrackBar5", kRandomDonutCounts, 0, 104, 90, 81);
    CheckBox25 = makeCheckBox(p, "CheckBox25", settingName(kPreviewLevel), true, 8, 108, 81);
    CheckBox23 = makeCheckBox(p, "CheckBox23", settingName(kShowQuestion), false, 8, 124, 65);
    CheckBox22 = makeCheckBox(p, "CheckBox22", settingName(kStealsDonuts), true, 8, 140, 137);

    Label27 = label(p, "Label27", "Item: Weak platform", 192, 58, 95);
    Label27->setEnabled(false); // greyed
    UpDown6 = upDown(p, "UpDown6", Qt::Horizontal, 1, 50, 1, 5, 192, 99);
    Label17 = label(p, "Label17", "Level No: 1", 232, 99, 55);
    Label20 = label(p, "Label20", "Levelname:", 192, 117, 55);
    Edit26 = place(new QLineEdit(p), "Edit26", 192, 133, 161, 21);
    Edit26->setFont(fonts::serifFont());
    setTag(Edit26, 13);
    Edit26->setValidator(new LevelNameValidator(Edit26));
    // A level name has no length limit; the edit's default maximum would cut long ones.
    Edit26->setMaxLength(std::numeric_limits<int>::max());

    Button7 = place(new QPushButton("Check this level", p), "Button7", 368, 4, 161, 23);
    Memo2 = place(new QPlainTextEdit(p), "Memo2", 368, 30, 161, 105);
    Memo2->setReadOnly(true);
    Memo2->setFont(fonts::serifFont());
    CheckBox24 = makeCheckBox(p, "CheckBox24", "draw grid", true, 368, 140, 65);
}

void TForm2::createOutsideControls() {
    // Everything that lies outside the client area: never seen, created disabled, still
    // holding state that the commands read.
    outside = place(new QWidget(client), "outside", 0, 161, 900, 300);
    outside->hide();
    QWidget* o = outside;
    auto disabled = [](QWidget* w) {
        w->setEnabled(false);
        return w;
    };

    UpDown7 = upDown(o, "UpDown7", Qt::Horizontal, 1, 500, 50, 6, 560, 99);
    disabled(UpDown7);
    disabled(Label18 = label(o, "Label18", "Max: 1", 600, 99, 55));

    Label10 = label(o, "Label10", "Zusätzliche Werte pro Level:", 8, 184, 150);
    checkBoxes[1] = CheckBox1 = makeCheckBox(o, "CheckBox1", "Feldwerte", false, 170, 184, 70);
    checkBoxes[19] = CheckBox19 = makeCheckBox(o, "CheckBox19", "CheckBox7", false, 250, 184, 17);
    setTag(CheckBox19, 13);
    // Twelve groups of check box, caption edit and value edit, three rows of four.
    static const char* const captionDefaults[] = {"1", "4",  "7", "10", "2", "5",
                                                  "8", "11", "3", "6",  "9", "12"};
    static const int groupLeft[] = {8, 232, 448, 672};
    for (int k = 1; k <= 12; ++k) {
        const int row = 208 + 24 * ((k - 1) / 4);
        const int left = groupLeft[(k - 1) % 4];
        const QByteArray box = "CheckBox" + QByteArray::number(6 + k);
        const QByteArray caption = "Edit" + QByteArray::number(2 * k - 1);
        const QByteArray value = "Edit" + QByteArray::number(2 * k);
        checkBoxes[6 + k] = makeCheckBox(o, box.constData(), "CheckBox7", true, left, row, 17);
        setTag(checkBoxes[6 + k], k);
        captionEdits[k] = place(new QLineEdit(captionDefaults[k - 1], o), caption.constData(),
                                left + 20, row, 120, 21);
        valueEdits[k] = place(new QLineEdit(QString::number(kDefaultLevelValues[k - 1]), o),
                              value.constData(), left + 144, row, 65, 21);
        setTag(valueEdits[k], k);
        disabled(checkBoxes[6 + k]);
        disabled(captionEdits[k]);
        disabled(valueEdits[k]);
    }
    checkBoxes[20] = CheckBox20 =
        makeCheckBox(o, "CheckBox20", "Werte für alle Level ab AKTUELL bis LETZTER übernehmen",
                     false, 8, 280, 300);
    checkBoxes[21] = CheckBox21 =
        makeCheckBox(o, "CheckBox21", "Finales Levelset von Level 1 bis Level aktuell speichern",
                     true, 320, 280, 300);
    Label19 = place(
        new ClickableLabel(
            " ALLE(!) zusätzlichen Werte für das gesamte Levelset löschen (doppelklick)? ", o),
        "Label19", 8, 300, 420, 13);
    Button9 = place(new QPushButton("look for", o), "Button9", 440, 296, 60, 21);
    Label9 = label(o, "Label9", "Max. ben. Wert: 0", 510, 300, 120);
    Button9->setVisible(false);
    Label9->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Label10, CheckBox1, CheckBox19, CheckBox20,
                                                      CheckBox21, Label19, Button9, Label9})
        disabled(w);

    // Canvas options.
    checkBoxes[3] = CheckBox3 =
        makeCheckBox(o, "CheckBox3", "show back graphics", true, 560, 8, 120);
    checkBoxes[4] = CheckBox4 =
        makeCheckBox(o, "CheckBox4", "keep foreground", false, 560, 26, 120);
    checkBoxes[5] = CheckBox5 = makeCheckBox(o, "CheckBox5", "0", false, 560, 44, 40);
    checkBoxes[6] = CheckBox6 =
        makeCheckBox(o, "CheckBox6", "show front graphics", true, 560, 62, 120);
    RadioButton1 = place(new QRadioButton("no Grid", o), "RadioButton1", 700, 8, 80, 17);
    RadioButton2 = place(new QRadioButton("small Grid", o), "RadioButton2", 700, 26, 80, 17);
    RadioButton3 = place(new QRadioButton("big Grid", o), "RadioButton3", 700, 44, 80, 17);
    RadioButton2->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox3, CheckBox4, CheckBox5, CheckBox6,
                                                      RadioButton1, RadioButton2, RadioButton3})
        disabled(w);

    // Grid geometry: invisible and disabled.
    Label3 = label(o, "Label3", "Kästchengröße", 560, 120, 80);
    Label4 = label(o, "Label4", "Kästchenanzahl", 680, 120, 80);
    UpDown1 = upDown(o, "UpDown1", Qt::Horizontal, 1, 50, 15, 1, 560, 136);
    UpDown2 = upDown(o, "UpDown2", Qt::Horizontal, 1, 50, 15, 2, 560, 152);
    UpDown3 = upDown(o, "UpDown3", Qt::Horizontal, 1, 100, 30, 3, 680, 136);
    UpDown4 = upDown(o, "UpDown4", Qt::Horizontal, 1, 100, 24, 4, 680, 152);
    Label1 = label(o, "Label1", "X: 30", 600, 136, 40);
    Label2 = label(o, "Label2", "Y: 20", 600, 152, 40);
    Label5 = label(o, "Label5", "X: 14", 720, 136, 40);
    Label6 = label(o, "Label6", "Y: 18", 720, 152, 40);
    Button5 = place(new QPushButton("x2", o), "Button5", 640, 136, 25, 17);
    Button6 = place(new QPushButton("/2", o), "Button6", 640, 152, 25, 17);
    checkBoxes[2] = CheckBox2 = makeCheckBox(o, "CheckBox2", "UpDown Hide", false, 560, 170, 100);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label3, Label4, UpDown1, UpDown2, UpDown3, UpDown4, Label1,
                                         Label2, Label5, Label6, Button5, Button6, CheckBox2}) {
        disabled(w);
        w->setVisible(false);
    }

    // Name length, version number and its caption for the final levelset.
    tbDustSpeed = trackBar(o, "tbDustSpeed", {1, 50}, 20, 8, 330, 150);
    Label14 =
        label(o, "Label14", "Anzahl der Zeichen (nur für finales Levelset): 20", 170, 333, 260);
    Edit27 = place(new QLineEdit("VersionsNr (0-255, 0-65535 (8,16BIT)):", o), "Edit27", 8, 356,
                   200, 21);
    Edit27->setReadOnly(true);
    Edit28 = place(new QLineEdit("102", o), "Edit28", 212, 356, 60, 21);
    setTag(Edit28, 13);
    for (QWidget* w : std::initializer_list<QWidget*>{tbDustSpeed, Label14, Edit27, Edit28})
        disabled(w);
    Edit27->setVisible(false);
    Edit28->setVisible(false);

    // Whole-level moves.
    Label13 = label(o, "Label13", "Move Scene", 800, 8, 60);
    Button2 = place(new QPushButton("^", o), "Button2", 820, 24, 20, 20);
    Button1 = place(new QPushButton("<", o), "Button1", 800, 44, 20, 20);
    Button4 = place(new QPushButton(">", o), "Button4", 840, 44, 20, 20);
    Button3 = place(new QPushButton("v", o), "Button3", 820, 64, 20, 20);
    for (QWidget* w : std::initializer_list<QWidget*>{Label13, Button1, Button2, Button3, Button4})
        disabled(w);
}

void TForm2::createPalette() {
    struct Slot {
        int number, tag, left, top, size;
        bool visible;
    };
    static const Slot slotTable[] = {
        // Background row (resting at Top 8), in the panel.
        {1, 1, 192, 8, 15, true},
        {2, 2, 216, 8, 15, true},
        {4, 4, 240, 8, 15, true},
        {5, 5, 264, 8, 15, true},
        {6, 6, 288, 8, 15, true},
        {7, 7, 312, 8, 15, true},
        {8, 8, 336, 8, 15, true},
        // Foreground row (resting at Top 34).
        {13, 3, 192, 34, 15, true},
        {14, 4, 216, 34, 15, true},
        {15, 5, 240, 34, 15, true},
        {16, 6, 264, 34, 15, true},
        {17, 7, 288, 34, 15, true},
        {20, 10, 312, 34, 15, true},
        // Slots that are never seen.
        {9, 9, 600, 8, 15, false},
        {10, 10, 624, 8, 15, false},
        {11, 1, 560, 34, 41, false},
        {12, 2, 610, 34, 41, false},
        {3, 3, 660, 34, 41, false},
        {18, 8, 710, 34, 41, false},
        {19, 9, 760, 34, 41, false},
    };
    for (const Slot& s : slotTable) {
        QWidget* parent = s.visible ? static_cast<QWidget*>(Panel1) : outside;
        auto* slot = new PaletteImage(s.tag, s.left, s.top, s.size, parent);
        slot->setObjectName(QStringLiteral("Image%1").arg(s.number));
        if (!s.visible) {
            slot->setEnabled(false);
            slot->setVisible(false);
        }
        images[static_cast<std::size_t>(s.number)] = slot;
    }
    Image100 = new PaletteImage(0, 800, 120, 17, outside);
    Image100->setObjectName("Image100");
    setTag(Image100, 0);

    UpDown5 = upDown(outside, "UpDown5", Qt::Vertical, 1, 1, 1, 0, 360, 8, 12, 20);
    UpDown8 = upDown(outside, "UpDown8", Qt::Vertical, 1, 1, 1, 0, 360, 34, 12, 20);
    UpDown9 = upDown(outside, "UpDown9", Qt::Vertical, 1, 100, 10, 0, 380, 8, 12, 20);
    Label8 = label(outside, "Label8", "Transparent: *100", 400, 8, 100);
    Label15 = label(outside, "Label15", "FüllFarbe", 400, 30, 60);
    Shape1 = place(new Shape(QColor(0, 0, 0), outside), "Shape1", 400, 46, 17, 17);
    Shape2 = place(new Shape(QColor(128, 0, 0), outside), "Shape2", 420, 46, 17, 17);
    Shape3 = place(new Shape(QColor(0, 0, 128), outside), "Shape3", 440, 46, 17, 17);
    SpeedButton1 = place(new QToolButton(outside), "SpeedButton1", 460, 8, 23, 22);
    SpeedButton3 = place(new QToolButton(outside), "SpeedButton3", 460, 34, 23, 22);
    SpeedButton1->setToolTip("Setup laden");
    SpeedButton3->setToolTip("Setup laden");
    for (QWidget* w :
         std::initializer_list<QWidget*>{UpDown5, UpDown8, UpDown9, Label8, Label15, Shape1, Shape2,
                                         Shape3, SpeedButton1, SpeedButton3}) {
        w->setEnabled(false);
        w->setVisible(false);
    }
}

void TForm2::connectHandlers() {
    auto on = [this](QAction* action, void (TForm2::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { command([&] { (this->*handler)(); }); });
    };
    on(NewLevelset1, &TForm2::NewLevelset1Click);
    on(LevelsetSize1, &TForm2::LevelsetSize1Click);
    on(laden1, &TForm2::laden1Click);
    on(speichern2, &TForm2::speichern2Click);
    on(speichern1, &TForm2::speichern1Click);
    on(saveAsStandIn, &TForm2::speichern1Click);
    on(einzelnenLevelladen1, &TForm2::einzelnenLevelladen1Click);
    on(einzelnenLevelspeichern1, &TForm2::einzelnenLevelspeichern1Click);
    on(Beenden1, &TForm2::Beenden1Click);
    on(showstatus1, &TForm2::showstatus1Click);
    on(LevelOverview1, &TForm2::LevelOverview1Click);
    on(ZoomIn1, &TForm2::ZoomIn1Click);
    on(ZoomOut1, &TForm2::ZoomOut1Click);
    on(ActualSize1, &TForm2::ActualSize1Click);
    on(undohistory1, &TForm2::undohistory1Click);
    on(checkwhiledrawing1, &TForm2::checkwhiledrawing1Click);
    on(Rckgngig1, &TForm2::Rckgngig1Click);
    on(Redo1, &TForm2::Redo1Click);
    on(EraseLevel1, &TForm2::EraseLevel1Click);
    on(LevelmitaktiverKachelfllen1, &TForm2::LevelmitaktiverKachelfllen1Click);
    on(Levelkopieren1, &TForm2::Levelkopieren1Click);
    on(Leveleinfgen1, &TForm2::Leveleinfgen1Click);
    on(Levelmischen1, &TForm2::Levelmischen1Click);
    on(MitallenLevelnmischen1, &TForm2::MitallenLevelnmischen1Click);
    on(Level1, &TForm2::Level1Click);
    on(TakeOursForAll1, &TForm2::TakeOursForAll1Click);
    on(TakeTheirsForAll1, &TForm2::TakeTheirsForAll1Click);
    on(NextConflict1, &TForm2::NextConflict1Click);
    on(finalesLevelsetmitLevelInfospeichern16Bit1,
       &TForm2::finalesLevelsetmitLevelInfospeichern16Bit1Click);
    on(about1, &TForm2::about1Click);
    on(howtouse1, &TForm2::howtouse1Click);
    on(UserGuide1, &TForm2::UserGuide1Click);
    on(EarlierWork1, &TForm2::EarlierWork1Click);

    auto onClick = [this](auto* control, auto signal, void (TForm2::*handler)()) {
        connect(control, signal, this, [this, handler] { command([&] { (this->*handler)(); }); });
    };
    // Up-down handlers run only for the user's clicks.
    onClick(UpDown1, &UpDown::clicked, &TForm2::UpDown1Click);
    onClick(UpDown2, &UpDown::clicked, &TForm2::UpDown2Click);
    onClick(UpDown3, &UpDown::clicked, &TForm2::UpDown3Click);
    onClick(UpDown4, &UpDown::clicked, &TForm2::UpDown4Click);
    onClick(UpDown5, &UpDown::clicked, &TForm2::UpDown5Click);
    onClick(UpDown6, &UpDown::clicked, &TForm2::UpDown6Click);
    onClick(UpDown7, &UpDown::clicked, &TForm2::UpDown7Click);
    onClick(UpDown8, &UpDown::clicked, &TForm2::UpDown8Click);
    onClick(UpDown9, &UpDown::clicked, &TForm2::UpDown9Click);

    // Track bars and check boxes report every change of position or state, by the user or
    // by code, and nothing for the same value.
    onClick(TrackBar1, &QSlider::valueChanged, &TForm2::TrackBar1Change);
    onClick(TrackBar3, &QSlider::valueChanged, &TForm2::TrackBar3Change);
    onClick(TrackBar4, &QSlider::valueChanged, &TForm2::TrackBar4Change);
    onClick(TrackBar5, &QSlider::valueChanged, &TForm2::TrackBar5Change);
    onClick(TrackBar2, &QSlider::valueChanged, &TForm2::CheckBox22Click);
    onClick(CheckBox22, &QCheckBox::toggled, &TForm2::CheckBox22Click);
    onClick(CheckBox23, &QCheckBox::toggled, &TForm2::CheckBox22Click);
    onClick(CheckBox25, &QCheckBox::toggled, &TForm2::CheckBox25Click);
    onClick(CheckBox24, &QCheckBox::toggled, &TForm2::CheckBox24Click);
    onClick(CheckBox2, &QCheckBox::toggled, &TForm2::CheckBox2Click);
    onClick(tbDustSpeed, &QSlider::valueChanged, &TForm2::tbDustSpeedChange);

    // A slider shows no number of its own: its tooltip tells the position, kept current by
    // the same signal that the settings handlers use, so code that moves it updates it too.
    for (QSlider* slider : {TrackBar1, TrackBar2, TrackBar3, TrackBar4, TrackBar5}) {
        slider->setToolTip(QString::number(slider->value()));
        connect(slider, &QSlider::valueChanged, slider,
                [slider](int position) { slider->setToolTip(QString::number(position)); });
    }

    // Edits report every change of their text.
    for (int k = 1; k <= 12; ++k) {
        QLineEdit* value = valueEdits[k];
        connect(value, &QLineEdit::textChanged, this,
                [this, value] { command([&] { Edit2Change(value); }); });
        QLineEdit* caption = captionEdits[k];
        connect(caption, &QLineEdit::textChanged, this,
                [this, caption] { command([&] { Edit1Change(caption); }); });
    }
    onClick(Edit26, &QLineEdit::textChanged, &TForm2::Edit26Change);
    onClick(Edit28, &QLineEdit::textChanged, &TForm2::Edit26Change);

    onClick(Button1, &QPushButton::clicked, &TForm2::Button1Click);
    onClick(Button2, &QPushButton::clicked, &TForm2::Button2Click);
    onClick(Button3, &QPushButton::clicked, &TForm2::Button3Click);
    onClick(Button4, &QPushButton::clicked, &TForm2::Button4Click);
    onClick(Button5, &QPushButton::clicked, &TForm2::Button5Click);
    onClick(Button6, &QPushButton::clicked, &TForm2::Button6Click);
    onClick(Button7, &QPushButton::clicked, &TForm2::Button7Click);
    onClick(Button9, &QPushButton::clicked, &TForm2::Button9Click);
    onClick(Label19, &ClickableLabel::clicked, &TForm2::Label19Click);
    onClick(SpeedButton1, &QToolButton::clicked, &TForm2::SpeedButton1Click);
    onClick(SpeedButton3, &QToolButton::clicked, &TForm2::SpeedButton3Click);

    for (PaletteImage* slot : findChildren<PaletteImage*>())
        connect(slot, &PaletteImage::clicked, this,
                [this, slot] { command([&] { Image1Click(slot); }); });
    for (Shape* shape : {Shape1, Shape2, Shape3})
        connect(shape, &Shape::mousePressed, this, [this, shape](Qt::MouseButton button) {
            command([&] { Shape1MouseDown(shape, button); });
            Form1.requestFrame(); // the fill colour
        });

    // The canvas shows what these say: a change asks for a frame.
    for (QAbstractButton* option : std::initializer_list<QAbstractButton*>{
             CheckBox1, CheckBox3, CheckBox5, CheckBox6, RadioButton1, RadioButton2, RadioButton3})
        connect(option, &QAbstractButton::toggled, &Form1, &TForm1::requestFrame);
    connect(showstatus1, &QAction::toggled, &Form1, &TForm1::requestFrame);
    connect(UpDown6, &UpDown::positionChanged, &Form1, &TForm1::requestFrame);
}

void TForm2::FormCreate() {
    LevelStore& store = Form1.store;
    store.cellWidth = UpDown1->position();
    store.cellHeight = UpDown2->position();
    store.columnCount = UpDown3->position();
    store.rowCount = UpDown4->position();
    store.foregroundUnit = kDefaultForegroundUnit;
    const int maxLevels = MaxLevels();
    editor.editAllLevels(EditKind::NewLevelset,
                         [maxLevels](LevelStore& levels) { levels.resizeLevelArrays(maxLevels); });
    for (QAction* item : {Levelmischen1, Leveleinfgen1, MitallenLevelnmischen1, Level1})
        item->setEnabled(false);
    ArrangeWindows();
    SetDefaultExtraValues();
    SpeedButton1Click();
    SpeedButton3Click();
    SelectWeakPlatform();
    RestKeyboardFocus();
}

void TForm2::SetDefaultExtraValues() {
    // Start-up gives the defaults to the first 50 levels, whatever the level count is.
    for (int k = 1; k <= 12; ++k)
        editor.setValue(1, kDefaultLevelCount, k, strToInt(valueEdits[k]->text().toStdString()));
}

void TForm2::ResizeLevelArrays() {
    const int maxLevels = MaxLevels();
    editor.editAllLevels(EditKind::NewLevelset,
                         [maxLevels](LevelStore& store) { store.resizeLevelArrays(maxLevels); });
    ShowUndoState();
    // A press before the next mouse move must not address a cell of the old, larger grid.
    ClampCursorCell(Form1.store);
    for (QAction* item : {Levelmischen1, Leveleinfgen1, MitallenLevelnmischen1, Level1})
        item->setEnabled(false); // the copy buffer is gone
    // A selection outlined cells that are gone.
    Form1.DropSelection();
}

void TForm2::ArrangeWindows() {
    // The view of a new grid starts at its top-left corner.
    Form1.scrollCanvasTo(QPoint(0, 0));
    Form1.store.paintMode = 2;
    adjustSize();
    // The surface takes the grid's size and the canvas window is fitted around it, in
    // PlaceWindows, which knows how much room the screen leaves.
    PlaceWindows();
    Form1.repaint();
    Form1.requestFrame();
}

// By outer sizes, borders included. Before a window manager has put its borders around the
// windows the outer size is the client size; borderWatch places them again once the borders
// are known.
// The canvas window 5 pixels below the top of the screen and the editor window right below
// it, both centred. When the two do not fit the screen's available area that way, the
// canvas window takes the largest size that leaves the editor window wholly on it, and
// scrolls its surface. Another editor whose windows stand at those places already moves this
// one's down and to the right by a title bar's height, so that the two can be told apart.
void TForm2::PlaceWindows(bool lookForOthers) {
    if (lookForOthers)
        otherEditors_ = otherEditorWindows();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen->geometry().width();
    const QRect room = screen->availableGeometry();
    const QSize canvasBorders = Form1.frameGeometry().size() - Form1.size();
    const QSize full = Form1.fullClientSize();
    const int editorHeight = frameGeometry().height();
    const int top = 5;
    const bool fits =
        full.width() + canvasBorders.width() <= room.width() && top >= room.top() &&
        top + full.height() + canvasBorders.height() + editorHeight <= room.bottom() + 1;
    if (fits) {
        Form1.LayOutCanvas(full);
        const QPoint canvasAt((screenWidth - Form1.frameGeometry().width()) / 2, top);
        const QPoint editorAt((screenWidth - frameGeometry().width()) / 2,
                              Form1.frameGeometry().height() + top);
        const int shift = ShiftFromOtherEditors(canvasAt, editorAt);
        Form1.move(canvasAt + QPoint(shift, shift));
        move(editorAt + QPoint(shift, shift));
        return;
    }
    const int canvasTop = std::max(top, room.top());
    // Centred on the screen as far as the available area allows.
    auto leftWithin = [&](int width) {
        return std::clamp((screenWidth - width) / 2, room.left(),
                          std::max(room.left(), room.right() + 1 - width));
    };
    const QSize canvasClient(room.width() - canvasBorders.width(),
                             room.bottom() + 1 - canvasTop - editorHeight - canvasBorders.height());
    Form1.LayOutCanvas(canvasClient);
    const int shift = ShiftFromOtherEditors(
        QPoint(leftWithin(Form1.frameGeometry().width()), canvasTop),
        QPoint(leftWithin(frameGeometry().width()), canvasTop + Form1.frameGeometry().height()));
    if (shift != 0) // the shifted pair must still end on the screen
        Form1.LayOutCanvas(canvasClient - QSize(shift, shift));
    Form1.move(leftWithin(Form1.frameGeometry().width()) + shift, canvasTop + shift);
    move(leftWithin(frameGeometry().width()) + shift,
         canvasTop + shift + Form1.frameGeometry().height());
}

int TForm2::ShiftFromOtherEditors(QPoint canvasAt, QPoint editorAt) const {
    const QList<OtherEditorWindow>& others = otherEditors_;
    if (others.isEmpty())
        return 0;
    // One title bar: this window's own once the manager has framed it, else the other's.
    int titleBar = Form1.geometry().top() - Form1.frameGeometry().top();
    if (titleBar <= 0)
        titleBar = others.first().titleBar;
    if (titleBar <= 0)
        return 0;
    const auto taken = [&](int shift) {
        const QPoint by(shift, shift);
        return std::any_of(others.begin(), others.end(), [&](const OtherEditorWindow& other) {
            return other.frame.topLeft() == canvasAt + by || other.frame.topLeft() == editorAt + by;
        });
    };
    // A third editor goes one further, and so on, a few times at most.
    int shift = 0;
    for (int tries = 0; tries < 8 && taken(shift); ++tries)
        shift += titleBar;
    return shift;
}

// The zoom is the canvas window's own; it is not kept between runs.
void TForm2::ZoomIn1Click() {
    Form1.zoomBy(1);
}

void TForm2::ZoomOut1Click() {
    Form1.zoomBy(-1);
}

// With the mouse over the canvas the cell under it stays there, as a wheel zoom keeps it.
void TForm2::ActualSize1Click() {
    if (Form1.DXDraw1->pointerOverView())
        Form1.setZoom(100, QPointF(Form1.DXDraw1->lastMousePos()));
    else
        Form1.setZoom(100);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The close is never refused.
    command([&] { SaveLastWorkAndQuit(); });
    event->accept();
}

brakkel::EditorSeams& brakkel::editorSeams(TForm2& form) {
    return form.seams_;
}
