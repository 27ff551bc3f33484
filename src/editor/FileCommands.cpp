// The "File" menu: the levelset work file, the last-work file written when the editor is
// left, and single level files.
#include "app/FramePause.h"
#include "app/Unit1.h"
#include "app/WorkFolders.h"
#include "editor/ConflictWatch.h"
#include "editor/Recovery.h"
#include "editor/Unit2.h"

#include "canvas/CoreText.h"
#include "files/LastWorkCopies.h"
#include "files/SingleLevelFile.h"
#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "store/Ansi.h"
#include "store/Errors.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QThread>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

using namespace brakkel;

namespace {

const QString kLevelsetFilter = QStringLiteral("Levelset (*.LED)|*.LED");
const QString kLevelsetExt = QStringLiteral("*.LED");
const QString kSingleLevelFilter = QStringLiteral("Single level (*.SLV)|*.SLV");
const QString kSingleLevelExt = QStringLiteral("*.SLV");

// Paths reach the file functions in the file system's own encoding.
std::string filePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

WorkFileHeader TForm2::CurrentWorkFileHeader() const {
    const LevelStore& store = Form1.store;
    WorkFileHeader header;
    header.backgroundSetupName = utf8ToAnsi(store.backgroundSetupName);
    header.foregroundSetupName = utf8ToAnsi(store.foregroundSetupName);
    header.canvasWidth = Form1.width();
    header.canvasHeight = Form1.height();
    header.canvasTop = Form1.y();
    header.canvasLeft = Form1.x();
    header.editorTop = y();
    header.editorLeft = x();
    header.editorHeight = height();
    header.cellWidth = UpDown1->position();
    header.cellHeight = UpDown2->position();
    header.columnCount = UpDown3->position();
    header.rowCount = UpDown4->position();
    header.currentLevel = CurrentLevel();
    header.maxLevels = MaxLevels();
    header.transparency = UpDown9->position();
    for (int n = 1; n <= kWorkFileCheckBoxes; ++n)
        header.checkBoxes[static_cast<std::size_t>(n - 1)] = checkBox(n)->isChecked();
    header.nameLength = tbDustSpeed->value();
    for (int k = 1; k <= kValueCount; ++k)
        header.valueCaptions[static_cast<std::size_t>(k - 1)] = toAnsi(captionEdits[k]->text());
    return header;
}

void TForm2::SaveWorkFile(const QString& path) {
    SaveWorkFileAt(filePath(path));
}

void TForm2::SaveWorkFileAt(const std::string& path) {
    brakkel::SaveWorkFile(path, CurrentWorkFileHeader(), Form1.store, MaxLevels(),
                          toAnsi(Edit28->text()), seams_.files);
}

WorkSnapshot TForm2::TakeWorkSnapshot() const {
    return {CurrentWorkFileHeader(),
            Form1.store,
            MaxLevels(),
            toAnsi(Edit28->text()),
            Form1.store.workFileName,
            KeptReason::Running,
            recovery ? recovery->workChangedAt() : std::nullopt};
}

TextFile TForm2::ReadWholeFile(const std::string& path, WorkFileGrid editorGrid) const {
    if (seams_.fileReads)
        return seams_.fileReads(path);
    // Only a regular file, and no more of it than its header's grid (or the editor's, when
    // that is larger) allows.
    return ReadWorkFileText(path, editorGrid);
}

std::string TForm2::LoadWorkFile(const std::string& path, int replacedLevel) {
    // Read once and parsed whole before anything changes: a file that fails leaves the
    // editor as it was. The header's grid and level count are believed when they are ones
    // the editor can have; otherwise the file is read in the editor's own.
    const WorkFileGrid editorGrid{UpDown3->position(), UpDown4->position(), MaxLevels()};
    WorkFileContent content =
        ParseWorkFileAsRecorded(ReadWholeFile(path, editorGrid), editorGrid).content;
    std::string kept = KeepReplacedWork(replacedLevel);

    const FramePause pause(*Form1.DXTimer1);
    // The hidden controls take the file's grid through their own handlers, as the designer's
    // clicks would set them: the store, the windows and the level arrows follow.
    if (content.columnCount != UpDown3->position()) {
        UpDown3->setPosition(content.columnCount);
        UpDown3Click();
    }
    if (content.rowCount != UpDown4->position()) {
        UpDown4->setPosition(content.rowCount);
        UpDown4Click();
    }
    if (content.maxLevels != MaxLevels()) {
        UpDown7->setPosition(content.maxLevels);
        UpDown7Click();
    }

    LevelStore& store = Form1.store;
    ResetPaletteSelection();
    store.foregroundUnit = 10 * UpDown9->position();
    Label8->setText(QStringLiteral("Transparent: *%1").arg(store.foregroundUnit));
    tbDustSpeed->setValue(20);

    store.cellWidth = UpDown1->position();
    store.cellHeight = UpDown2->position();
    store.columnCount = UpDown3->position();
    store.rowCount = UpDown4->position();
    Label1->setText(QStringLiteral("X: %1").arg(UpDown1->position()));
    Label2->setText(QStringLiteral("Y: %1").arg(UpDown2->position()));
    Label5->setText(QStringLiteral("X: %1").arg(UpDown3->position()));
    Label6->setText(QStringLiteral("Y: %1").arg(UpDown4->position()));
    Label17->setText(QStringLiteral("Level No: %1").arg(CurrentLevel()));
    Label18->setText(QStringLiteral("Max: %1").arg(MaxLevels()));
    UpDown6->setMaximum(MaxLevels());

    ResizeLevelArrays();
    ArrangeWindows();
    editor.editAllLevels(EditKind::NewLevelset, [&content](LevelStore& loaded) {
        ApplyWorkFile(loaded, std::move(content));
    });
    SelectWeakPlatform();
    return kept;
}

bool TForm2::LevelsetChanged() const {
    return Form1.changes.counter() != unchangedAt;
}

void TForm2::MarkLevelsetUnchanged() {
    unchangedAt = Form1.changes.counter();
}

std::string TForm2::KeepReplacedWork(int currentLevel) {
    if (!LevelsetChanged())
        return {};
    const std::string workFolder = WorkFolderPath();
    // Without a work folder there is no place for it, as there is no last-work file. One that
    // went away while the editor ran is made again; when it cannot be, the load stops here
    // with the reason, before anything changed.
    if (!haveWorkFolder(workFolder, workFolderSeen))
        return {};
    WorkSnapshot snapshot = TakeWorkSnapshot();
    snapshot.reason = KeptReason::Replaced;
    // The load has shown level 1 already; the copy records where the designer was.
    snapshot.header.currentLevel = currentLevel;
    const std::time_t workTime = snapshot.lastChanged.value_or(std::time(nullptr));
    std::tm when{};
    localtime_r(&workTime, &when);
    return saveReplacedWork(
               workFolder, when,
               [&](const std::string& path) { SaveWorkSnapshot(path, snapshot, seams_.files); })
        .string();
}

QString TForm2::replacedWorkNotice(const QString& fileName) {
    return QStringLiteral("Your unsaved changes were kept as %1. File \u2192 Earlier work\u2026 "
                          "opens them.")
        .arg(fileName);
}

void TForm2::laden1Click() {
    OpenDialog1.initialDir = WorkFolder();
    OpenDialog1.title = QStringLiteral("Load levelset (*.LED)");
    OpenDialog1.defaultExt = kLevelsetExt;
    OpenDialog1.filter = kLevelsetFilter;
    if (!dialogs.execute(OpenDialog1))
        return;
    OpenLevelset(OpenDialog1.fileName);
}

void TForm2::OpenLevelset(const QString& path) {
    LoadLevelset(filePath(path), filePath(path));
}

void TForm2::RestoreWork(const std::string& path) {
    // The recovery file records the grid and level count it was written with, which the
    // designer may have changed before the crash; the load takes them from its header. The
    // file "Save levelset" wrote to is named as a load of that file names it.
    const RecoveredPlace place = recoveredPlace(path);
    LoadLevelset(path, place.workFileName.empty() ? std::nullopt
                                                  : std::optional<std::string>(place.workFileName));
    // Back on the level the designer was on.
    if (place.level > 1 && place.level <= MaxLevels()) {
        const std::optional<std::time_t> workTime = recovery->workChangedAt();
        UpDown6->setPosition(place.level);
        UpDown6Click();
        recovery->setWorkChangedAt(workTime);
    }
    // The work given back is in no file of the designer's yet.
    unchangedAt = Form1.changes.counter() - 1;
}

void TForm2::LoadLevelset(const std::string& path, const std::optional<std::string>& workFileName) {
    // A load shows level 1, and its labels are set during the load; a file that cannot be
    // loaded must not move the designer away from the level being edited.
    const int previousLevel = CurrentLevel();
    UpDown6->setPosition(1);
    std::string kept;
    try {
        kept = LoadWorkFile(path, previousLevel);
    } catch (...) {
        UpDown6->setPosition(previousLevel);
        throw;
    }
    // Told once the levelset is in, also when showing it fails below.
    struct TellKept {
        TForm2& form;
        const std::string& kept;
        ~TellKept() {
            if (!kept.empty())
                form.dialogs.notice(replacedWorkNotice(QFile::decodeName(
                                        std::filesystem::path(kept).filename().string().c_str())),
                                    QStringLiteral("LevelEditor"), MessageIcon::Information);
        }
    } tellKept{*this, kept};
    ShowLevelValues();
    // The levelset is now what the file holds: the recovery file needs no copy of it.
    recovery->levelsetLoaded();

    // Named before the settings are shown: values that the settings controls cannot show
    // (a value 10 of "0") fail that show, and the levelset is loaded all the same, so
    // "Save levelset" must write it back where it came from.
    if (workFileName) {
        speichern2->setEnabled(true);
        Form1.store.workFileName = *workFileName;
    }
    ShowLevelSettings();
    // The marks belong to the designer's file, not to a recovery file it was restored from.
    FollowConflicts(workFileName ? QFile::decodeName(workFileName->c_str()) : QString());
    MarkLevelsetUnchanged();
    // As after a level switch: the keys rest where they change nothing, whatever the load's
    // dialog or the controls it set left focused.
    RestKeyboardFocus();
    // Its work dates from the file's recorded change, or else from its last write.
    std::optional<std::time_t> workTime;
    try {
        workTime = recoveredPlace(path).lastChanged;
    } catch (const InOutError&) {
    }
    if (!workTime) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            workTime = st.st_mtim.tv_sec;
    }
    recovery->setWorkChangedAt(workTime);
}

void TForm2::speichern1Click() {
    SaveDialog1.initialDir = WorkFolder();
    SaveDialog1.title = QStringLiteral("save Levelset (*.LED)");
    SaveDialog1.fileName = QStringLiteral("New_Levelset");
    SaveDialog1.defaultExt = kLevelsetExt;
    SaveDialog1.filter = kLevelsetFilter;
    if (!dialogs.execute(SaveDialog1))
        return;
    const QString path = completeExtension(SaveDialog1.fileName, SaveDialog1.defaultExt);
    SaveWorkFile(path);
    Form1.store.workFileName = filePath(path);
    speichern2->setEnabled(true);
    MarkLevelsetUnchanged();
    if (conflictWatch)
        conflictWatch->levelsetSaved(path);
}

void TForm2::speichern2Click() {
    // The name as the load or the last "Save as" gave it, byte for byte.
    SaveWorkFileAt(Form1.store.workFileName);
    MarkLevelsetUnchanged();
    if (conflictWatch)
        conflictWatch->levelsetSaved(QFile::decodeName(Form1.store.workFileName.c_str()));
}

void TForm2::Beenden1Click() {
    SaveLastWorkAndQuit();
}

void TForm2::SaveLastWorkAndQuit() {
    recovery->stop(); // no recovery write may outlive the last-work file
    Form1.DXTimer1->setEnabled(false);
    QThread::msleep(80); // lets a frame that is being drawn finish
    Form1.hide();
    hide();
    try {
        // A work folder removed while the editor ran is made again for the last work.
        haveWorkFolder(WorkFolderPath(), workFolderSeen);
        // The previous session's last work is kept under a dated name when this one differs.
        const std::string lastWork = WorkFolderPath() + "/LASTWORK.LED";
        const std::time_t now = std::time(nullptr);
        std::tm when{};
        localtime_r(&now, &when);
        WorkSnapshot snapshot = TakeWorkSnapshot();
        snapshot.reason = KeptReason::Quit;
        saveLastWork(lastWork, when, [&](const std::string& path) {
            SaveWorkSnapshot(path, snapshot, seams_.files);
        });
        // The work is safe in the last-work file: nothing is left to recover.
        recovery->remove();
    } catch (const std::exception&) {
        // Leaving the editor is never refused and asks nothing: a missing work folder or a
        // full disk must not keep the designer from quitting or bring up a box while the
        // windows are already gone. The work goes into the recovery file instead, also
        // what changed since its last write, and is offered at the next start.
        recovery->writeAtOnce();
    }
    QCoreApplication::quit();
}

void TForm2::einzelnenLevelspeichern1Click() {
    SaveDialog1.initialDir = WorkFolder();
    SaveDialog1.title = QStringLiteral("Save single level (*.SLV)");
    SaveDialog1.defaultExt = kSingleLevelExt;
    SaveDialog1.fileName = QStringLiteral("LEVEL_%1").arg(CurrentLevel());
    SaveDialog1.filter = kSingleLevelFilter;
    if (!dialogs.execute(SaveDialog1))
        return;
    const QString path = completeExtension(SaveDialog1.fileName, SaveDialog1.defaultExt);

    // The values and the name are written as the edits show them.
    std::array<std::string, kValueCount> valueTexts;
    for (int k = 1; k <= kValueCount; ++k)
        valueTexts[static_cast<std::size_t>(k - 1)] = toAnsi(valueEdit(k)->text());
    SaveSingleLevelFile(filePath(path), Form1.store, CurrentLevel(), valueTexts,
                        toAnsi(Edit26->text()));
}

void TForm2::einzelnenLevelladen1Click() {
    OpenDialog1.initialDir = WorkFolder();
    OpenDialog1.title = QStringLiteral("Load single level (*.SLV)");
    OpenDialog1.defaultExt = kSingleLevelExt;
    OpenDialog1.filter = kSingleLevelFilter;
    if (!dialogs.execute(OpenDialog1))
        return;
    OpenSingleLevel(OpenDialog1.fileName);
}

void TForm2::OpenSingleLevel(const QString& path) {
    OpenSingleLevelAt(filePath(path));
}

void TForm2::OpenSingleLevelAt(const std::string& path) {
    // Read whole first: a file that fails leaves the level as it was.
    LevelStore& store = Form1.store;
    const SingleLevelContent content = ReadSingleLevelFile(path, store.columnCount, store.rowCount);

    // The edits' change handlers store the values and the name, into later levels too
    // when the designer asked for that.
    for (int k = 1; k <= kValueCount; ++k)
        valueEdit(k)->setText(fromAnsi(content.valueTexts[static_cast<std::size_t>(k - 1)]));
    Edit26->setText(fromAnsi(content.name));
    editor.editLevel(CurrentLevel(), EditKind::SingleLevel,
                     [&content](LevelStore& level, int number) {
                         ApplySingleLevelCells(level, number, content.cells);
                     });
    ShowUndoState();
    ShowLevelSettings();
    ResetPaletteSelection();
    SelectWeakPlatform();
    RestKeyboardFocus();
}
